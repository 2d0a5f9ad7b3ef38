#pragma once

#include "universal/WindowModeType.h"

#include <QList>
#include <QObject>

// The current mode of one universal window and the history of the modes it
// left (oldest first, the latest ten). One per window, owned by it, so a
// window built anew starts on Capture with an empty history.
class UniversalWindowCoordinator : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxHistory = 10;

    explicit UniversalWindowCoordinator(QObject *parent = nullptr);

    WindowModeType currentMode() const { return m_currentMode; }
    const QList<WindowModeType> &modeHistory() const { return m_modeHistory; }
    // The key view hands keys to the mode only while true.
    bool keyboardHandlerActive() const { return m_keyboardHandlerActive; }
    void setKeyboardHandlerActive(bool active) { m_keyboardHandlerActive = active; }

    // Switching to the mode already shown changes and logs nothing.
    void switchMode(WindowModeType mode);

Q_SIGNALS:
    void currentModeChanged(WindowModeType mode);

private:
    WindowModeType m_currentMode = WindowModeType::capture;
    QList<WindowModeType> m_modeHistory;
    bool m_keyboardHandlerActive = true;
};
