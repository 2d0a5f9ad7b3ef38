#include "PaintedContrast.h"
#include "ShellTestSupport.h"

#include "data/BridgeClient.h"
#include "data/GTDBackgroundService.h"
#include "data/HalvornClient.h"
#include "data/SharedTaskItems.h"
#include "data/mail/IMAPCache.h"
#include "data/sections/GTDFileMonitor.h"
#include "data/sections/GTDStore.h"
#include "platform/NotificationCenter.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "base/AppNotifications.h"
#include "shell/DaemonManager.h"
#include "shell/LaunchSplashView.h"
#include "base/Logger.h"
#include "home/AppState.h"
#include "kit/ThemeManager.h"
#include "shell/MainWindowHost.h"
#include "shell/SetupWizardView.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "shell/StartupCheckManager.h"
#include "shell/TarselWindow.h"
#include "support/DaemonUnderTest.h"
#include "support/ThreadPoolTaken.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QPaintEvent>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

DaemonManager::Settings settingsFor(const TempHome &home)
{
    DaemonManager::Settings s;
    s.resourcesDir = home.filePath(QStringLiteral("res"));
    s.cacheDir = home.cacheDir();
    s.launchGap = std::chrono::milliseconds(50);
    return s;
}

// The regions of the paint events a widget receives.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
    QList<QRegion> regions;

    // The frames in a row, up to the last, that leave both points alone.
    int framesInARowMissing(QPoint a, QPoint b) const
    {
        int count = 0;
        for (const QRegion &region : regions)
            count = region.contains(a) || region.contains(b) ? 0 : count + 1;
        return count;
    }
};

// A main window under its splash, shown at 1000x700, whose daemon check
// stays under way (halvornd is "on its way" and never answers), with the
// splash's paints recorded from the start.
struct SplashUnderWay
{
    TempHome home;
    MainWindowHost host;
    LaunchSplashView *splash = host.splash();
    PaintRecorder paints{splash};

    SplashUnderWay()
    {
        splash->manager()->setTiming({0, 0, 0, 60000});
        splash->manager()->setOnItsWay([](DaemonManager::Daemon) { return true; });
        host.resize(1000, 700);
        host.show();
    }
};

int lineCount(const QByteArray &text)
{
    return int(text.count('\n'));
}

QStringList lifecycleMessages()
{
    Logger::flush();
    QStringList messages;
    for (const Logger::LogEntry &entry : Logger::entries())
        messages.append(entry.message);
    return messages;
}

} // namespace

// Quit closes every window, stops halvorn-bridge then halvornd, writes the
// read cache's snapshot, stops the background refreshes, the IMAP refresh
// and the sections store's monitor and timer, and logs the steps in order;
// no child process is left.
TEST(AppLifecycle, QuitLogsItsOrderAndLeavesNoChild)
{
    TempHome home;
    writeDaemonScript(home, QStringLiteral("halvornd"), countingChild("halvornd"));
    writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
    // halvornd's index and metrics are there, so the store's file monitor is
    // active: it watches the index the process opened first (in the home of
    // whichever test made the first store) or else this home's metrics.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), ""));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json"), "{}"));
    DaemonManager daemons(settingsFor(home));
    AppCoordinator coordinator({[] { return true; }, [] { return QStringLiteral("complete"); }});
    AppDelegate delegate(coordinator, &daemons);
    bool unregistered = false;
    delegate.setHooks({{}, [&] { unregistered = true; }, {}});

    delegate.finishStartup();
    ASSERT_NE(delegate.mainWindow(), nullptr);
    EXPECT_EQ(delegate.mainWindow()->windowTitle(), QStringLiteral("Tarsel"));
    EXPECT_EQ(coordinator.phase(), AppPhase::running());
    delegate.openProjectsWindow();
    GTDStore *store = delegate.gtdStore();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->fileMonitor(), nullptr);
    EXPECT_TRUE(store->fileMonitor()->isActive());
    ASSERT_NE(store->refreshTimer(), nullptr);
    EXPECT_TRUE(store->refreshTimer()->isActive());
    GTDBackgroundService::shared().start();
    IMAPCache::shared().refreshInBackground();
    const qint64 halvornd = daemons.pid(DaemonManager::Daemon::Halvornd);
    // halvorn-bridge follows halvornd after the launch gap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemons.pid(DaemonManager::Daemon::Bridge) > 0; }, 5000));
    const qint64 bridge = daemons.pid(DaemonManager::Daemon::Bridge);
    ASSERT_GT(halvornd, 0);
    ASSERT_GT(bridge, 0);

    ConsoleIntoLogger console({QStringLiteral("[PersistentCache] P"), QStringLiteral("[GTDBackgroundService]")});
    Logger::clear();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(store->fileMonitor()->isCancelled());
    EXPECT_FALSE(store->refreshTimer()->isActive());
    EXPECT_FALSE(IMAPCache::shared().hasRefreshTask());
    // The background service stops on its own turn, after the quit returned.
    EXPECT_TRUE(QTest::qWaitFor([] { return !GTDBackgroundService::shared().status().isRunning; }, 2000));
    EXPECT_FALSE(GTDBackgroundService::shared().hasRefreshTasks());
    const QStringList log = lifecycleMessages();
    const QStringList expected = {
        QStringLiteral("App terminating, persisting cache..."),
        QStringLiteral("Closing all windows..."),
        QStringLiteral("All windows closed"),
        QStringLiteral("App will terminate"),
        QStringLiteral("Stopping daemons"),
        QStringLiteral("[DaemonManager] Stopping all daemons..."),
        QStringLiteral("[DaemonManager] All daemons stopped"),
        QStringLiteral("Saving app state"),
        QStringLiteral("[PersistentCache] Persisting GTD cache to disk..."),
        QStringLiteral("[PersistentCache] Persist complete"),
        QStringLiteral("Shutdown complete"),
        QStringLiteral("[GTDBackgroundService] Stopped background refresh service"),
    };
    qsizetype at = -1;
    for (const QString &line : expected) {
        const qsizetype found = log.indexOf(line, at + 1);
        EXPECT_GT(found, at) << line.toStdString() << " out of order in:\n"
                             << log.join(QLatin1Char('\n')).toStdString();
        at = std::max(at, found);
    }
    EXPECT_TRUE(unregistered);
    EXPECT_EQ(coordinator.phase(), AppPhase::terminating());
    EXPECT_FALSE(delegate.hasVisibleWindows());
    EXPECT_NE(::kill(pid_t(halvornd), 0), 0);
    EXPECT_NE(::kill(pid_t(bridge), 0), 0);
    EXPECT_EQ(lineCount(home.readFile(QStringLiteral("halvornd.starts"))), 1);
}

// At start the sections panel's first load waits for the halvornd being
// started and shows its list: it does not find halvornd missing and read the
// whole tree itself, beside halvornd reading the same tree.
TEST(AppLifecycle, TheSectionsFirstLoadWaitsForTheHalvorndStarting)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* NEXT Call the plumber\n"));
    SharedTaskItems::clear();
    DaemonManager::Settings settings = settingsFor(home);
    settings.resourcesDir = DaemonUnderTest::resourcesDir();
    settings.startGrace = std::chrono::seconds(15);
    DaemonManager daemons(settings);
    AppCoordinator coordinator({[] { return true; }, [] { return QStringLiteral("complete"); }});
    AppDelegate delegate(coordinator, &daemons);
    delegate.setHooks({{}, {}, {}});

    delegate.finishStartup();
    GTDStore *store = delegate.gtdStore();
    ASSERT_NE(store, nullptr);
    std::optional<bool> firstFromHalvornd;
    QObject::connect(store, &GTDStore::nextTasksChanged, store, [&] {
        if (!firstFromHalvornd)
            firstFromHalvornd = store->lastLoadFromIndex();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstFromHalvornd.has_value(); }, 30000));
    EXPECT_TRUE(*firstFromHalvornd);
    ASSERT_FALSE(store->tasks(SectionType::next).isEmpty());
    EXPECT_EQ(store->tasks(SectionType::next).first().title, QStringLiteral("Call the plumber"));
    delegate.applicationWillTerminate();
}

// With onboarding open, completing it twice (the notification and the
// flow's own signal) starts the daemons once.
TEST(AppLifecycle, DaemonsStartOnceWhenOnboardingCompletesTwice)
{
    TempHome home;
    writeDaemonScript(home, QStringLiteral("halvornd"), countingChild("halvornd"));
    writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
    DaemonManager daemons(settingsFor(home));
    bool complete = false;
    AppCoordinator coordinator({[&] { return complete; }, [] { return QStringLiteral("permissions"); }});
    AppDelegate delegate(coordinator, &daemons);

    QSignalSpy launched(&daemons, &DaemonManager::launched);
    QSignalSpy started(&daemons, &DaemonManager::allStarted);
    delegate.finishStartup();
    EXPECT_EQ(coordinator.phase(), AppPhase::onboarding(QStringLiteral("permissions")));
    EXPECT_EQ(coordinator.phase().displayName(), QStringLiteral("Setup: Permissions"));
    ASSERT_NE(delegate.onboardingWindow(), nullptr);
    EXPECT_EQ(delegate.onboardingWindow()->windowTitle(), QStringLiteral("Welcome to Tarsel"));
    EXPECT_EQ(delegate.mainWindow(), nullptr);
    EXPECT_EQ(daemons.pid(DaemonManager::Daemon::Halvornd), 0);

    coordinator.onboardingStepChanged(QStringLiteral("integrations"));
    EXPECT_EQ(coordinator.phase().displayName(), QStringLiteral("Setup: Integrations"));
    complete = true;
    coordinator.onboardingCompleted();
    NotificationCenter::instance().post(AppNotifications::onboardingComplete);
    coordinator.onboardingCompleted();
    EXPECT_EQ(coordinator.phase(), AppPhase::running());
    EXPECT_TRUE(coordinator.isReady());
    // A start launches halvornd at once and the bridge on a timer, so a
    // second start would have launched a second halvornd by now; once the
    // bridge is up too, every launch has been announced.
    ASSERT_TRUE(started.count() == 1 || started.wait(5000));
    const auto launchesOf = [&](DaemonManager::Daemon d) {
        return std::count_if(launched.cbegin(), launched.cend(),
                             [d](const QList<QVariant> &args) { return args.at(0).value<DaemonManager::Daemon>() == d; });
    };
    EXPECT_EQ(launchesOf(DaemonManager::Daemon::Halvornd), 1);
    EXPECT_EQ(launchesOf(DaemonManager::Daemon::Bridge), 1);
    EXPECT_EQ(started.count(), 1);
    // Each child launched writes its line as it begins.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return lineCount(home.readFile(QStringLiteral("halvornd.starts"))) >= 1
               && lineCount(home.readFile(QStringLiteral("bridge.starts"))) >= 1;
    }, 5000));
    EXPECT_EQ(lineCount(home.readFile(QStringLiteral("halvornd.starts"))), 1);
    EXPECT_EQ(lineCount(home.readFile(QStringLiteral("bridge.starts"))), 1);
    delegate.applicationWillTerminate();
}

// halvornd's executable is missing: the daemon check fails, so the main
// window shows the setup card after the splash.
TEST(AppLifecycle, MissingHalvorndLeadsToTheSetupCard)
{
    TempHome home;
    writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
    // Everything else a start needs is there.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), ""));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), ""));
    DaemonManager daemons(settingsFor(home));
    AppCoordinator coordinator({[] { return true; }, [] { return QStringLiteral("complete"); }});
    AppDelegate delegate(coordinator, &daemons);
    delegate.finishStartup();
    ASSERT_NE(delegate.mainWindow(), nullptr);
    auto *host = qobject_cast<MainWindowHost *>(delegate.mainWindow()->rootView());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->currentPageName(), QStringLiteral("LaunchSplashView"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("SetupWizardView"); }, 8000))
        << host->currentPageName().toStdString();
    EXPECT_TRUE(daemons.lastError().has_value());
    const QList<StartupCheck> checks = host->splash()->manager()->checks();
    EXPECT_EQ(checks[0].status, StartupCheck::Status::Failed);
    EXPECT_EQ(checks[2].status, StartupCheck::Status::Success);
    EXPECT_EQ(checks[3].status, StartupCheck::Status::Success);
    // The sheet never refuses a close the application asks for: a quit
    // (which closes every window first) is not held up by it.
    auto *sheet = host->findChild<QWidget *>(QStringLiteral("SetupWizardView"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isWindow());
    EXPECT_TRUE(sheet->close());
    EXPECT_FALSE(sheet->isVisible());
    delegate.applicationWillTerminate();
}

// The setup sheet's card is 320 x 240: every text of it is drawn whole, in
// English and in Danish.
TEST(AppLifecycle, TheSetupSheetsTextsFitItsCardInEveryLanguage)
{
    for (const char *language : {"en", "da"}) {
        SCOPED_TRACE(language);
        if (QLatin1String(language) == QLatin1String("da")) {
            const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
            ASSERT_TRUE(danish);
            LanguageManager::setActiveTable(*danish);
        }
        {
            SetupWizardView sheet({});
            sheet.show();
            ASSERT_EQ(sheet.size(), QSize(320, 240));
            for (QLabel *label : sheet.findChildren<QLabel *>()) {
                if (label->text().isEmpty())
                    continue;
                const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(),
                                                                       int(label->alignment()) | Qt::TextWordWrap,
                                                                       label->text());
                EXPECT_LE(needed.width(), label->contentsRect().width()) << label->text().toStdString();
                EXPECT_LE(needed.height(), label->contentsRect().height()) << label->text().toStdString();
            }
            auto *button = sheet.findChild<QPushButton *>(QStringLiteral("continueButton"));
            ASSERT_NE(button, nullptr);
            EXPECT_LE(button->sizeHint().width(), button->width());
        }
        LanguageManager::setActiveTable(StringTable());
    }
}

// The setup sheet in the background (the user works in another window):
// every text of it, Continue's included, still reads at 4.5:1 in both
// themes.
TEST(AppLifecycle, TheSetupSheetReadsWhenItsWindowIsNotTheActiveOne)
{
    for (const char *theme : {"tokyo-night", "light"}) {
        SCOPED_TRACE(theme);
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        SetupWizardView sheet({});
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow() && !sheet.isActiveWindow(); }, 10000));
        int measured = 0;
        const QStringList faint = PaintedContrast::faintTexts(&sheet, PaintedContrast::Scope::everything, &measured,
                                                             nullptr, PaintedContrast::Ink::rendered);
        EXPECT_GE(measured, 3);
        EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("; ")).toStdString();
    }
    ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
}

// The main window's content is on screen and starts loading under the
// splash, which covers it until the checks end.
TEST(AppLifecycle, MainViewIsShownAndLoadsUnderTheSplash)
{
    TempHome home;
    QSignalSpy loads(&AppState::shared(), &AppState::loadFinished);
    MainWindowHost host;
    host.resize(1000, 700);
    host.show();
    ASSERT_EQ(host.currentPageName(), QStringLiteral("LaunchSplashView"));
    auto *main = host.findChild<QWidget *>(QStringLiteral("MainView"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(host.splash()->isVisible());
    EXPECT_EQ(host.childAt(host.rect().center()), host.splash()); // the splash is on top
    // The badge counts were asked for as the view came on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.count() >= 1; }, 10000));
    host.close();
}

// Once the card has faded in, a frame of the splash's animation repaints the
// turning rings and the spinner of the check under way: not the whole window
// under the translucent backdrop (the main view and all), frame after frame.
TEST(AppLifecycle, SplashFramesRepaintOnlyWhatMoves)
{
    SplashUnderWay shown;
    MainWindowHost &host = shown.host;
    LaunchSplashView *splash = shown.splash;
    PaintRecorder &splashPaints = shown.paints;
    // The frames in a row, up to the last, that leave alone both the
    // window's corner (backdrop only) and the card's middle (between its
    // tagline and its checks: nothing there moves once the card is in). A
    // repaint of the whole window for another cause (the window becoming
    // active) starts the count again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return splashPaints.framesInARowMissing(QPoint(2, 2), host.rect().center()) >= 5; }, 10000))
        << "frames seen: " << splashPaints.regions.size();
    EXPECT_EQ(splash->manager()->checks().first().status, StartupCheck::Status::Checking);
    host.close();
}

// Once the card is in, a change of the checks repaints the checks' rows and
// the status line below them: not the whole card (and the main view under
// the translucent backdrop with it).
TEST(AppLifecycle, AChangeOfTheChecksRepaintsTheirRowsNotTheCard)
{
    SplashUnderWay shown;
    MainWindowHost &host = shown.host;
    StartupCheckManager *checks = shown.splash->manager();
    PaintRecorder &splashPaints = shown.paints;
    const QPoint cardMiddle = host.rect().center();
    // The first check's row, left of the middle: its mark and its name.
    const QPoint firstRow = cardMiddle + QPoint(-80, 34);
    // The card has faded in, and the window has settled, once frames in a
    // row leave the card's middle and the window's corner alone.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return splashPaints.framesInARowMissing(QPoint(2, 2), cardMiddle) >= 3; }, 10000));
    ASSERT_EQ(checks->checks().first().status, StartupCheck::Status::Checking);

    splashPaints.regions.clear();
    Q_EMIT checks->checksChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(splashPaints.regions.cbegin(), splashPaints.regions.cend(),
                           [&](const QRegion &region) { return region.contains(firstRow); });
    }, 5000));
    for (const QRegion &region : splashPaints.regions)
        EXPECT_FALSE(region.contains(cardMiddle)) << region.boundingRect().x() << "," << region.boundingRect().y()
                                                  << " " << region.boundingRect().width() << "x"
                                                  << region.boundingRect().height();
    host.close();
}

// The splash draws the whole of itself, card and turning rings, without
// Qt's global thread pool: on a busy machine a frame that waits for the
// pool's threads holds the window far longer than the drawing takes. Here
// every thread of the pool is taken while the splash's card is made, as the
// start does before the window shows, and while the splash is drawn.
TEST(AppLifecycle, TheSplashIsDrawnWithoutQtsThreadPool)
{
    {
        TempHome home;
        LaunchSplashView unshown([] {}, [] {});
        unshown.resize(1000, 700);
        EXPECT_TRUE(doneWithoutThreadPool([&] { unshown.prepareCard(); }));
    }
    SplashUnderWay shown;
    MainWindowHost &host = shown.host;
    LaunchSplashView *splash = shown.splash;
    PaintRecorder &splashPaints = shown.paints;
    // The card has faded in once frames in a row leave its middle alone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return splashPaints.framesInARowMissing(QPoint(2, 2), host.rect().center()) >= 3; }, 10000));

    QImage image(splash->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    EXPECT_TRUE(doneWithoutThreadPool([&] { splash->render(&image); }));
    host.close();
}

TEST(AppLifecycle, DiagnosticsExportAppendsTheDiagnosticsBlock)
{
    TempHome home;
    AppCoordinator coordinator({[] { return false; }, [] { return QStringLiteral("welcome"); }});
    const auto info = coordinator.diagnosticInfo();
    ASSERT_EQ(info.size(), 6);
    EXPECT_EQ(info.last().second.toString(), QStringLiteral("none"));
    Logger::lifecycle(QStringLiteral("something to export"));
    const std::optional<QString> path = coordinator.exportDiagnostics();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->startsWith(home.path()));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\n\n=== DIAGNOSTICS ===\nphase: Launching\nisReady: false\n")) << text.constData();
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// A daemon that crashes at every relaunch is left stopped, and the user is
// told which one and where its log is; a second give-up raises the same
// notice, and "Start Again" starts the daemon (here fixed meanwhile).
TEST(AppLifecycle, ADaemonLeftStoppedIsShownToTheUserWithItsLog)
{
    TempHome home;
    writeDaemonScript(home, QStringLiteral("halvornd"), "echo about to crash\nkill -SEGV $$");
    writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
    DaemonManager::Settings settings = settingsFor(home);
    settings.relaunchDelay = std::chrono::milliseconds(50);
    settings.maxRelaunches = 2;
    DaemonManager daemons(settings);
    AppCoordinator coordinator({[] { return true; }, [] { return QStringLiteral("complete"); }});
    AppDelegate delegate(coordinator, &daemons);
    daemons.startAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.daemonStoppedNotice(DaemonManager::Daemon::Halvornd); }, 20000));
    QMessageBox *notice = delegate.daemonStoppedNotice(DaemonManager::Daemon::Halvornd);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("halvornd has stopped"));
    const QString logPath = daemons.logPath(DaemonManager::Daemon::Halvornd);
    EXPECT_TRUE(notice->informativeText().contains(QStringLiteral("halvornd crashed every time it was started")))
        << notice->informativeText().toStdString();
    EXPECT_TRUE(notice->informativeText().contains(QStringLiteral(">") + logPath + QStringLiteral("</a>")));
    EXPECT_EQ(delegate.daemonStoppedNotice(DaemonManager::Daemon::Bridge), nullptr);

    Q_EMIT daemons.gaveUp(DaemonManager::Daemon::Halvornd, QStringLiteral("halvornd"), logPath, false, QString());
    EXPECT_EQ(delegate.daemonStoppedNotice(DaemonManager::Daemon::Halvornd), notice);

    writeDaemonScript(home, QStringLiteral("halvornd"), countingChild("halvornd"));
    auto *again = notice->findChild<QAbstractButton *>(QStringLiteral("startAgain"));
    ASSERT_NE(again, nullptr);
    again->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return daemons.halvorndRunning(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate.daemonStoppedNotice(DaemonManager::Daemon::Halvornd); }, 10000));
    daemons.stopAll();
}

// A cache cleaner empties ~/.cache/halvorn while Tarsel runs: the daemons
// Tarsel started make their sockets again, and Tarsel's own clients reach
// both once more, with no daemon launched a second time.
TEST(AppLifecycle, TarselReachesTheDaemonsAgainAfterTheCacheFolderWasEmptied)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call the plumber\n"));
    DaemonManager::Settings settings = settingsFor(home);
    settings.resourcesDir = DaemonUnderTest::resourcesDir();
    DaemonManager daemons(settings);
    QSignalSpy launched(&daemons, &DaemonManager::launched);
    const auto bothAnswer = [] {
        return HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics")).has_value()
               && BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("ping")).has_value();
    };
    daemons.startAll();
    ASSERT_TRUE(QTest::qWaitFor(bothAnswer, 30000));
    ASSERT_EQ(launched.count(), 2);

    ASSERT_TRUE(QDir(home.cacheDir()).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor(bothAnswer, 30000));
    EXPECT_EQ(launched.count(), 2);
    EXPECT_TRUE(daemons.halvorndRunning());
    EXPECT_TRUE(daemons.bridgeRunning());
    daemons.stopAll();
}

// The real halvornd refuses to serve where something that is not a socket
// holds its socket's name; left stopped after its relaunches, the user is
// told it would not start and why, in its own last log line, not that it
// crashed.
TEST(AppLifecycle, AHalvorndThatWouldNotStartIsShownWithItsReason)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.sock"), "not a socket\n"));
    ASSERT_TRUE(QFile::setPermissions(home.cacheDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    DaemonManager::Settings settings = settingsFor(home);
    settings.resourcesDir = DaemonUnderTest::resourcesDir();
    settings.relaunchDelay = std::chrono::milliseconds(50);
    settings.maxRelaunches = 1;
    DaemonManager daemons(settings);
    AppCoordinator coordinator({[] { return true; }, [] { return QStringLiteral("complete"); }});
    AppDelegate delegate(coordinator, &daemons);
    daemons.startAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.daemonStoppedNotice(DaemonManager::Daemon::Halvornd); }, 60000));
    QMessageBox *notice = delegate.daemonStoppedNotice(DaemonManager::Daemon::Halvornd);
    EXPECT_EQ(notice->text(), QStringLiteral("halvornd would not start"));
    const QString text = notice->informativeText();
    EXPECT_TRUE(text.contains(QStringLiteral("halvornd would not start and has been left stopped"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("halvorn.sock exists and is not a socket; leaving it alone"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("crashed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(">") + daemons.logPath(DaemonManager::Daemon::Halvornd) + QStringLiteral("</a>")));
    // The file in the socket's place is left as it was.
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvorn.sock")), QByteArray("not a socket\n"));
    daemons.stopAll();
}
