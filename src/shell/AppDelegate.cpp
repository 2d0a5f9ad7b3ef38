#include "shell/AppDelegate.h"

#include "checklists/ChecklistPicker.h"
#include "checklists/ChecklistSettingsView.h"
#include "data/GTDBackgroundService.h"
#include "data/HalvornChangeMonitor.h"
#include "data/PersistentCache.h"
#include "data/mail/IMAPCache.h"
#include "data/sections/GTDFileMonitor.h"
#include "data/sections/GTDStore.h"
#include "kit/FontScaleManager.h"
#include "kit/LateWriteNotifier.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegateWindows.h"
#include "shell/AppLog.h"
#include "shell/AppMenus.h"
#include "base/AppNotifications.h"
#include "shell/AsyncStartupCoordinator.h"
#include "shell/DaemonManager.h"
#include "shell/EditorFailureNotice.h"
#include "shell/GTDFolderApplier.h"
#include "base/BuildInfo.h"
#include "base/L.h"
#include "base/Logger.h"
#include "shell/MainWindowHost.h"
#include "shell/ProfileSwitcher.h"
#include "shell/SetupWizardView.h"
#include "settings/SettingsView.h"
#include "shell/RootViews.h"
#include "shell/TarselWindow.h"
#include "shell/Theming.h"
#include "shell/WindowFrameStore.h"
#include "tasks/TaskListWarmer.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWindow>
#include <QMenuBar>
#include <QTimer>

#include <fontconfig/fontconfig.h>

namespace {

AppDelegate *g_instance = nullptr;

// After the start's own loads (the home page's rows, the sections panel).
constexpr int taskListWarmDelayMs = 8000;

} // namespace

AppDelegate::AppDelegate(AppCoordinator &coordinator, DaemonManager *daemons, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_daemons(daemons)
    , m_profileSwitcher(new ProfileSwitcher(daemons, this))
{
    g_instance = this;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &AppDelegate::trackActiveWindow);
    if (m_daemons)
        connect(m_daemons, &DaemonManager::gaveUp, this, &AppDelegate::showDaemonStopped);
    connect(m_coordinator.folderApplier(), &GTDFolderApplier::refused, this, &AppDelegate::showFolderRefused);
}

AppDelegate::~AppDelegate()
{
    // Frame saves still queued finish before the defaults they write go away.
    WindowFrameStore::shared().flush();
    for (QPointer<TarselWindow> *slot :
         {&m_mainWindow, &m_welcomeWindow, &m_captureWindow, &m_universalWindow, &m_projectsWindow,
          &m_tasksWindow, &m_focusWindow, &m_setupWindow, &m_settingsWindow, &m_testWindow,
          &m_onboardingWindow}) {
        delete slot->data();
    }
    if (g_instance == this)
        g_instance = nullptr;
}

AppDelegate *AppDelegate::instance()
{
    return g_instance;
}

// ---- Launch ----------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    AppLog::console(QStringLiteral("[TARSEL] applicationDidFinishLaunching() called"));
    Logger::lifecycle(QStringLiteral("App launching v") + BuildInfo::fullVersion());
    const bool trusted = m_hooks.accessibilityGranted && m_hooks.accessibilityGranted();
    Logger::lifecycle(trusted ? QStringLiteral("Global hotkeys: X11 session, keys can be grabbed")
                              : QStringLiteral("Global hotkeys: not available (not an X11 session; log in to an "
                                               "X11 session to use them)"));
    AppLog::console(QStringLiteral("[TARSEL] Starting async initialization..."));
    // The fonts' configuration (tens of files to parse) is read on a worker
    // while the preferences load, not by the first font the window asks for.
    runInBackground([] { FcInit(); });
    auto *startup = new AsyncStartupCoordinator(this);
    startup->run([this, startup] {
        startup->deleteLater();
        finishStartup(WindowPace::OverTurns);
    });
    AppLog::console(QStringLiteral("[TARSEL] Task created for async startup"));
}

void AppDelegate::finishStartup(WindowPace pace)
{
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] On MainActor - setting up coordinator"));
    m_coordinator.setDaemonManager(m_daemons);
    m_coordinator.setupNotifications();
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Coordinator setup complete"));
    // The launch below starts the daemons: the store's first load, made
    // now, waits for halvornd instead of finding nobody and reading the
    // whole tree itself, beside halvornd reading the same tree; the inbox
    // sources' first look for reminder lists waits for the bridge.
    if (m_daemons && m_coordinator.isOnboardingComplete())
        m_daemons->expectStart();
    initializeStore();
    // Changes halvornd sees, made by any program, reach every open screen.
    HalvornChangeMonitor::shared().start();
    // Another program's save our programs had to keep beside a file is told
    // to the user, not only logged.
    m_lateWrites = new LateWriteNotifier({}, this);
    m_lateWrites->start();
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Registering notification observers..."));
    registerNotificationObservers();
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Notification observers registered"));
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Launching coordinator..."));
    Logger::lifecycle(QStringLiteral("App coordinator starting launch sequence"));
    m_coordinator.setPhase(AppPhase::launching());
    m_coordinator.checkOnboardingStatus();
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Coordinator launched"));
    Theming::applyApplicationPalette();
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Determining which window to open..."));
    if (m_coordinator.isOnboardingComplete()) {
        AppLog::console(QStringLiteral("[TARSEL-STARTUP] Opening main window"));
        if (pace == WindowPace::OverTurns)
            AppDelegateWindows::openMainWindowOverTurns(this);
        else
            openMainWindow();
    } else {
        AppLog::console(QStringLiteral("[TARSEL-STARTUP] Opening onboarding window"));
        openOnboardingWindow();
    }
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] performAsyncStartup() COMPLETE"));
    QTimer::singleShot(m_deferredDelay, this, [this] { startDeferredServices(); });
    // The Tasks page's first lists, worked out once the start's own loads
    // are done, and after each change from then on.
    (new TaskListWarmer(this))->start(taskListWarmDelayMs);
}

void AppDelegate::initializeStore()
{
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] Initializing GTD store..."));
    delete m_gtdStore;
    m_gtdStore = new GTDStore(this);
    m_profileSwitcher->setStore(m_gtdStore);
    QPointer<AppDelegate> self(this);
    m_gtdStore->onUpdate = [self] {
        // May be called off the main thread; the window is touched there only.
        QMetaObject::invokeMethod(qApp, [self] {
            // The title it was built with: the Inbox window keeps its own.
            if (!self || !self->m_mainWindow)
                return;
            const QVariant title = self->m_mainWindow->property(AppDelegateWindows::kWindowTitleProperty);
            if (title.isValid())
                self->m_mainWindow->setWindowTitle(title.toString());
        }, Qt::QueuedConnection);
    };
    m_gtdStore->startMonitoring();
    AppLog::console(QStringLiteral("[TARSEL-STARTUP] GTD store initialized"));
}

// Half a second after start-up, once the first window is on screen: the
// global hotkeys, then the first fill of the IMAP cache.
void AppDelegate::startDeferredServices()
{
    if (m_terminated)
        return;
    if (m_hooks.registerHotkeys)
        m_hooks.registerHotkeys();
    Logger::lifecycle(QStringLiteral("Global hotkeys registered (deferred)"));
    Logger::log(QStringLiteral("Pre-populating IMAP cache"), LogLevel::Info, LogCategory::Sync);
    // The account and mailbox requests wait on halvornd and the mail
    // servers: they run on a worker, and the quit cancels them.
    IMAPCache::shared().refreshInBackground([] {
        Logger::log(QStringLiteral("IMAP cache populated with %1 folders")
                        .arg(IMAPCache::shared().getAllLinkedFolders().size()),
                    LogLevel::Info, LogCategory::Sync);
    });
}

void AppDelegate::registerNotificationObservers()
{
    if (m_observersRegistered)
        return;
    m_observersRegistered = true;
    namespace N = AppNotifications;
    NotificationCenter &center = NotificationCenter::instance();
    const auto on = [&](const QString &name, void (AppDelegate::*method)()) {
        center.observe(name, this, [this, method](const Notification &) { (this->*method)(); });
    };
    on(N::openSetupAssistant, &AppDelegate::openSetupAssistant);
    on(N::openTestWindow, &AppDelegate::openTestWindow);
    center.observe(N::gtdProfileChanged, this,
                   [this](const Notification &n) { m_profileSwitcher->handleProfileChange(n); });
    center.observe(N::permissionStateChanged, this, [this](const Notification &n) { handlePermissionChanged(n); });
    center.observe(N::themeDidChange, this, [this](const Notification &n) { handleThemeChanged(n); });
    on(N::openCapture, &AppDelegate::openCaptureWindow);
    on(N::openUniversalWindow, &AppDelegate::openUniversalWindow);
    on(N::openInbox, &AppDelegate::openInboxWindow);
    on(N::openTasks, &AppDelegate::openTasksWindow);
    on(N::openProjects, &AppDelegate::openProjectsWindow);
    on(N::openFocus, &AppDelegate::openFocusWindow);
    on(N::openToday, &AppDelegate::openTodayWindow);
    on(N::openWelcome, &AppDelegate::openWelcomeWindow);
    on(N::openMainWindow, &AppDelegate::openMainWindow);
    // A terminal that would not start: the user hears of it, by name, with
    // the way to the setting; a window is up even when none was before.
    center.observe(N::editorOpenFailed, this, [this](const Notification &n) {
        const QString terminal = n.userInfo.value(QStringLiteral("terminal")).toString();
        runOnMain(this, [this, terminal] {
            EditorFailureNotice::show(terminal, [this] { openGeneralSettings(); });
            openGeneralSettings();
        });
    });
    center.observe(N::openTaskWithId, this, [this](const Notification &n) { openTaskWithId(n); });
    on(N::openChecklist, &AppDelegate::openChecklist);
    on(N::newChecklist, &AppDelegate::openChecklistImport);
    on(N::createChecklistFromProject, &AppDelegate::openChecklistImport);
    on(N::openChecklistSettings, &AppDelegate::openChecklistSettings);
}

void AppDelegate::handlePermissionChanged(const Notification &notification)
{
    const QVariant identifier = notification.userInfo.value(QStringLiteral("identifier"));
    if (identifier.typeId() != QMetaType::QString || identifier.toString() != QLatin1String("accessibility"))
        return;
    AppLog::console(QStringLiteral("[Tarsel] Hotkey permission changed, re-registering global hotkeys..."));
    if (m_hooks.registerHotkeys)
        m_hooks.registerHotkeys();
}

// ---- Quit and reopen -------------------------------------------------------

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    Logger::lifecycle(QStringLiteral("App terminating, persisting cache..."));
    closeAllWindows();
    m_coordinator.terminate();
    PersistentCache::shared().persistGTDCache();
    GTDBackgroundService::shared().shutdown();
    HalvornChangeMonitor::shared().stop();
    IMAPCache::shared().cancelRefreshTask();
    if (m_gtdStore) {
        if (GTDFileMonitor *monitor = m_gtdStore->fileMonitor(); monitor && monitor->isActive())
            monitor->cancel();
        if (QTimer *timer = m_gtdStore->refreshTimer())
            timer->stop();
    }
    m_profileSwitcher->cancel();
    if (m_hooks.unregisterHotkeys)
        m_hooks.unregisterHotkeys();
    WindowFrameStore::shared().flush();
    Logger::lifecycle(QStringLiteral("Shutdown complete"));
}

bool AppDelegate::hasVisibleWindows() const
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && !widget->isMinimized()
            && qobject_cast<TarselWindow *>(widget))
            return true;
    }
    return false;
}

void AppDelegate::applicationShouldHandleReopen()
{
    // The window the user worked in last, else any open one, minimised ones
    // included; with none, the main window opens.
    TarselWindow *target = nullptr;
    if (m_lastActiveWindow && m_lastActiveWindow->isVisible())
        target = m_lastActiveWindow;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<TarselWindow *>(widget);
        if (!target && window && window->isVisible())
            target = window;
    }
    if (!target) {
        openMainWindow();
        return;
    }
    bringForward(target);
}

void AppDelegate::bringForward(TarselWindow *window)
{
    AppDelegateWindows::activate(window);
}

void AppDelegate::trackActiveWindow()
{
    auto *window = qobject_cast<TarselWindow *>(QApplication::activeWindow());
    if (window)
        m_lastActiveWindow = window;
}

// ---- Windows (built by AppDelegateWindows) ---------------------------------

void AppDelegate::openMainWindow()
{
    AppDelegateWindows::openMainWindow(this);
}

void AppDelegate::openOnboardingWindow()
{
    AppDelegateWindows::openOnboardingWindow(this);
}

void AppDelegate::openSetupAssistant()
{
    AppDelegateWindows::openSetupAssistant(this);
}

void AppDelegate::openTestWindow()
{
    AppDelegateWindows::openTestWindow(this);
}

void AppDelegate::openSettings()
{
    AppDelegateWindows::openSettings(this);
}

void AppDelegate::openWelcomeWindow()
{
    AppDelegateWindows::openWelcomeWindow(this);
}

void AppDelegate::openInboxWindow()
{
    AppDelegateWindows::openInboxWindow(this);
}

void AppDelegate::openCaptureWindow()
{
    AppDelegateWindows::openCaptureWindow(this);
}

void AppDelegate::openUniversalWindow()
{
    AppDelegateWindows::openUniversalWindow(this);
}

void AppDelegate::openProjectsWindow()
{
    AppDelegateWindows::openProjectsWindow(this);
}

void AppDelegate::openTasksWindow()
{
    AppDelegateWindows::openTasksWindow(this);
}

void AppDelegate::openTaskWithId(const Notification &notification)
{
    AppDelegateWindows::openTaskWithId(this, notification);
}

void AppDelegate::openChecklist()
{
    AppDelegateWindows::openChecklist(this);
}

void AppDelegate::openChecklistImport()
{
    AppDelegateWindows::openChecklistImport(this);
}

void AppDelegate::openChecklistSettings()
{
    AppDelegateWindows::openChecklistSettings(this);
}

void AppDelegate::openGeneralSettings()
{
    AppDelegateWindows::openGeneralSettings(this);
}

void AppDelegate::openFocusWindow()
{
    AppDelegateWindows::openFocusWindow(this);
}

void AppDelegate::openTodayWindow()
{
    AppDelegateWindows::openTodayWindow(this);
}

// ---- Theme, closing --------------------------------------------------------

void AppDelegate::handleThemeChanged(const Notification &notification)
{
    const std::optional<bool> dark = Theming::isDarkTheme(notification.object);
    if (!dark)
        return;
    const QString name = Theming::themeName(notification.object);
    Theming::applyApplicationPalette(notification.object);
    AppLog::console(QStringLiteral("🎨 [AppDelegate] Handling theme change to: ") + name);
    for (TarselWindow *window : {m_mainWindow.data(), m_settingsWindow.data(), m_welcomeWindow.data(),
                                 m_captureWindow.data(), m_universalWindow.data(), m_onboardingWindow.data()}) {
        if (!window)
            continue;
        Theming::applyAppearance(window, *dark);
        AppLog::console(QStringLiteral("🎨 [AppDelegate] Updated window: ") + window->windowTitle()
                        + QStringLiteral(" to ") + name);
    }
}

// A daemon left stopped after crashing at every relaunch: the user is told
// which one and where its log is, and may start it again. One notice per
// daemon at a time.
void AppDelegate::showFolderRefused(const QString &folder, const QString &reason)
{
    if (m_terminated)
        return;
    delete m_folderNotice.data();
    auto *box = new QMessageBox(QMessageBox::Warning, L::Onboarding::folderNotUsed(),
                                L::Onboarding::folderNotUsedMessage(folder, reason), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("gtdFolderRefusedNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    m_folderNotice = box;
    box->open();
}

void AppDelegate::showDaemonStopped(DaemonManager::Daemon daemon, const QString &name, const QString &logPath,
                                    bool wouldNotStart, const QString &lastLogLine, int exitStatus)
{
    if (m_terminated)
        return;
    QPointer<QMessageBox> &slot = daemon == DaemonManager::Daemon::Halvornd ? m_halvorndNotice : m_bridgeNotice;
    if (slot) {
        slot->raise();
        return;
    }
    // A daemon that ended with a status of its own is not said to have
    // crashed: the notice says it would not start, with its status and its
    // log's last line (a folder it may not use, a file in its socket's place).
    const QString title = wouldNotStart ? L::Daemon::wouldNotStartTitle(name) : L::Daemon::gaveUpTitle(name);
    const QString lastLine = lastLogLine.isEmpty() ? L::text(QStringLiteral("daemon.logEmpty")) : lastLogLine;
    const QString plain = wouldNotStart ? L::Daemon::wouldNotStartMessage(name, QString::number(exitStatus), lastLine, logPath)
                                        : L::Daemon::gaveUpMessage(name, logPath);
    // The setup sheet over the main window says it too, and the notice
    // waits for the sheet to close.
    auto *host = m_mainWindow ? qobject_cast<MainWindowHost *>(m_mainWindow->rootView()) : nullptr;
    if (SetupWizardView *sheet = host ? host->findChild<SetupWizardView *>() : nullptr;
        sheet && sheet->isVisible()) {
        sheet->addFailure(wouldNotStart ? L::Daemon::wouldNotStartLine(name, QString::number(exitStatus), lastLine)
                                        : title);
        QPointer<AppDelegate> self(this);
        connect(sheet, &QDialog::finished, this, [self, daemon, name, logPath, wouldNotStart, lastLogLine, exitStatus] {
            if (self)
                self->showDaemonStopped(daemon, name, logPath, wouldNotStart, lastLogLine, exitStatus);
        }, Qt::QueuedConnection);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Close);
    box->setObjectName(QStringLiteral("daemonStoppedNotice"));
    // The standard button's own text is Qt's English one; its icon is left
    // off, as on the notice's other button (the style drew it over the text).
    box->button(QMessageBox::Close)->setText(L::Common::close());
    box->button(QMessageBox::Close)->setIcon(QIcon());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The log's path is a link that opens it; the notice stays up.
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QUrl::fromLocalFile(logPath).toString(QUrl::FullyEncoded), logPath.toHtmlEscaped());
    QString message = plain.toHtmlEscaped();
    message.replace(logPath.toHtmlEscaped(), link);
    message.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    box->setTextFormat(Qt::RichText);
    box->setInformativeText(message);
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setOpenExternalLinks(true);
    QPushButton *again = box->addButton(L::Daemon::startAgain(), QMessageBox::AcceptRole);
    again->setObjectName(QStringLiteral("startAgain"));
    QPointer<DaemonManager> daemons(m_daemons);
    connect(again, &QAbstractButton::clicked, this, [daemons, daemon] {
        if (daemons)
            daemons->start(daemon);
    });
    slot = box;
    Logger::log(QStringLiteral("Told the user that ") + name + QStringLiteral(" is left stopped (log: ") + logPath
                    + QLatin1Char(')'),
                LogLevel::Warning, LogCategory::Daemon);
    box->show();
}

void AppDelegate::windowWillClose(TarselWindow *window)
{
    WindowFrameStore::shared().save(window, window->autosaveName());
    for (QPointer<TarselWindow> *slot :
         {&m_welcomeWindow, &m_mainWindow, &m_captureWindow, &m_projectsWindow, &m_tasksWindow, &m_focusWindow}) {
        if (*slot == window) {
            slot->data()->deleteLater();
            *slot = nullptr;
            return;
        }
    }
}

void AppDelegate::closeAllWindows()
{
    Logger::lifecycle(QStringLiteral("Closing all windows..."));
    for (QPointer<TarselWindow> *slot : {&m_mainWindow, &m_welcomeWindow, &m_captureWindow, &m_universalWindow,
                                         &m_projectsWindow, &m_tasksWindow, &m_focusWindow, &m_setupWindow,
                                         &m_settingsWindow}) {
        if (*slot)
            (*slot)->close();
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->close();
    }
    Logger::lifecycle(QStringLiteral("All windows closed"));
}

#include "moc_AppDelegate.cpp"
