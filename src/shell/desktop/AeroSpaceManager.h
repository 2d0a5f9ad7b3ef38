#pragma once

#include "shell/desktop/HalvornWindowType.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

class QWidget;

// Cooperation with the AeroSpace tiling window manager through its command
// tool: detection, the user's integration options (kept in the defaults),
// placing Tarsel's windows as they open, and the quick actions of the
// settings tab. The tool is looked up on the PATH, then at its usual fixed
// path; without it every run fails and the integration has no effect. The
// tool is always run with an argument list and waited for (main thread).
class AeroSpaceManager : public QObject
{
    Q_OBJECT
public:
    static AeroSpaceManager &shared();
    // A separate manager (tests); the application uses shared().
    explicit AeroSpaceManager(QObject *parent = nullptr);

    // Tarsel's own application id, as the window list reports it and as the
    // window rules match it.
    static QString bundleIdentifier();
    static QString fixedToolPath();
    // The tool to run: found on the PATH, else the fixed path; empty when
    // neither exists.
    static QString toolPath();
    // Whether a process of the window manager is running.
    static bool windowManagerProcessRunning();

    bool isAeroSpaceRunning() const { return m_isAeroSpaceRunning; }
    bool isEnabled() const { return m_isEnabled; }
    QString preferredWorkspace() const { return m_preferredWorkspace; }
    bool captureWindowFloating() const { return m_captureWindowFloating; }
    bool mainWindowTiling() const { return m_mainWindowTiling; }
    // The options change only here (the settings tab), which saves them.
    void setEnabled(bool enabled);
    void setPreferredWorkspace(const QString &workspace);
    void setCaptureWindowFloating(bool floating);
    void setMainWindowTiling(bool tiling);

    // Looks for the window manager; the answer is published on the main
    // thread a moment later (stateChanged).
    void checkAeroSpaceStatus();
    bool execute(const QString &command, const std::optional<QString> &windowId = std::nullopt);
    std::optional<QString> getFocusedWindowId();
    QStringList getAllTarselWindowIds();
    void moveToWorkspace(const QString &workspace);
    void moveAllTarselWindowsToWorkspace(const QString &workspace);
    // Places a window just opened; the commands act on the focused window.
    void configureWindow(QWidget *window, HalvornWindowType type);
    void saveSettings();
    // Asks the window manager to reload its configuration; the status text.
    QString reloadAeroSpace();

Q_SIGNALS:
    void stateChanged();

private:
    void publishRunning(bool running);
    void placeWindow(HalvornWindowType type);
    void onFocusedWindow(const QString &command);

    bool m_isAeroSpaceRunning = false;
    bool m_isEnabled = false;
    QString m_preferredWorkspace;
    bool m_captureWindowFloating = false;
    bool m_mainWindowTiling = false;
    QTimer m_checkTimer;
};
