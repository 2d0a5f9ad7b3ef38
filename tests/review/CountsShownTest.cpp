/*
 * Checks that pages show no figure before it is known, show the right one afterwards, and report a
 * failed load instead of a 0 or an empty page. The real views run against a fake daemon that gives
 * canned replies by command and can hold them back, which freezes a page in its loading state for
 * inspection. A test sets its replies, and any hold, before it shows the view, since showing it
 * starts the requests. It then waits on the view's load counter and reads labels, model roles or
 * painted text. The cache and the defaults are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include "base/L.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "home/AppState.h"
#include "platform/Defaults.h"
#include "review/ArchiveContentView.h"
#include "review/FocusView.h"
#include "review/FocusViewModel.h"
#include "review/ListsSidebarModel.h"
#include "review/ListsView.h"
#include "review/ListsViewModel.h"
#include "support/FakeDaemon.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"
#include "support/TextInkRecorder.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace CountsShownTest {

// Counts that differ from each other and from 0, so a figure shown in the
// wrong place or too early is seen. The metrics' own "total" (99) is not the
// page's Total: that is the tasks' figure (7).
const char kMetrics[] = R"({"success":true,"data":{"next":4,"waiting":2,"someday":5,"overdue":1,"total":99,"done":3}})";
// Three rows are open projects and one of them has no next action, giving 3 projects and 1 stuck.
// The DONE row has no tasks either but must not raise either figure.
const char kProjects[] = R"({"success":true,"data":[{"state":"PROJECT","tasks":{"next":1}},
    {"state":"PROJECT","tasks":{"next":2}},{"state":"PROJECT","tasks":{"next":0}},{"state":"DONE"}]})";
// The agenda figure is the sum of both lists, 2 + 4 = 6.
const char kAgenda[] = R"({"success":true,"data":{"scheduled_today":[{},{}],"due_today":[{},{},{},{}]}})";
// Eight rows for an expected figure of 7, so a plain count of the rows would fail.
const char kTasks[] = R"({"success":true,"data":[{"state":"NEXT"},{"state":"NEXT"},{"state":"TODO"},{"state":"WAITING"},
    {"state":"SOMEDAY"},{"state":"DONE"},{"state":"TODO"},{"state":"PROJECT"}]})";
const char kRefused[] = R"({"success":false,"error":"index is being rebuilt"})";

// overdue and stuckProjects are both 1, but they come from different commands, so the test that
// refuses one command at a time tells them apart.
const std::map<GTDListType, qint64> kExpected = {
    {GTDListType::nextActions, 4}, {GTDListType::waitingFor, 2},    {GTDListType::somedayMaybe, 5},
    {GTDListType::overdue, 1},     {GTDListType::projects, 3},      {GTDListType::stuckProjects, 1},
    {GTDListType::agenda, 6},      {GTDListType::allTasks, 7},
};

// The lists page over a stand-in halvornd whose answers a test can hold back.
class ListsCountsShown : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: home exists before socketPath() is
    // evaluated, and the daemon is there before AppState is built and until after it is gone.
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    AppState state;

    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        serveCounts();
    }
    void serveCounts()
    {
        // Each reply goes out as one line closed by a newline. The constants written over several
        // lines therefore have their inner line breaks turned into spaces first; in JSON both are
        // plain whitespace between values.
        halvornd.setReply("gtd", "metrics", QByteArray(kMetrics) + '\n');
        halvornd.setReply("gtd", "projects", QByteArray(kProjects).replace('\n', ' ') + '\n');
        halvornd.setReply("gtd", "agenda", QByteArray(kAgenda) + '\n');
        halvornd.setReply("gtd", "tasks", QByteArray(kTasks).replace('\n', ' ') + '\n');
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, possibly while replies are still held, so
        // the hold is lifted here and not just in the tests.
        halvornd.holdReplies(false);
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    // Finds the label by object name. findChild() returns null when nothing matches, so the names
    // used here have to stay in step with those the page sets.
    static QString label(const ListsView &view, const char *name) { return view.findChild<QLabel *>(name)->text(); }

    // Every text the page paints now, the sidebar's badges included.
    static QStringList paintedTexts(ListsView &view)
    {
        // The badges are painted by the list and are not labels of their own, so the page is
        // rendered into a recorder that collects the drawn strings. The inner block destroys the
        // painter, which ends the painting before the texts are read.
        TextInkRecorder recorder(view.size());
        {
            QPainter painter(&recorder);
            view.render(&painter);
        }
        QStringList texts;
        for (const TextInkRecorder::Text &text : recorder.texts())
            texts.append(text.text.trimmed());
        return texts;
    }

    static QModelIndex rowOf(const ListsView &view, GTDListType type)
    {
        // Asks the model where a type sits instead of assuming a fixed row, so the tests do not
        // depend on the order of the sidebar.
        const auto *model = qobject_cast<const ListsSidebarModel *>(
            view.findChild<QListView *>(QStringLiteral("listsSidebarList"))->model());
        return model->index(model->rowOf(type));
    }
};

TEST_F(ListsCountsShown, NoCountReadsZeroWhileItLoadsThenEachShowsItsFigure)
{
    // Set before the view exists, so that even its first request is held.
    halvornd.holdReplies(true);
    ListsView view(std::nullopt, &state);
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(halvornd.waitForRequests(1)) << "the page asked for no counts";
    ASSERT_TRUE(view.viewModel()->isLoading());

    // The first reply is held: nothing is known, and nothing reads as 0.
    EXPECT_FALSE(paintedTexts(view).contains(QStringLiteral("0"))) << paintedTexts(view).join(u'|').toStdString();
    EXPECT_EQ(label(view, "listsTotal"), QString());
    EXPECT_EQ(label(view, "listsDone"), QString());
    for (const auto &[type, count] : kExpected) {
        SCOPED_TRACE(GTDLists::targetKey(type).toStdString());
        const QModelIndex row = rowOf(view, type);
        // Unknown is a state of its own, apart from both 0 and failed: the count is invalid, the
        // failure flag is off, and the accessible text is the bare title with no figure after it.
        EXPECT_FALSE(row.data(ListsSidebarModel::CountRole).isValid());
        EXPECT_FALSE(row.data(ListsSidebarModel::CountFailedRole).toBool());
        EXPECT_FALSE(row.data(ListsSidebarModel::HighlightRole).toBool());
        EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString(), GTDLists::title(type));
    }

    halvornd.holdReplies(false);
    // qWaitFor() keeps the event loop running, which the view needs to receive the released
    // replies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->finishedLoads() >= 1; }, 30000));
    EXPECT_TRUE(view.viewModel()->hasAllCounts());
    EXPECT_FALSE(view.viewModel()->isLoading());
    const QStringList painted = paintedTexts(view);
    for (const auto &[type, count] : kExpected) {
        SCOPED_TRACE(GTDLists::targetKey(type).toStdString());
        const QModelIndex row = rowOf(view, type);
        // The model's value is checked as well as the painted text, because the painted list only
        // shows that a figure appears somewhere on the page, not that it is in the right row.
        EXPECT_EQ(row.data(ListsSidebarModel::CountRole), QVariant(count));
        EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString(), GTDLists::title(type) + ", " + QString::number(count));
        EXPECT_TRUE(painted.contains(QString::number(count))) << painted.join(u'|').toStdString();
    }
    EXPECT_EQ(label(view, "listsTotal"), QStringLiteral("7")); // the All Tasks figure, not the metrics' 99
    EXPECT_EQ(label(view, "listsDone"), QStringLiteral("3"));
}

// A step whose request fails says so for the counts it would have given,
// instead of a 0; the other steps' counts show as usual.
TEST_F(ListsCountsShown, ACountThatCouldNotLoadSaysSo)
{
    struct Case
    {
        const char *cmd;
        QList<GTDListType> failed;
        bool totalFailed;
        bool doneFailed;
    };
    // Lists what each command feeds. Refusing metrics blanks four rows and Done but leaves Total
    // at 7, since Total comes from the tasks reply; refusing tasks blanks All Tasks and Total
    // while Done stays 3.
    const Case cases[] = {
        {"metrics",
         {GTDListType::nextActions, GTDListType::waitingFor, GTDListType::somedayMaybe, GTDListType::overdue},
         false,
         true},
        {"projects", {GTDListType::projects, GTDListType::stuckProjects}, false, false},
        {"agenda", {GTDListType::agenda}, false, false},
        {"tasks", {GTDListType::allTasks}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cmd);
        // Restores all four good replies, or the command refused in the previous case would still
        // fail in this one. The cache and the AppState do carry over, so the projects count that
        // loaded in the metrics case must still read as failed once its own request is refused.
        serveCounts();
        halvornd.setReply("gtd", c.cmd, QByteArray(kRefused) + '\n');
        ListsView view(std::nullopt, &state);
        view.resize(1000, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->finishedLoads() >= 1; }, 30000));
        EXPECT_FALSE(paintedTexts(view).contains(QStringLiteral("0"))) << paintedTexts(view).join(u'|').toStdString();
        for (const auto &[type, count] : kExpected) {
            SCOPED_TRACE(GTDLists::targetKey(type).toStdString());
            const QModelIndex row = rowOf(view, type);
            const bool failed = c.failed.contains(type);
            EXPECT_EQ(row.data(ListsSidebarModel::CountFailedRole).toBool(), failed);
            // A failed row gives an empty QVariant, as a loading one does; CountFailedRole is what
            // separates the two.
            EXPECT_EQ(row.data(ListsSidebarModel::CountRole), failed ? QVariant() : QVariant(count));
            EXPECT_EQ(row.data(Qt::ToolTipRole).toString().contains(L::Lists::countNotLoaded()), failed);
            EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString().contains(L::Lists::countNotLoaded()), failed);
        }
        EXPECT_EQ(label(view, "listsTotal"), c.totalFailed ? QStringLiteral("–") : QStringLiteral("7"));
        EXPECT_EQ(label(view, "listsDone"), c.doneFailed ? QStringLiteral("–") : QStringLiteral("3"));
        EXPECT_EQ(view.findChild<QLabel *>("listsTotal")->toolTip().isEmpty(), !c.totalFailed);
        // A load with a failed step still counts as finished, so finishedLoads() alone does not
        // mean that the figures are complete.
        EXPECT_FALSE(view.viewModel()->hasAllCounts());
        if (QLatin1String(c.cmd) == QLatin1String("metrics")) {
            // The folder is created first because saving an image does not create missing
            // directories.
            QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
            EXPECT_TRUE(view.grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/review-lists-counts-not-loaded.png")));
        }
    }
}

// Two focus projects (one open task of its own besides a done one) and a
// focus task: "2 projects · 2 tasks" once loaded.
const char kFocusProjects[] = R"({"success":true,"data":[
    {"task_id":"p1","title":"Launch site [1/2]","state":"PROJECT","area_id":"work","properties":{"FOCUS":"t"}},
    {"task_id":"p2","title":"Tax return","state":"PROJECT","area_id":"home","properties":{"FOCUS":"t"}},
    {"task_id":"p3","title":"Not in focus","state":"PROJECT"}]})";
// t1 counts through its project p1 without a mark of its own, t3 counts through its own mark, and
// t2 is left out as done, which makes 2.
const char kFocusTasks[] = R"({"success":true,"data":[
    {"id":"t1","project_id":"p1","state":"NEXT","title":"Write the copy"},
    {"id":"t2","project_id":"p1","state":"DONE","title":"Draft the outline"},
    {"id":"t3","state":"NEXT","title":"Renew passport","properties":{"FOCUS":"t"}}]})";

class FocusCountsShown : public ListsCountsShown
{
protected:
    // Replaces just the projects and tasks replies that SetUp() installed; the other commands keep
    // theirs.
    void serveFocus(const char *projects)
    {
        halvornd.setReply("gtd", "projects", QByteArray(projects).replace('\n', ' ') + '\n');
        halvornd.setReply("gtd", "tasks", QByteArray(kFocusTasks).replace('\n', ' ') + '\n');
    }
    static QString subtitle(const FocusView &view) { return view.findChild<QLabel *>("focusSubtitle")->text(); }
};

TEST_F(FocusCountsShown, TheSubtitleShowsNoCountsUntilTheyAreLoaded)
{
    serveFocus(kFocusProjects);
    halvornd.holdReplies(true);
    FocusView view;
    view.resize(760, 560);
    view.show();
    ASSERT_TRUE(halvornd.waitForRequests(1)) << "the page asked for nothing";
    EXPECT_EQ(subtitle(view), QString());
    // The empty state would claim that nothing is in focus, which is not known while the replies
    // are held.
    EXPECT_FALSE(view.showsEmptyState());

    halvornd.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->publishedLoads() >= 1; }, 30000));
    EXPECT_EQ(subtitle(view), L::Projects::projectCount(2) + QStringLiteral(" · ") + L::Tasks::count(2));
    EXPECT_EQ(view.errorText(), QString());
}

// A load that cannot read the projects or the tasks says so; it is not shown
// as a page with no focus items and "0 projects · 0 tasks". The next load
// that succeeds takes the notice away.
TEST_F(FocusCountsShown, AFailedLoadSaysSoInsteadOfShowingNothingInFocus)
{
    // Either request failing is enough to withhold the whole subtitle, even though the other reply
    // arrived intact.
    for (const char *failing : {"projects", "tasks"}) {
        SCOPED_TRACE(failing);
        serveFocus(kFocusProjects);
        halvornd.setReply("gtd", failing, QByteArray(kRefused) + '\n');
        FocusView view;
        view.resize(760, 560);
        view.show();
        // A failed load is published too, so the counter reaches 1 here and the repeated load
        // below is awaited as the second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->publishedLoads() >= 1; }, 30000));
        EXPECT_EQ(subtitle(view), QString());
        EXPECT_FALSE(view.showsEmptyState());
        EXPECT_EQ(view.errorText(), L::Focus::loadFailed());

        serveFocus(kFocusProjects);
        view.viewModel()->load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->publishedLoads() >= 2; }, 30000));
        EXPECT_EQ(view.errorText(), QString());
        EXPECT_EQ(subtitle(view), L::Projects::projectCount(2) + QStringLiteral(" · ") + L::Tasks::count(2));
    }
}

const char kArchive[] = R"({"success":true,"data":[{"task_id":"a1","title":"Clean the garage","state":"DONE"},
    {"task_id":"a2","title":"Old website","state":"PROJECT"}]})";

using ArchiveCountsShown = ListsCountsShown;

// The archive's footer gives no count until the archive has been read; a
// read that fails says so and is not shown as an empty archive; the next
// read that succeeds takes the notice away.
TEST_F(ArchiveCountsShown, TheFooterWaitsForTheArchiveAndAFailedReadSaysSo)
{
    // Reads the footer afresh on each call, so the same lambda serves both views used below.
    auto footer = [](const ArchiveContentView &view) { return view.findChild<QLabel *>("archiveFooter")->text(); };
    halvornd.setReply("gtd", "list_archive", QByteArray(kArchive).replace('\n', ' ') + '\n');
    halvornd.holdReplies(true);
    ArchiveContentView view;
    view.resize(760, 480);
    view.show();
    ASSERT_TRUE(halvornd.waitForRequests(1)) << "the page asked for nothing";
    EXPECT_EQ(footer(view), QString());
    halvornd.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.finishedLoads() >= 1 && !view.isLoading(); }, 30000));
    EXPECT_EQ(footer(view), L::Archive::itemCount(2));

    // The first round fails a reload of the view that already holds two items and expects the
    // count of 2 to stay beside the error. The second fails the very first read of a new view,
    // where there is no earlier count and the footer stays blank.
    for (const bool readBefore : {true, false}) {
        SCOPED_TRACE(readBefore ? "after a read" : "before any read");
        halvornd.setReply("gtd", "list_archive", QByteArray(kRefused) + '\n');
        ArchiveContentView fresh;
        ArchiveContentView &shown = readBefore ? view : fresh;
        // Taken before the load starts, because the two views begin from different counts; waiting
        // for more than this value accepts only a load finished from here on.
        const quint64 loads = shown.finishedLoads();
        if (readBefore)
            shown.loadArchive();
        else
            shown.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.finishedLoads() > loads && !shown.isLoading(); }, 30000));
        EXPECT_EQ(shown.errorText(), L::Archive::loadFailed());
        EXPECT_FALSE(shown.findChild<QWidget *>("archiveEmpty")->isVisible());
        EXPECT_EQ(footer(shown), readBefore ? L::Archive::itemCount(2) : QString());
    }

    halvornd.setReply("gtd", "list_archive", QByteArray(kArchive).replace('\n', ' ') + '\n');
    view.loadArchive();
    // This view has already finished its first read and the refused one, so the third is the one
    // to wait for. The refused read of the second round counted on the other view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.finishedLoads() >= 3 && !view.isLoading(); }, 30000));
    EXPECT_EQ(view.errorText(), QString());
    EXPECT_EQ(footer(view), L::Archive::itemCount(2));
}

} // namespace CountsShownTest
