#pragma once

#include "platform/Notification.h"
#include "shell/DaemonManager.h"
#include "shell/WindowSpec.h"

class LateWriteNotifier;

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>

class AppCoordinator;
class GTDStore;
class ProfileSwitcher;
#include "shell/TarselWindow.h"

// The application delegate: runs the launch sequence, answers the window
// requests and the permission, theme and profile notifications, builds every
// window (each once: a second request brings the same window forward), keeps
// window frames, and shuts everything down in a fixed order at quit.
// Main thread only; one instance per process.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Extra steps of start-up and quit owned by other parts of the
    // application (global hotkeys, caches); empty ones are skipped.
    struct Hooks
    {
        std::function<void()> registerHotkeys;
        std::function<void()> unregisterHotkeys;
        std::function<bool()> accessibilityGranted;
        // Lets the window manager integration place a window just shown.
        std::function<void(QWidget *window, WindowSpec::Kind kind)> placeWindow;
    };

    AppDelegate(AppCoordinator &coordinator, DaemonManager *daemons, QObject *parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate *instance();

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Delay of the deferred services after start-up (0.5 s).
    void setDeferredDelay(int milliseconds) { m_deferredDelay = milliseconds; }

    // Launch: logs, then the asynchronous start-up; returns at once.
    void applicationDidFinishLaunching();
    // How the first window opens: at once, or built and shown over a few
    // turns of the event loop so that no turn holds the window's thread long
    // (the launch's way; the daemons are started in the first turn).
    enum class WindowPace { AtOnce, OverTurns };
    // The start-up unit on the main thread: coordinator wiring, observers,
    // the onboarding decision (which starts the daemons) and the first window.
    void finishStartup(WindowPace pace = WindowPace::AtOnce);
    void registerNotificationObservers();

    // Quit sequence; runs once.
    void applicationWillTerminate();
    // A second start of the program asked us to reopen: brings the window
    // used last forward (de-iconified, raised and focused), or opens the
    // Inbox window when no window is open.
    void applicationShouldHandleReopen();
    bool hasVisibleWindows() const;

    void openMainWindow();
    void openOnboardingWindow();
    void openSetupAssistant();
    void openTestWindow();
    void openSettings();
    void openWelcomeWindow();
    void openInboxWindow();
    void openCaptureWindow();
    void openUniversalWindow();
    void openProjectsWindow();
    void openTasksWindow();
    void openTaskWithId(const Notification &notification);
    // The Checklists menu: the picker whose choice opens a checklist's
    // detail sheet, the import sheet (the one way to make a new checklist),
    // and the settings window on its Checklists tab.
    void openChecklist();
    void openChecklistImport();
    void openChecklistSettings();
    // The settings window on its General tab (where the terminal is chosen).
    void openGeneralSettings();
    void openFocusWindow();
    void openTodayWindow();
    void handleThemeChanged(const Notification &notification);
    void handlePermissionChanged(const Notification &notification);
    void closeAllWindows();
    // Tells the user that a daemon is left stopped after crashing, or
    // exiting with a status of its own, again and again (named, with what
    // happened and its log), with a button that starts it again. While the
    // setup sheet is open the sheet says it, and the notice waits until the
    // sheet is closed: never two notices over the window.
    void showDaemonStopped(DaemonManager::Daemon daemon, const QString &name, const QString &logPath,
                           bool wouldNotStart, const QString &lastLogLine, int exitStatus = 0);
    QMessageBox *daemonStoppedNotice(DaemonManager::Daemon daemon) const
    {
        return daemon == DaemonManager::Daemon::Halvornd ? m_halvorndNotice.data() : m_bridgeNotice.data();
    }
    // Tells the user that halvornd did not take the GTD folder chosen in
    // onboarding (named, with its reason); the choice stays stored.
    void showFolderRefused(const QString &folder, const QString &reason);
    QMessageBox *folderRefusedNotice() const { return m_folderNotice.data(); }

    // Window slots, for tests and for the window manager integration.
    TarselWindow *mainWindow() const { return m_mainWindow; }
    TarselWindow *welcomeWindow() const { return m_welcomeWindow; }
    TarselWindow *captureWindow() const { return m_captureWindow; }
    TarselWindow *universalWindow() const { return m_universalWindow; }
    TarselWindow *projectsWindow() const { return m_projectsWindow; }
    TarselWindow *tasksWindow() const { return m_tasksWindow; }
    TarselWindow *settingsWindow() const { return m_settingsWindow; }
    TarselWindow *testWindow() const { return m_testWindow; }
    TarselWindow *onboardingWindow() const { return m_onboardingWindow; }
    ProfileSwitcher *profileSwitcher() const { return m_profileSwitcher; }
    // The sections store created at start-up; null before it.
    GTDStore *gtdStore() const { return m_gtdStore; }

private:
    // The windows are built by AppDelegateWindows.
    friend class AppDelegateWindows;

    void bringForward(TarselWindow *window);
    void trackActiveWindow();
    void windowWillClose(TarselWindow *window);
    void initializeStore();
    void startDeferredServices();

    AppCoordinator &m_coordinator;
    DaemonManager *m_daemons = nullptr;
    ProfileSwitcher *m_profileSwitcher = nullptr;
    GTDStore *m_gtdStore = nullptr;
    LateWriteNotifier *m_lateWrites = nullptr;
    Hooks m_hooks;
    int m_deferredDelay = 500;
    bool m_terminated = false;
    bool m_observersRegistered = false;

    QPointer<TarselWindow> m_mainWindow;
    QPointer<TarselWindow> m_welcomeWindow;
    QPointer<TarselWindow> m_captureWindow;
    QPointer<TarselWindow> m_universalWindow;
    QPointer<TarselWindow> m_projectsWindow;
    QPointer<TarselWindow> m_tasksWindow;
    QPointer<TarselWindow> m_focusWindow;
    QPointer<TarselWindow> m_setupWindow;
    QPointer<TarselWindow> m_settingsWindow;
    QPointer<TarselWindow> m_testWindow;
    QPointer<TarselWindow> m_onboardingWindow;
    QPointer<TarselWindow> m_lastActiveWindow;
    QPointer<QMessageBox> m_halvorndNotice;
    QPointer<QMessageBox> m_folderNotice;
    QPointer<QMessageBox> m_bridgeNotice;
};
