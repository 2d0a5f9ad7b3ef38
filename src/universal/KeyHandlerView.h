#pragma once

#include "universal/KeyEvent.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;
class UniversalWindowCoordinator;
class WindowMode;

// The universal window's key view: it holds the current mode's content, and
// a key press that nothing inside took (and that is not one of the window's
// own tab keys) goes to the mode. A key the mode declines, or any key while
// there is no coordinator, no mode or the coordinator's key handling is off,
// is passed on unchanged. A click inside the content that lands on nothing
// focusable gives this view the focus, so the mode's keys work from there.
class KeyHandlerView : public QWidget
{
    Q_OBJECT

public:
    explicit KeyHandlerView(QWidget *parent = nullptr);

    void setCoordinator(UniversalWindowCoordinator *coordinator) { m_coordinator = coordinator; }
    UniversalWindowCoordinator *coordinator() const { return m_coordinator; }
    // Not owned: the window keeps the mode.
    void setMode(WindowMode *mode) { m_mode = mode; }
    WindowMode *mode() const { return m_mode; }
    // Keys the window itself answers; they are passed on untouched.
    void setWindowKeys(std::function<bool(const QKeyEvent *)> isWindowKey) { m_isWindowKey = std::move(isWindowKey); }

    static KeyEvent keyEventFrom(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<UniversalWindowCoordinator> m_coordinator;
    WindowMode *m_mode = nullptr;
    std::function<bool(const QKeyEvent *)> m_isWindowKey;
};
