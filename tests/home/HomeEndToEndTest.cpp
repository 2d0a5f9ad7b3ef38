#include "HomeFixture.h"
#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/BridgeClient.h"
#include "data/HalvornChangeMonitor.h"
#include "data/HalvornClient.h"
#include "home/AppState.h"
#include "home/HomeContentView.h"
#include "home/HomeRowsModel.h"
#include "home/HomeSectionHeader.h"
#include "home/HomeViewModel.h"
#include "home/LayoutMode.h"
#include "home/MainPageRegistry.h"
#include "home/MainView.h"
#include "home/NavigationSidebar.h"
#include "home/NavigationTabBar.h"
#include "home/TabOrderStore.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/RequestPools.h"
#include "support/BridgeFailures.h"
#include "support/ProcessStop.h"
#include "support/QueuedCalls.h"
#include "support/TextInkRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kLoadTimeoutMs = 20000;

QString screenshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

HomeContentView *homePage(MainView &view)
{
    return qobject_cast<HomeContentView *>(view.currentPage());
}

bool waitForHome(MainView &view, quint64 loads = 1)
{
    return QTest::qWaitFor(
        [&] { return homePage(view) && homePage(view)->viewModel()->loadsPublished() >= loads; }, kLoadTimeoutMs);
}

// The badges the sidebar paints, in its order: the texts drawn on it that
// are no row's title.
QStringList paintedBadges(NavigationSidebar *sidebar)
{
    QStringList titles;
    for (int row = 0; row < sidebar->model()->rowCount(); ++row)
        titles << sidebar->model()->index(row).data().toString();
    QWidget *viewport = sidebar->list()->viewport();
    TextInkRecorder recorder(viewport->size());
    viewport->render(&recorder);
    QStringList badges;
    for (const TextInkRecorder::Text &text : recorder.texts())
        if (!titles.contains(text.text))
            badges << text.text;
    return badges;
}

QStringList rowTexts(HomeContentView *page, HomeRow::Kind kind)
{
    QStringList texts;
    for (const HomeRow &row : page->rowsModel()->rows())
        if (row.kind == kind)
            texts.append(row.task ? row.task->title : row.project ? row.project->title : row.event ? row.event->title : row.text);
    return texts;
}

class HomeEndToEnd : public ::testing::Test
{
protected:
    HomeFixture fixture;

    void SetUp() override
    {
        Defaults::resetForTesting();
        ASSERT_TRUE(fixture.start()) << fixture.error().toStdString();
    }
    void TearDown() override { Defaults::resetForTesting(); }
};

TEST_F(HomeEndToEnd, ShowsCountsTodaysWorkTheWeeksEventsAndProjects)
{
    // The week's events: the calendar filter on this week.
    Defaults::standard().setValue(
        "home.calendarFilter",
        QStringLiteral(R"({"showTodayOnly":false,"showNextWeekOnly":true,"showNextMonthOnly":false,"selectedCalendarIds":[]})"));
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    ThemeAwareView window(new MainView(&state, &tabs));
    auto *view = static_cast<MainView *>(window.content());
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(waitForHome(*view));
    HomeContentView *page = homePage(*view);
    const HomeSnapshot &snapshot = page->viewModel()->snapshot();

    EXPECT_EQ(snapshot.gtdInboxCount, 2);
    EXPECT_EQ(snapshot.totalInboxItems(), 2);
    EXPECT_EQ(snapshot.inboxesNeedingAttention(), 1);
    // Today's work: the overdue passport and today's landing copy; the host
    // (due in three days) is outside the default today window.
    EXPECT_EQ(rowTexts(page, HomeRow::Kind::Task).mid(0, 2),
              (QStringList{"Write the landing copy", "Renew passport"}));
    // The meeting held in two calendars is one row listing both.
    ASSERT_EQ(page->viewModel()->calendarRows().size(), 2);
    EXPECT_EQ(page->viewModel()->calendarRows().first().title, QStringLiteral("Design review"));
    EXPECT_EQ(page->viewModel()->calendarRows().first().calendars.size(), 2);
    EXPECT_EQ(page->viewModel()->calendarRows().last().title, QStringLiteral("Dentist"));
    EXPECT_EQ(rowTexts(page, HomeRow::Kind::ProjectHeader), (QStringList{"Launch site [0/2]"}));
    EXPECT_EQ(rowTexts(page, HomeRow::Kind::StuckProject), (QStringList{"Tax return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.completedLoads() >= 1; }, kLoadTimeoutMs));
    EXPECT_EQ(state.metrics().inbox, 2);
    EXPECT_EQ(state.focusCount(), 1);

    // Folding a section keeps only its header, and survives a new page.
    auto *stuckHeader = page->findChild<HomeSectionHeader *>("stuckProjectsHeader");
    ASSERT_TRUE(stuckHeader);
    stuckHeader->foldButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowTexts(homePage(*view), HomeRow::Kind::StuckProject).isEmpty(); }, 5000));
    EXPECT_TRUE(Defaults::standard().boolean("home.stuckProjects.collapsed").value_or(false));

    // A change made while the page is hidden shows once it is shown again.
    page->hide();
    const quint64 version = page->viewModel()->rowsVersion();
    page->findChild<HomeSectionHeader *>("stuckProjectsHeader")->foldButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->viewModel()->rowsVersion() > version; }, 5000));
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rowTexts(page, HomeRow::Kind::StuckProject).isEmpty(); }, 5000));
    EXPECT_EQ(rowTexts(page, HomeRow::Kind::StuckProject), (QStringList{"Tax return"}));
    EXPECT_TRUE(page->findChild<HomeSectionHeader *>("stuckProjectsHeader"));
}

TEST_F(HomeEndToEnd, EverySidebarRowShowsItsPageAndEveryLayoutIsPictured)
{
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    ThemeAwareView window(new MainView(&state, &tabs));
    auto *view = static_cast<MainView *>(window.content());
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(waitForHome(*view));
    ASSERT_EQ(view->layoutMode(), LayoutMode::Sidebar);
    ASSERT_TRUE(view->sidebar());

    QListView *list = view->sidebar()->list();
    NavigationSidebarModel *model = view->sidebar()->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto item = model->itemAt(model->index(row));
        if (!item)
            continue;
        const QRect rect = list->visualRect(model->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(view->selectedItem(), item) << Navigation::id(*item).toStdString();
        ASSERT_TRUE(view->currentPage());
        EXPECT_EQ(view->currentPage()->objectName(), QStringLiteral("page:") + Navigation::id(*item));
        if (*item != NavigationItem::Home) {
            // Pages whose screens are not built show their title alone.
            auto *title = view->currentPage()->findChild<QLabel *>("pageTitle");
            ASSERT_TRUE(title) << Navigation::id(*item).toStdString();
            EXPECT_EQ(title->text(), Navigation::title(*item));
        }
        shown.append(Navigation::id(*item));
    }
    EXPECT_EQ(shown, (QStringList{"Home", "Inbox", "Areas", "Projects", "Tasks", "Delegates", "Lists", "References",
                                  "Archive", "Search", "Focus", "Capture"}));
    // Settings through the gear button; clearing the selection shows the placeholder.
    view->sidebar()->findChild<QAbstractButton *>("settingsButton")->click();
    EXPECT_EQ(view->selectedItem(), NavigationItem::Settings);
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    view->select(NavigationItem::Inbox);
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    list->selectionModel()->clearSelection();
    EXPECT_FALSE(view->selectedItem().has_value());
    EXPECT_EQ(view->currentPage()->objectName(), QStringLiteral("page:none"));

    // The home page again, then every layout in both themes: the layout
    // follows the preference at once and keeps the page.
    view->select(NavigationItem::Home);
    ASSERT_TRUE(waitForHome(*view));
    const QString dir = screenshotDir();
    for (const char *theme : {"tokyo-night", "light"}) {
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        for (LayoutMode mode : Layout::allModes()) {
            Layout::store(mode);
            ASSERT_EQ(view->layoutMode(), mode);
            EXPECT_EQ(view->selectedItem(), NavigationItem::Home);
            EXPECT_EQ(view->tabBar() != nullptr, mode != LayoutMode::Sidebar);
            QueuedCalls::deliver();
            const QString name = QStringLiteral("%1/home-%2-%3.png")
                                     .arg(dir, Layout::rawValue(mode).toLower().replace(' ', '-'), QString::fromLatin1(theme));
            EXPECT_TRUE(window.grab().save(name)) << name.toStdString();
        }
    }
    ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
}

TEST_F(HomeEndToEnd, RegisteredPagesReplaceTheTitleAndNavigateBack)
{
    MainPageRegistry::setFactory(NavigationItem::Capture, [](const MainPageRegistry::Context &context) {
        auto *page = new QLabel(QStringLiteral("capture form"));
        // The capture page completes into the inbox.
        QTimer::singleShot(0, page, [navigate = context.navigate] { navigate(NavigationItem::Inbox); });
        return page;
    });
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    MainView view(&state, &tabs);
    view.select(NavigationItem::Capture);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.selectedItem() == NavigationItem::Inbox; }, 5000));
    MainPageRegistry::clearFactory(NavigationItem::Capture);
}

} // namespace

// The GTD inbox is the Inbox.org of the root halvornd is configured with,
// wherever that is; an Inbox.org left in the default place is not counted.
TEST(HomeInboxRoot, TheInboxCountFollowsTheConfiguredRoot)
{
    Defaults::resetForTesting();
    HomeFixture fixture;
    ASSERT_TRUE(fixture.start(QStringLiteral("Notes/gtd"))) << fixture.error().toStdString();
    ASSERT_TRUE(fixture.home().writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* Stale\n* Old\n* Older\n"));
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    ThemeAwareView window(new MainView(&state, &tabs));
    auto *view = static_cast<MainView *>(window.content());
    window.show();
    ASSERT_TRUE(waitForHome(*view));
    EXPECT_EQ(homePage(*view)->viewModel()->snapshot().gtdInboxCount, 2);
    Defaults::resetForTesting();
}

namespace {

QString badgeOf(HomeContentView *page, const char *header)
{
    auto *found = page->findChild<HomeSectionHeader *>(QLatin1String(header));
    QWidget *badge = found ? found->findChild<QWidget *>(QStringLiteral("countBadge")) : nullptr;
    return badge ? badge->accessibleName() : QStringLiteral("<none>");
}

} // namespace

// With halvornd down, today's work is not known: the page never says there
// is none ("No tasks for today", a count of 0), and the inbox counts no
// total. With halvorn-bridge stopped (SIGSTOP) and not answering yet, the
// calendar is not known either, never "No events".
TEST_F(HomeEndToEnd, SectionsWhoseSourceDidNotAnswerAreNotKnown)
{
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    ThemeAwareView window(new MainView(&state, &tabs));
    auto *view = static_cast<MainView *>(window.content());
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(waitForHome(*view));
    HomeContentView *page = homePage(*view);
    ASSERT_FALSE(rowTexts(page, HomeRow::Kind::Task).isEmpty());
    // Inbox 2 and Focus 1 on the sidebar's badges.
    ASSERT_TRUE(view->sidebar());
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedBadges(view->sidebar()) == QStringList{"2", "1"}; }, kLoadTimeoutMs))
        << paintedBadges(view->sidebar()).join(' ').toStdString();

    ASSERT_EQ(fixture.daemons().halvornd()->stop(), 0);
    const quint64 loads = page->viewModel()->loadsPublished();
    page->viewModel()->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->viewModel()->loadsPublished() > loads; }, kLoadTimeoutMs));
    const QString notKnown = L::text(QStringLiteral("home.tasksNotKnown"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowTexts(page, HomeRow::Kind::Empty).contains(notKnown); }, 5000))
        << rowTexts(page, HomeRow::Kind::Empty).join(" | ").toStdString();
    // The badges beside the page, counted by halvornd too, no longer show
    // their last numbers as known, with no refresh of their own asked for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paintedBadges(view->sidebar()) == QStringList{"–", "–", "–"}; }, 5000))
        << paintedBadges(view->sidebar()).join(' ').toStdString();
    EXPECT_FALSE(rowTexts(page, HomeRow::Kind::Empty).contains(L::text(QStringLiteral("home.noTasksForToday"))));
    EXPECT_EQ(badgeOf(page, "workHeader"), L::text(QStringLiteral("home.countNotKnown")));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("inboxTitle"))->text(), L::text(QStringLiteral("nav.inbox")));
    // The calendar still answers.
    EXPECT_EQ(badgeOf(page, "calendarHeader").toInt(), page->viewModel()->calendarRows().size());

    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Bridge, std::chrono::milliseconds(1500)};
    const pid_t bridge = pid_t(fixture.daemons().bridge()->process().pid());
    ASSERT_TRUE(ProcessStop::stop(bridge));
    const quint64 before = page->viewModel()->loadsPublished();
    page->viewModel()->reload();
    const bool published = QTest::qWaitFor([&] { return page->viewModel()->loadsPublished() > before; }, kLoadTimeoutMs);
    ::kill(bridge, SIGCONT);
    limit.restore();
    ASSERT_TRUE(published);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rowTexts(page, HomeRow::Kind::Empty).contains(L::text(QStringLiteral("home.eventsNotKnown"))); }, 5000))
        << rowTexts(page, HomeRow::Kind::Empty).join(" | ").toStdString();
    // Pictures of the page with both sections not known, for people to look at.
    for (const char *theme : {"tokyo-night", "light"}) {
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        QueuedCalls::deliver();
        const QString name = QStringLiteral("%1/home-not-known-%2.png").arg(screenshotDir(), QString::fromLatin1(theme));
        EXPECT_TRUE(window.grab().save(name)) << name.toStdString();
    }
    EXPECT_FALSE(rowTexts(page, HomeRow::Kind::Empty).contains(L::text(QStringLiteral("home.noEvents"))));
    EXPECT_EQ(badgeOf(page, "calendarHeader"), L::text(QStringLiteral("home.countNotKnown")));
    // The bridge answers again: its events come back with no reload asked
    // for (as when it was still starting when the page first loaded).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->viewModel()->calendarRows().isEmpty(); }, kLoadTimeoutMs))
        << "bridge log:\n" << fixture.daemons().bridge()->log().right(4000).constData();
    EXPECT_FALSE(rowTexts(page, HomeRow::Kind::Empty).contains(L::text(QStringLiteral("home.eventsNotKnown"))));

    // halvornd answers again: the page loads today's work by itself (the
    // badges' next try is the first to find it back), with no reload asked.
    const auto again = DaemonUnderTest::halvornd(fixture.home(), {QStringLiteral("--no-watch")});
    ASSERT_TRUE(again->isReady()) << again->error().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rowTexts(page, HomeRow::Kind::Task).isEmpty(); }, 3 * kLoadTimeoutMs))
        << rowTexts(page, HomeRow::Kind::Empty).join(" | ").toStdString();
    EXPECT_FALSE(rowTexts(page, HomeRow::Kind::Empty).contains(notKnown));
    again->stop();
}

// The sidebar's badges tell a count halvornd did not answer for as not
// known (a dash, "not known" in its tip), never as the last number or as
// nothing, which reads as 0: with halvornd stalled past the client's limit
// and with it gone, on the next refresh. When halvornd answers again (after
// the stall, or started anew and announced as a change) the numbers come
// back by themselves.
TEST_F(HomeEndToEnd, SidebarBadgesWhoseSourceDidNotAnswerAreNotKnown)
{
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    ThemeAwareView window(new MainView(&state, &tabs));
    auto *view = static_cast<MainView *>(window.content());
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(waitForHome(*view));
    ASSERT_EQ(view->layoutMode(), LayoutMode::Sidebar);
    NavigationSidebar *sidebar = view->sidebar();
    ASSERT_TRUE(sidebar);
    const QModelIndex inbox = sidebar->model()->indexOf(NavigationItem::Inbox);
    // Inbox 2 and Focus 1; no reference waits, so References has none.
    const QStringList known{"2", "1"};
    const QStringList notKnown{"–", "–", "–"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedBadges(sidebar) == known; }, kLoadTimeoutMs))
        << paintedBadges(sidebar).join(' ').toStdString();
    EXPECT_FALSE(inbox.data(Qt::ToolTipRole).isValid());

    // The next load shows the badges as `badges` (a load already under way
    // may publish first: the badges are what is waited for).
    const auto refreshShows = [&](const QStringList &badges) {
        state.loadData();
        return QTest::qWaitFor([&] { return paintedBadges(sidebar) == badges; }, kLoadTimeoutMs);
    };
    {
        SCOPED_TRACE("halvornd stalled");
        const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(1500)};
        const pid_t halvornd = pid_t(fixture.daemons().halvornd()->process().pid());
        ASSERT_TRUE(ProcessStop::stop(halvornd));
        const bool dashed = refreshShows(notKnown);
        ::kill(halvornd, SIGCONT);
        limit.restore();
        EXPECT_TRUE(dashed) << paintedBadges(sidebar).join(' ').toStdString();
        EXPECT_EQ(inbox.data(Qt::ToolTipRole).toString(), L::text(QStringLiteral("home.countNotKnown")));
        // halvornd answers again: the numbers come back with no refresh
        // asked for, as nothing in halvornd's data changed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintedBadges(sidebar) == known; }, kLoadTimeoutMs))
            << paintedBadges(sidebar).join(' ').toStdString();
    }
    {
        SCOPED_TRACE("halvornd gone, then back");
        // The application's monitor has seen halvornd's run (here through
        // a touch of its index) before halvornd goes.
        HalvornChangeMonitor monitor(fixture.home().cacheDir());
        monitor.start();
        const QString index = fixture.home().cacheDir() + QStringLiteral("/halvorn.db");
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(index).constData(), nullptr, 0), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.checksDone() >= 1 && monitor.isSettled(); }, kLoadTimeoutMs));
        ASSERT_EQ(fixture.daemons().halvornd()->stop(), 0);
        EXPECT_TRUE(refreshShows(notKnown)) << paintedBadges(sidebar).join(' ').toStdString();
        for (const char *theme : {"tokyo-night", "light"}) {
            ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
            QueuedCalls::deliver();
            const QString name = QStringLiteral("%1/sidebar-not-known-%2.png").arg(screenshotDir(), QString::fromLatin1(theme));
            EXPECT_TRUE(window.grab().save(name)) << name.toStdString();
        }
        const auto again = DaemonUnderTest::halvornd(fixture.home(), {QStringLiteral("--no-watch")});
        ASSERT_TRUE(again->isReady()) << again->error().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintedBadges(sidebar) == known; }, kLoadTimeoutMs))
            << paintedBadges(sidebar).join(' ').toStdString();
        EXPECT_FALSE(inbox.data(Qt::ToolTipRole).isValid());
        again->stop();
    }
}

// A stalled halvornd shows on the badges as not known within about one
// client limit of the refresh that finds it, however much already waits on
// halvornd: the pages' requests hold every thread of the background pool,
// each for a whole limit, and loads of the badges are already under way.
TEST_F(HomeEndToEnd, AStalledHalvorndShowsOnTheBadgesWithinAboutOneClientLimit)
{
    AppState state;
    TabOrderStore tabs(fixture.home().filePath(".config/halvorn/tab-order.json"));
    ThemeAwareView window(new MainView(&state, &tabs));
    auto *view = static_cast<MainView *>(window.content());
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(waitForHome(*view));
    NavigationSidebar *sidebar = view->sidebar();
    ASSERT_TRUE(sidebar);
    const QStringList known{"2", "1"};
    const QStringList notKnown{"–", "–", "–"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedBadges(sidebar) == known; }, kLoadTimeoutMs))
        << paintedBadges(sidebar).join(' ').toStdString();

    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    const auto shortLimit = std::chrono::milliseconds(4000);
    limit.set(shortLimit);
    const pid_t halvornd = pid_t(fixture.daemons().halvornd()->process().pid());
    ASSERT_TRUE(ProcessStop::stop(halvornd));
    for (int i = 0; i < backgroundPool().maxThreadCount(); ++i)
        runInBackground([] { HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")); });
    for (int i = 0; i < 3; ++i)
        state.loadData();
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    state.loadData();
    const bool dashed = QTest::qWaitFor([&] { return paintedBadges(sidebar) == notKnown; }, int(shortLimit.count()) * 5);
    const qint64 tookMs = sinceRefresh.elapsed();
    ::kill(halvornd, SIGCONT);
    limit.restore();
    EXPECT_TRUE(dashed) << paintedBadges(sidebar).join(' ').toStdString();
    EXPECT_LT(tookMs, shortLimit.count() * 3 / 2) << "the badges became not known " << tookMs << " ms after the refresh";
    // Every request of the stall has its answer before the test ends.
    EXPECT_TRUE(RequestPools::waitForDone(kLoadTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return paintedBadges(sidebar) == known; }, kLoadTimeoutMs))
        << paintedBadges(sidebar).join(' ').toStdString();
}

// halvorn-bridge stopped (SIGSTOP, as a debugger or a stalled calendar mount
// leaves it): a Home load waits for it one time limit, not one per request.
// Its events go unanswered and it is asked nothing more (not the
// calendars); the page shows today's work and says the events are not
// known.
TEST_F(HomeEndToEnd, AStoppedBridgeCostsALoadOneTimeLimit)
{
    AppState state;
    HomeContentView page(&state, [](NavigationItem) {});
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.viewModel()->loadsPublished() >= 1; }, kLoadTimeoutMs));
    ASSERT_FALSE(page.viewModel()->snapshot().calendarFailed);

    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Bridge, std::chrono::milliseconds(2000)};
    const pid_t bridge = pid_t(fixture.daemons().bridge()->process().pid());
    ASSERT_TRUE(ProcessStop::stop(bridge));
    const quint64 before = page.viewModel()->loadsPublished();
    QElapsedTimer waited;
    waited.start();
    int failures = 0;
    {
        BridgeFailures lines;
        page.viewModel()->reload();
        const bool published =
            QTest::qWaitFor([&] { return page.viewModel()->loadsPublished() > before; }, 3 * kLoadTimeoutMs);
        failures = lines.count();
        ::kill(bridge, SIGCONT);
        limit.restore();
        ASSERT_TRUE(published);
    }
    std::printf("[ home ] published %lld ms after the reload, the bridge's limit being 2000 ms\n", waited.elapsed());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(rowTexts(&page, HomeRow::Kind::Task).mid(0, 2), (QStringList{"Write the landing copy", "Renew passport"}));
    EXPECT_TRUE(rowTexts(&page, HomeRow::Kind::Empty).contains(L::text(QStringLiteral("home.eventsNotKnown"))))
        << rowTexts(&page, HomeRow::Kind::Empty).join(" | ").toStdString();
}
