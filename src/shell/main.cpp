#include "data/GTDOps.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "base/AppNotifications.h"
#include "base/BuildInfo.h"
#include "shell/DaemonManager.h"
#include "shell/InboxSourcesLink.h"
#include "base/L.h"
#include "base/LanguageManager.h"
#include "base/Logger.h"
#include "shell/ProcessEntry.h"
#include "shell/QuitSignals.h"
#include "settings/AppRelaunch.h"
#include "shell/SingleInstance.h"
#include "shell/desktop/AeroSpaceManager.h"
#include "shell/desktop/GlobalHotkeyManager.h"
#include "base/Resources.h"
#include "base/SystemUtils.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {
HalvornWindowType windowTypeOf(WindowSpec::Kind kind)
{
    switch (kind) {
    case WindowSpec::Kind::Main: return HalvornWindowType::main;
    case WindowSpec::Kind::Capture: return HalvornWindowType::capture;
    case WindowSpec::Kind::Tasks: return HalvornWindowType::tasks;
    case WindowSpec::Kind::Projects: return HalvornWindowType::projects;
    case WindowSpec::Kind::Lists: return HalvornWindowType::lists;
    case WindowSpec::Kind::Settings: return HalvornWindowType::settings;
    case WindowSpec::Kind::Welcome: return HalvornWindowType::welcome;
    case WindowSpec::Kind::Universal: return HalvornWindowType::universal;
    }
    return HalvornWindowType::main;
}
} // namespace

int main(int argc, char **argv)
{
    // The options print and exit before anything else, so they need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (BuildInfo::handleCommandLine(arguments))
        return 0;

    // The language is fixed for this launch before any window exists.
    ProcessEntry::applyLanguageOverride();
    LanguageManager::applyAtLaunch();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarsel"));
    // Desktops match the windows to tarsel.desktop (installed with the
    // program) for the name and icon in launchers and task bars; the window
    // icon also shows where no desktop entry is installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarsel"));
    QApplication::setWindowIcon(QIcon(Resources::filePath(QStringLiteral("tarsel.svg"))));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Closing the last window leaves Tarsel running; starting it again reopens.
    QApplication::setQuitOnLastWindowClosed(false);

    // Only the holder of the instance lock goes on; a later start asks it to
    // reopen and ends, and says so when it gets no answer.
    SingleInstance instance;
    QString instanceMessage;
    switch (instance.start(SingleInstance::defaultWait(), &instanceMessage)) {
    case SingleInstance::Outcome::Owner:
        break;
    case SingleInstance::Outcome::Reopened:
        return 0;
    case SingleInstance::Outcome::OwnerSilent:
    case SingleInstance::Outcome::Failed:
        std::fprintf(stderr, "%s\n", instanceMessage.toLocal8Bit().constData());
        return 1;
    }

    // One log: every line once to standard output, ~/.cache/tarsel/tarsel.log
    // and the system log, Qt's own messages included.
    SystemLog::open(QStringLiteral("tarsel"));
    Logger::openLogFile(Logger::defaultLogFilePath());
    Logger::routeQtMessages(true);
    QuitSignals::install();

    AppDelegate delegate(AppCoordinator::shared(), &DaemonManager::shared());
    // Desktop integrations: the global hotkeys open the capture window
    // directly, and "open in editor" from the data layer uses the terminal
    // editor launcher.
    GlobalHotkeyManager &hotkeys = GlobalHotkeyManager::shared();
    hotkeys.setCaptureWindowOpener([&delegate] { delegate.openCaptureWindow(); });
    delegate.setHooks({[&hotkeys] { hotkeys.registerHotkeys(); },
                       [&hotkeys] { hotkeys.unregisterHotkeys(); },
                       [] { return GlobalHotkeyManager::isAccessibilityTrusted(); },
                       [](QWidget *window, WindowSpec::Kind kind) {
                           AeroSpaceManager::shared().configureWindow(window, windowTypeOf(kind));
                       }});
    // The data layer's inbox sources carry subtitles in the interface's language.
    InboxSourceFactories::setLocalizer([](const QString &key, const QString &) { return L::text(key); });
    // The home page shows the user's inbox sources from the store, which is
    // created once the daemons it asks for the available sources are up.
    QObject::connect(
        &DaemonManager::shared(), &DaemonManager::allStarted, &delegate,
        [] { InboxSourcesLink::connect(InboxSourcesStore::shared()); }, Qt::SingleShotConnection);
    // A terminal that does not start is reported to the user (AppDelegate).
    GTDOps::setEditorOpener([](const QString &file, qint64 line) {
        if (!SystemUtils::openInEditor(file, int(line)))
            NotificationCenter::instance().postOnMain(
                AppNotifications::editorOpenFailed, nullptr,
                {{QStringLiteral("terminal"), SystemUtils::chosenTerminal()}});
    });
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    // Another Tarsel became the instance while the lock's folder was gone:
    // this one quits as a second start would have ended, so that one
    // supervisor keeps the daemons.
    QObject::connect(&instance, &SingleInstance::instanceTakenOver, &app, [] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        delegate.applicationWillTerminate();
        Logger::flush();
    });
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    const int status = app.exec();
    // A restart the settings asked for (a new language) starts the next
    // Tarsel only now, once this one no longer answers or holds the lock.
    instance.release();
    AppRelaunch::startIfRequested(QCoreApplication::applicationFilePath());
    // The log's worker goes away with the program's statics: Qt's last
    // messages go to Qt's own output.
    Logger::flush();
    Logger::routeQtMessages(false);
    return status;
}
