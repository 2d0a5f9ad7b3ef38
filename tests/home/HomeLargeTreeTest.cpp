// The home page over a large tree served by the real halvornd: thousands of
// active projects, each with its tasks. The page's rows are the ones the
// filtered lists give (the work section's tasks, each active project with its
// filtered tasks and their count), for every filter and fold, also when the
// page changes while a load is under way; and while a load replaces the rows
// the GUI thread does not work in one go for half as long as making those
// rows once takes, so the window keeps answering.
#include "HomeFixture.h"

#include "data/GTDCache.h"
#include "home/HomeContentView.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/GuiThreadStretch.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDate>
#include <QJsonDocument>
#include <QLocale>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int fileCount = 40;
constexpr int projectsPerFile = 100;
constexpr int tasksPerProject = 7;

QByteArray orgDay(int offset)
{
    const QDate day = QDate::currentDate().addDays(offset);
    return (day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"))).toLatin1();
}

// Projects with open, closed, dated and undated tasks, some in focus, so
// each filter keeps a different part; every seventh project has no NEXT task
// and is stuck.
QByteArray orgFile(int file)
{
    static const char *const states[] = {"NEXT", "TODO", "WAITING", "DONE", "TODO", "NEXT", "SOMEDAY"};
    QByteArray text;
    for (int p = 0; p < projectsPerFile; ++p) {
        const QByteArray project = QByteArray::number(file) + "-" + QByteArray::number(p);
        text += "* PROJECT Project " + project + "\n  :PROPERTIES:\n  :ID: p-" + project + "\n  :END:\n";
        for (int t = 0; t < tasksPerProject; ++t) {
            const int n = file * 7919 + p * 31 + t;
            const char *state = (p % 7 == 3 && QByteArray(states[t]) == "NEXT") ? "TODO" : states[t];
            text += QByteArray("** ") + state + " Task " + project + "-" + QByteArray::number(t) + "\n";
            if (n % 3 == 0)
                text += "   DEADLINE: <" + orgDay(n % 45 - 5) + ">\n";
            else if (n % 3 == 1)
                text += "   SCHEDULED: <" + orgDay(n % 40 - 3) + ">\n";
            text += "   :PROPERTIES:\n   :ID: t-" + project + "-" + QByteArray::number(t) + "\n";
            if (n % 5 == 0)
                text += "   :FOCUS: t\n";
            text += "   :END:\n";
        }
    }
    return text;
}

// A row as the page shows it: its kind, title or text, and count.
QStringList shown(const QList<HomeRow> &rows)
{
    QStringList out;
    for (const HomeRow &row : rows) {
        const QString title = row.task ? row.task->title : row.project ? row.project->title : row.text;
        out.append(QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(int(row.kind))
                       .arg(int(row.section))
                       .arg(title)
                       .arg(row.taskCount)
                       .arg(row.expanded));
    }
    return out;
}

// The work and active project sections as the filtered lists of the view
// model give them: the first ten tasks and their count, then each project
// with its count and, when open, its first five tasks.
QStringList fromFilteredLists(const HomeViewModel &model)
{
    QStringList out;
    const QList<TaskItem> work = model.filteredTodayTasks();
    out.append(QStringLiteral("work %1").arg(work.size()));
    if (!model.isCollapsed(HomeSection::TodayWork)) {
        for (qsizetype i = 0; i < work.size() && i < HomeRowsModel::maxWorkTasks; ++i)
            out.append(work.at(i).title);
    }
    const QList<ActiveProject> active = model.filteredActiveProjects();
    out.append(QStringLiteral("active %1").arg(active.size()));
    if (model.isCollapsed(HomeSection::ActiveProjects))
        return out;
    for (const ActiveProject &entry : active) {
        out.append(QStringLiteral("%1 %2").arg(entry.project.title).arg(entry.tasks.size()));
        if (!model.isProjectExpanded(entry.project.id))
            continue;
        for (qsizetype i = 0; i < entry.tasks.size() && i < HomeRowsModel::maxProjectTasks; ++i)
            out.append(entry.tasks.at(i).title);
    }
    return out;
}

// The same read from the page's rows.
QStringList fromRows(const QList<HomeRow> &rows)
{
    QStringList out;
    for (const HomeRow &row : rows) {
        if (row.kind == HomeRow::Kind::SectionHeader && row.section == HomeSection::TodayWork)
            out.append(QStringLiteral("work %1").arg(row.taskCount));
        else if (row.kind == HomeRow::Kind::SectionHeader && row.section == HomeSection::ActiveProjects)
            out.append(QStringLiteral("active %1").arg(row.taskCount));
        else if (row.kind == HomeRow::Kind::ProjectHeader)
            out.append(QStringLiteral("%1 %2").arg(row.project->title).arg(row.taskCount));
        else if (row.kind == HomeRow::Kind::Task)
            out.append(row.task->title);
    }
    return out;
}

class HomeLargeTree : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    HomeContentView *page = nullptr;
    std::unique_ptr<ThemeAwareView> window;

    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        for (int f = 0; f < fileCount; ++f)
            ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/file%1.org").arg(f), orgFile(f)));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Sort the mail\n"));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        page = new HomeContentView(nullptr, {});
        window = std::make_unique<ThemeAwareView>(page);
        window->resize(1200, 860);
    }

    void TearDown() override
    {
        window.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    HomeViewModel &model() const { return *page->viewModel(); }
    const QList<HomeRow> &rows() const { return page->rowsModel()->rows(); }
};

} // namespace

TEST_F(HomeLargeTree, TheWindowKeepsAnsweringWhileALoadReplacesTheRows)
{
    // No time window on either list: every active project with its tasks.
    TaskFilterSettings all = TaskFilterSettings::homeDefault();
    all.showTodayOnly = false;
    const QString allJson = QString::fromUtf8(QJsonDocument(all.toJson()).toJson(QJsonDocument::Compact));
    Defaults::standard().setValue(QStringLiteral("home.taskFilter"), allJson);
    Defaults::standard().setValue(QStringLiteral("home.projectFilter"), allJson);
    window->show();
    // The page at rest: its first rows laid out and painted, so what is
    // watched below is the reload alone.
    const auto lastRowLaidOut = [&] {
        const int last = page->rowsModel()->rowCount() - 1;
        return page->listView()->visualRect(page->rowsModel()->index(last)).isValid();
    };
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() >= 1 && lastRowLaidOut(); }));
    QApplication::processEvents();
    ASSERT_GT(model().snapshot().activeProjects.size(), 1000);
    // Loads as after a change on disk: each one's rows replace the page's,
    // laid out and painted, while the stretches of the GUI thread are
    // watched; after each, the rows are made once on this thread. Counted in
    // processor time, which a machine busy with other work inflates now and
    // then (a page fault that reclaims memory is counted to the thread that
    // took it), so the least of five tries is held to the least of five
    // makings: a page that makes the rows on the GUI thread does that work
    // in one go on every try, however quiet the machine.
    constexpr int tries = 5;
    std::vector<double> stretches;
    std::vector<double> makings;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const quint64 published = model().loadsPublished();
        GuiThreadStretch stretch;
        model().reload();
        ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() > published && lastRowLaidOut(); }));
        QApplication::processEvents();
        stretches.push_back(stretch.longestMs());
        const qint64 start = GuiThreadStretch::threadCpuNs();
        const QList<HomeRow> once = HomeRowsModel::build(model());
        makings.push_back(double(GuiThreadStretch::threadCpuNs() - start) / 1e6);
        std::printf("try %d: %lld rows; longest stretch of the GUI thread while a load replaced them %.1f ms; the rows "
                    "made once %.1f ms\n",
                    attempt + 1, static_cast<long long>(once.size()), stretches.back(), makings.back());
        EXPECT_EQ(shown(rows()), shown(once));
    }
    const double longest = *std::min_element(stretches.begin(), stretches.end());
    const double buildMs = *std::min_element(makings.begin(), makings.end());
    EXPECT_LT(longest, buildMs / 2) << "the least stretch of " << tries << " tries against the least making";
}

// Events that come after the page loaded (halvorn-bridge up only after the
// first load, as at Tarsel's start, and its answer to the page's next ask)
// replace the calendar section's rows alone: the thousands of rows after it
// are not made again, and the rows are those a whole making gives.
TEST_F(HomeLargeTree, EventsThatComeLaterReplaceTheCalendarRowsAlone)
{
    // No time window on either list: every active project with its tasks.
    TaskFilterSettings all = TaskFilterSettings::homeDefault();
    all.showTodayOnly = false;
    const QString allJson = QString::fromUtf8(QJsonDocument(all.toJson()).toJson(QJsonDocument::Compact));
    Defaults::standard().setValue(QStringLiteral("home.taskFilter"), allJson);
    Defaults::standard().setValue(QStringLiteral("home.projectFilter"), allJson);
    const QDateTime meeting(QDate::currentDate(), QTime(16, 0));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/calendars/work/review.ics"),
                               HomeFixture::icsEvent(QStringLiteral("review"), QStringLiteral("Design review"), meeting,
                                                     meeting.addSecs(3600))));
    window->show();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() >= 1; }));
    ASSERT_TRUE(model().snapshot().calendarFailed) << "no bridge runs yet";
    ASSERT_GT(page->rowsModel()->rowCount(), 1000);
    const auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();

    int resets = 0;
    QList<int> changedUpTo; // the last row of each insertion or removal
    HomeRowsModel *rowsModel = page->rowsModel();
    QObject::connect(rowsModel, &QAbstractItemModel::modelAboutToBeReset, page, [&] { ++resets; });
    QObject::connect(rowsModel, &QAbstractItemModel::rowsInserted, page,
                     [&](const QModelIndex &, int, int last) { changedUpTo.append(last); });
    QObject::connect(rowsModel, &QAbstractItemModel::rowsRemoved, page,
                     [&](const QModelIndex &, int, int last) { changedUpTo.append(last); });
    GuiThreadStretch stretch; // printed for the note, not held to a bound
    model().reloadCalendarEvents(); // what the page's retry asks
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return !model().snapshot().calendarFailed; }));
    QApplication::processEvents();
    std::printf("%d rows; longest stretch of the GUI thread while the events came in %.1f ms\n",
                page->rowsModel()->rowCount(), stretch.longestMs());

    EXPECT_EQ(resets, 0) << "every row was made again";
    const auto work = std::find_if(rows().cbegin(), rows().cend(), [](const HomeRow &row) {
        return row.kind == HomeRow::Kind::SectionHeader && row.section == HomeSection::TodayWork;
    });
    ASSERT_NE(work, rows().cend());
    for (const int last : std::as_const(changedUpTo))
        EXPECT_LT(last, int(work - rows().cbegin())) << "rows after the calendar changed";
    EXPECT_TRUE(std::any_of(rows().cbegin(), work, [](const HomeRow &row) {
        return row.kind == HomeRow::Kind::Event && row.event && row.event->title == QStringLiteral("Design review");
    }));
    EXPECT_EQ(shown(rows()), shown(HomeRowsModel::build(model())));
}

TEST_F(HomeLargeTree, RowsFollowTheFilteredListsAndAChangeDuringALoad)
{
    window->show();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() >= 1; }));
    ASSERT_GT(model().filteredActiveProjects().size(), 1000);
    EXPECT_EQ(fromRows(rows()), fromFilteredLists(model()));
    EXPECT_EQ(shown(rows()), shown(HomeRowsModel::build(model())));

    TaskFilterSettings all = TaskFilterSettings::homeDefault();
    all.showTodayOnly = false;
    TaskFilterSettings week = all;
    week.showNextWeekOnly = true;
    TaskFilterSettings focusOverdue = all;
    focusOverdue.showFocusOnly = true;
    focusOverdue.showOverdueOnly = true;
    struct Step
    {
        const char *what;
        std::function<void(HomeViewModel &)> change;
    };
    const Step steps[] = {
        {"no time window", [&](HomeViewModel &m) { m.setProjectFilter(all); m.setTaskFilter(all); }},
        {"this week", [&](HomeViewModel &m) { m.setProjectFilter(week); m.setTaskFilter(week); }},
        {"overdue in focus", [&](HomeViewModel &m) { m.setProjectFilter(focusOverdue); m.setTaskFilter(focusOverdue); }},
        {"one project folded", [&](HomeViewModel &m) { m.setProjectExpanded(QStringLiteral("p-0-1"), false); }},
        {"all projects folded", [&](HomeViewModel &m) { m.toggleAllProjects(); }},
        {"all open again", [&](HomeViewModel &m) { m.toggleAllProjects(); }},
        {"work section folded", [&](HomeViewModel &m) { m.toggleCollapsed(HomeSection::TodayWork); }},
        {"projects section folded", [&](HomeViewModel &m) { m.toggleCollapsed(HomeSection::ActiveProjects); }},
    };
    for (const Step &step : steps) {
        // Once with the page at rest, once while a load is under way: the
        // load's rows were built before the change and must not be shown.
        for (bool duringLoad : {false, true}) {
            const quint64 published = model().loadsPublished();
            if (duringLoad)
                model().reload();
            step.change(model());
            if (duringLoad) {
                ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() > published; }));
            }
            EXPECT_EQ(fromRows(rows()), fromFilteredLists(model())) << step.what << (duringLoad ? " during a load" : "");
            EXPECT_EQ(shown(rows()), shown(HomeRowsModel::build(model())))
                << step.what << (duringLoad ? " during a load" : "");
        }
    }
}

// Rows that cannot fit bring the list's scroll bar with them: the list lays
// them out once, at the width they show at, instead of laying them all out
// again, narrower, when it finds it needs the bar.
TEST_F(HomeLargeTree, TheRowsAreLaidOutOnceAtTheWidthTheyShowAt)
{
    // The viewport's width each time the page's rows change, before the
    // list lays them out (the page makes its rows first: it is connected
    // first).
    QList<QPair<int, int>> widthsAtChange;
    QObject::connect(&model(), &HomeViewModel::changed, page, [&] {
        widthsAtChange.append({page->rowsModel()->rowCount(), page->listView()->viewport()->width()});
    });
    window->show();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] {
        const int last = page->rowsModel()->rowCount() - 1;
        return model().loadsPublished() >= 1 && last > 1000
            && page->listView()->visualRect(page->rowsModel()->index(last)).isValid();
    }));
    QApplication::processEvents();
    ASSERT_FALSE(widthsAtChange.isEmpty());
    QListView *list = page->listView();
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    const int width = list->viewport()->width();
    EXPECT_EQ(widthsAtChange.last().first, page->rowsModel()->rowCount());
    EXPECT_EQ(widthsAtChange.last().second, width);
    for (const int row : {0, page->rowsModel()->rowCount() - 1})
        EXPECT_EQ(list->visualRect(page->rowsModel()->index(row)).width(), width) << row;
}

// A list scrolled far down keeps its place when a load replaces its rows,
// although the rows are otherwise laid out over several turns.
TEST_F(HomeLargeTree, AScrolledListKeepsItsPlaceWhenALoadReplacesTheRows)
{
    window->show();
    const auto laidOut = [&] {
        const int last = page->rowsModel()->rowCount() - 1;
        return last > 1000 && page->listView()->visualRect(page->rowsModel()->index(last)).isValid();
    };
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() >= 1 && laidOut(); }));
    QScrollBar *bar = page->listView()->verticalScrollBar();
    bar->setValue(bar->maximum() * 3 / 5);
    const int scrolled = bar->value();
    const QModelIndex top = page->listView()->indexAt(QPoint(10, 10));
    ASSERT_TRUE(top.isValid());
    const QString topRow = shown({page->rowsModel()->row(top.row())}).first();

    const quint64 published = model().loadsPublished();
    model().reload();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return model().loadsPublished() > published; }));
    EXPECT_EQ(bar->value(), scrolled);
    const QModelIndex after = page->listView()->indexAt(QPoint(10, 10));
    ASSERT_TRUE(after.isValid());
    EXPECT_EQ(shown({page->rowsModel()->row(after.row())}).first(), topRow);
}
