#include "data/GTDCache.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "kit/ActionMenuController.h"
#include "kit/GTDClipboard.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/RequestIds.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using K = KeybindingAction::Kind;

QJsonObject row(const QString &id, const QString &title, const QString &state, const QString &projectId = {},
                const QString &project = {}, bool focus = false)
{
    QJsonObject o{{"task_id", id}, {"title", title}, {"state", state}, {"file", "/gtd/Work.org"}};
    if (!projectId.isEmpty()) {
        o.insert("project_id", projectId);
        o.insert("project", project);
    }
    if (focus)
        o.insert("properties", QJsonObject{{"FOCUS", "t"}});
    return o;
}

// Five tasks in halvornd's order; the state sort shows them as
// n1, n2, t1, t2, w1.
QJsonArray fixtureRows()
{
    return QJsonArray{row("t1", "Pick a host", "TODO", "p1", "Launch"),
                      row("n1", "Write copy", "NEXT", "p1", "Launch", true),
                      row("w1", "Hear from Anna", "WAITING"),
                      row("n2", "Renew passport", "NEXT"),
                      row("t2", "Book train", "TODO")};
}

QByteArray reply(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact) + '\n';
}

template <typename Tasks>
QStringList idsOf(const Tasks &tasks)
{
    QStringList out;
    for (const TaskItem &t : tasks)
        out.append(t.taskId);
    return out;
}

// A controller over the fixture rows, served by a stand-in daemon that
// records the writes.
class TasksControllerTest : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    TasksViewModel viewModel;
    TasksController controller{&viewModel};
    int confirmations = 0;
    bool confirmAnswer = true;

    void SetUp() override
    {
        GTDCache::shared().clear();
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setReply("gtd", "tasks", reply(fixtureRows()));
        daemon.setReply("gtd", "projects", reply(QJsonArray{QJsonObject{{"task_id", "p1"}, {"title", "Launch [0/2]"}},
                                                            QJsonObject{{"task_id", "p2"}, {"title", "Garden"}}}));
        daemon.setReply("config", "areas", reply(QJsonArray{}));
        for (const char *cmd : {"update", "complete", "cancel", "delete", "archive_task", "create", "refile_task"})
            daemon.setReply("gtd", cmd, reply(QJsonObject{{"task_id", "x"}}));
        controller.confirmDelete = [this](const QList<TaskItem> &) {
            ++confirmations;
            return confirmAnswer;
        };
        viewModel.loadData();
        ASSERT_TRUE(QTest::qWaitFor([this] { return viewModel.tasks().size() == 5 && !viewModel.isLoading(); }, 10000));
        daemon.clearRequests();
    }

    void TearDown() override { GTDCache::shared().clear(); }

    // The write requests received so far, as compact JSON lines.
    QStringList writes() const
    {
        QStringList out;
        for (const QJsonObject &request : daemon.requestObjects()) {
            const QString cmd = request.value("cmd").toString();
            if (cmd == QLatin1String("tasks") || cmd == QLatin1String("projects") || cmd == QLatin1String("areas"))
                continue;
            out.append(QString::fromUtf8(QJsonDocument(withoutRequestId(request)).toJson(QJsonDocument::Compact)));
        }
        return out;
    }

    bool waitForWrites(int count)
    {
        return QTest::qWaitFor([&] { return writes().size() >= count && viewModel.pendingWrites() == 0; }, 10000);
    }

    void act(K kind, qint64 count = 0) { controller.handleKeybindingAction(KeybindingAction{kind, count, false}); }

    // Serves other task rows and reloads them.
    bool serve(const QJsonArray &rows)
    {
        daemon.setReply("gtd", "tasks", reply(rows));
        GTDCache::shared().clear();
        viewModel.loadData();
        const bool loaded = QTest::qWaitFor(
            [&] { return viewModel.tasks().size() == rows.size() && !viewModel.isLoading(); }, 10000);
        daemon.clearRequests();
        return loaded;
    }
};

QJsonObject inFile(QJsonObject task, const QString &file)
{
    task.insert("file", file);
    return task;
}

// Eight tasks in four groups: the projects Garden (c, d) and Launch (a, b),
// then the files Home (f, g) and Work (e, h).
QJsonArray groupedRows()
{
    return QJsonArray{row("a", "Write copy", "NEXT", "p1", "Launch"),
                      row("b", "Pick a host", "TODO", "p1", "Launch"),
                      row("c", "Mow the lawn", "NEXT", "p2", "Garden"),
                      row("d", "Buy seeds", "WAITING", "p2", "Garden"),
                      row("e", "Renew passport", "NEXT"),
                      inFile(row("f", "Book train", "TODO"), "/gtd/Home.org"),
                      inFile(row("g", "Hear from Anna", "SOMEDAY"), "/gtd/Home.org"),
                      row("h", "Old invoices", "DONE")};
}

} // namespace

// The cursor walks the rows as the list shows them (the group Launch with
// n1 and t1, then the file group Work with n2, t2 and w1), not the flat
// sorted order, and never wraps; a cursor on a hidden task counts as none.
TEST_F(TasksControllerTest, MovesWalkTheRowsOnScreenWithoutWrapping)
{
    ASSERT_EQ(idsOf(controller.filteredAndSortedTasks()), (QStringList{"n1", "n2", "t1", "t2", "w1"}));
    ASSERT_EQ(idsOf(controller.displayedTasks()), (QStringList{"n1", "t1", "n2", "t2", "w1"}));
    const struct {
        std::optional<QString> from;
        K kind;
        qint64 count;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, K::moveDown, 1, QStringLiteral("n1")},
        {std::nullopt, K::moveUp, 1, QStringLiteral("w1")},
        {QStringLiteral("t2"), K::moveDown, 5, QStringLiteral("w1")},
        {QStringLiteral("t1"), K::moveUp, 5, QStringLiteral("n1")},
        {QStringLiteral("t1"), K::moveDown, 1, QStringLiteral("n2")},
        {QStringLiteral("n2"), K::moveUp, 1, QStringLiteral("t1")},
        {QStringLiteral("t1"), K::moveToTop, 0, QStringLiteral("n1")},
        {QStringLiteral("t1"), K::moveToBottom, 0, QStringLiteral("w1")},
        {QStringLiteral("gone"), K::moveDown, 2, QStringLiteral("n1")},
    };
    for (const auto &c : cases) {
        controller.setSelectedTaskId(c.from);
        act(c.kind, c.count);
        EXPECT_EQ(controller.selectedTaskId(), c.expected) << c.from.value_or("none").toStdString();
    }
    // An empty list clears the cursor for top and bottom.
    controller.setSearchText(QStringLiteral("no task has this"));
    act(K::moveToTop);
    EXPECT_FALSE(controller.selectedTaskId().has_value());
    controller.setSelectedTaskId(QStringLiteral("n1"));
    act(K::moveToBottom);
    EXPECT_FALSE(controller.selectedTaskId().has_value());
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(TasksControllerTest, ExtendingAddsTheRangeAndEscapeKeepsTheCursor)
{
    controller.setSelectedTaskId(QStringLiteral("n2"));
    controller.extendSelection(-2);
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"n1", "t1", "n2"}));
    controller.extendSelection(9);
    EXPECT_EQ(controller.selectedTaskIds().size(), 5);
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("n2"));
    act(K::clearSelection);
    EXPECT_TRUE(controller.selectedTaskIds().isEmpty());
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("n2"));
}

TEST_F(TasksControllerTest, DeleteWithACountAsksThenDeletesForGoodAndMovesTheCursor)
{
    controller.setSelectedTaskId(QStringLiteral("n2"));
    confirmAnswer = false;
    act(K::delete_, 3);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("n2"));
    ASSERT_TRUE(daemon.barrier());
    EXPECT_TRUE(writes().isEmpty());

    confirmAnswer = true;
    act(K::delete_, 2);
    // The cursor moves to the task after the deleted range at once.
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("w1"));
    ASSERT_TRUE(waitForWrites(2));
    QStringList sent = writes();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"n2"}})",
                                 R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"t2"}})"}));

    // The last task: the cursor goes to the one before.
    daemon.clearRequests();
    controller.setSelectedTaskId(QStringLiteral("w1"));
    act(K::delete_, 3);
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("t2"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(writes(), QStringList{R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"w1"}})"});
}

TEST_F(TasksControllerTest, SelectAllThenAFilterChangeActsOnlyOnVisibleTasks)
{
    controller.selectAll();
    EXPECT_EQ(controller.selectedTaskIds().size(), 5);
    controller.setStateFilter(QStringLiteral("NEXT"));
    // The filter change drops the hidden tasks from the selection.
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"n1", "n2"}));
    EXPECT_EQ(idsOf(controller.selectedTasks()), (QStringList{"n1", "n2"}));

    controller.deleteCurrent();
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(controller.selectedTaskIds().isEmpty());
    EXPECT_FALSE(controller.selectedTaskId().has_value());
    ASSERT_TRUE(waitForWrites(2));
    QStringList sent = writes();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"n1"}})",
                                 R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"n2"}})"}));
}

// The selection follows its tasks through lists loaded again: in another
// order, with a record changed, with a task gone and one in its old place.
TEST_F(TasksControllerTest, TheSelectionFollowsItsTasksThroughListsLoadedAgain)
{
    controller.setSelectedTaskIds({"n1", "w1", "t2"});
    ASSERT_EQ(idsOf(controller.selectedTasks()), (QStringList{"n1", "w1", "t2"}));

    // Reversed, w1 renamed, n1 gone and n2 where n1 was.
    QJsonObject renamed = row("w1", "Hear from Anna again", "WAITING");
    ASSERT_TRUE(serve(QJsonArray{row("t2", "Book train", "TODO"), row("n2", "Renew passport", "NEXT"), renamed,
                                 row("t1", "Pick a host", "TODO", "p1", "Launch")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isWorkingOutLists(); }, 10000));
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"w1", "t2"}));
    const QList<TaskItem> selected = controller.selectedTasks();
    EXPECT_EQ(idsOf(selected), (QStringList{"t2", "w1"}));
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(1).title, QStringLiteral("Hear from Anna again"));

    // Back in the first order: each is found again where it now is.
    ASSERT_TRUE(serve(fixtureRows()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isWorkingOutLists(); }, 10000));
    EXPECT_EQ(idsOf(controller.selectedTasks()), (QStringList{"w1", "t2"}));
    controller.setStateFilter(QStringLiteral("TODO"));
    EXPECT_EQ(idsOf(controller.selectedTasks()), (QStringList{"t2"}));
}

TEST_F(TasksControllerTest, YankCopiesTitlesInHalvorndsOrderAndPasteCreatesOneTaskPerLine)
{
    // The multi-selection in loaded order (t1 before n2), whatever the sort.
    controller.setSelectedTaskIds({QStringLiteral("n2"), QStringLiteral("t1")});
    act(K::yank, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Pick a host\nRenew passport"));
    const auto &reg = GTDClipboard::shared().defaultRegister;
    ASSERT_EQ(reg.size(), 2);
    EXPECT_EQ(reg.at(0).id, QStringLiteral("t1"));
    EXPECT_EQ(reg.at(0).data.value("state").toString(), QStringLiteral("TODO"));
    EXPECT_EQ(GTDClipboard::shared().lastOperation, VimOperator::yank);

    // With the cursor and a count: from the cursor on, clamped at the end.
    controller.clearSelection();
    controller.setSelectedTaskId(QStringLiteral("t2"));
    act(K::yank, 4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Book train\nHear from Anna"));

    EXPECT_EQ(TasksController::pasteLines(QStringLiteral("One\n\nThree\r\n  ")),
              (QStringList{"One", "Three", "  "}));
    QGuiApplication::clipboard()->setText(QStringLiteral("Buy milk\n\nCall Anna"));
    act(K::paste);
    ASSERT_TRUE(waitForWrites(2));
    EXPECT_EQ(writes(), (QStringList{R"({"cmd":"create","module":"gtd","params":{"state":"TODO","title":"Buy milk"}})",
                                     R"({"cmd":"create","module":"gtd","params":{"state":"TODO","title":"Call Anna"}})"}));
}

TEST_F(TasksControllerTest, CompleteArchiveAndFocusFollowTheSelectionRules)
{
    // Focus acts on the cursor's task only, as a property.
    controller.setSelectedTaskIds({QStringLiteral("t1"), QStringLiteral("t2")});
    controller.setSelectedTaskId(QStringLiteral("n1"));
    act(K::toggleFocus);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(writes(), QStringList{R"({"cmd":"update","module":"gtd","params":{"props":{"FOCUS":""},"task_id":"n1"}})"});

    daemon.clearRequests();
    act(K::archive);
    EXPECT_TRUE(controller.selectedTaskIds().isEmpty());
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("n1"));
    ASSERT_TRUE(waitForWrites(2));
    QStringList sent = writes();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{R"({"cmd":"archive_task","module":"gtd","params":{"task_id":"t1"}})",
                                 R"({"cmd":"archive_task","module":"gtd","params":{"task_id":"t2"}})"}));

    // Completing a DONE task sets it back to TODO.
    TaskItem done = viewModel.tasks().at(0);
    done.state = QStringLiteral("DONE");
    daemon.clearRequests();
    viewModel.completeTask(done);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(writes(), QStringList{R"({"cmd":"update","module":"gtd","params":{"state":"TODO","task_id":"t1"}})"});
}

// A load that read halvornd's rows before a focus flip was written, and
// whose list comes after the flip succeeded, never shows the flip undone:
// every list the screen is given after the flip holds it.
TEST_F(TasksControllerTest, AFocusFlipIsNeverShownUndoneByALoadThatReadBeforeIt)
{
    const auto focusOfN1 = [&] {
        for (const TaskItem &task : viewModel.tasks())
            if (task.taskId == QLatin1String("n1"))
                return task.isFocus;
        return true;
    };
    ASSERT_TRUE(focusOfN1());
    const TaskItem n1 = viewModel.tasks().at(1);
    // What each list published after the flip succeeded shows.
    bool written = false;
    QList<bool> shown;
    QObject::connect(&viewModel, &TasksViewModel::writeFinished, &viewModel, [&](bool ok) { written = ok; });
    QObject::connect(&viewModel, &TasksViewModel::dataChanged, &viewModel, [&] {
        if (written)
            shown.append(focusOfN1());
    });

    // The load's rows are those before the write; they come once the write
    // has succeeded.
    daemon.holdRepliesTo("gtd", "tasks", true);
    viewModel.loadData();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonObject &request : daemon.requestObjects())
            if (request.value("cmd") == QLatin1String("tasks"))
                return true;
        return false;
    }, 20000));
    QJsonArray after = fixtureRows();
    after[1] = row("n1", "Write copy", "NEXT", "p1", "Launch", false);
    daemon.setReply("gtd", "tasks", reply(after));

    viewModel.toggleFocus(n1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 20000));
    daemon.holdRepliesTo("gtd", "tasks", false);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return viewModel.pendingWrites() == 0 && !viewModel.isApplyingFocus() && !viewModel.reloadScheduled()
            && !viewModel.isLoading();
    }, 10000));
    EXPECT_FALSE(focusOfN1());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(true)) << shown.size();
}

TEST_F(TasksControllerTest, BulkStateAndMovesSendOnlyWhatChanged)
{
    controller.setSelectedTaskIds({QStringLiteral("t1"), QStringLiteral("w1")});
    controller.changeStateForSelected(QStringLiteral("DONE"));
    EXPECT_TRUE(controller.selectedTaskIds().isEmpty());
    ASSERT_TRUE(waitForWrites(4));
    QStringList sent = writes();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{R"({"cmd":"complete","module":"gtd","params":{"task_id":"t1"}})",
                                 R"({"cmd":"complete","module":"gtd","params":{"task_id":"w1"}})",
                                 R"({"cmd":"update","module":"gtd","params":{"task_id":"t1"}})",
                                 R"({"cmd":"update","module":"gtd","params":{"task_id":"w1"}})"}));

    daemon.clearRequests();
    controller.setSelectedTaskIds({QStringLiteral("t1")});
    controller.moveSelectedToProject(std::nullopt);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(writes(), QStringList{R"({"cmd":"update","module":"gtd","params":{"project_id":"","task_id":"t1"}})"});

    daemon.clearRequests();
    controller.setSelectedTaskIds({QStringLiteral("t2")});
    controller.moveSelectedToProject(QStringLiteral("p2"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(writes(), QStringList{R"({"cmd":"refile_task","module":"gtd","params":{"project_id":"p2","task_id":"t2"}})"});

    // The focus button flips each task's own flag and keeps the selection.
    daemon.clearRequests();
    controller.setSelectedTaskIds({QStringLiteral("n1"), QStringLiteral("t1")});
    controller.toggleFocusForSelected();
    EXPECT_EQ(controller.selectedTaskIds().size(), 2);
    ASSERT_TRUE(waitForWrites(2));
    sent = writes();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{R"({"cmd":"update","module":"gtd","params":{"focus":"","task_id":"n1"}})",
                                 R"({"cmd":"update","module":"gtd","params":{"focus":"t","task_id":"t1"}})"}));
}

TEST_F(TasksControllerTest, TheActionMenuActsOnTheCursorsTask)
{
    controller.setSelectedTaskId(QStringLiteral("gone"));
    act(K::select);
    EXPECT_FALSE(ActionMenuController::shared().isShowing());
    controller.setSelectedTaskId(QStringLiteral("w1"));
    act(K::select);
    ASSERT_TRUE(ActionMenuController::shared().isShowing());
    EXPECT_EQ(ActionMenuController::shared().currentTask()->taskId, QStringLiteral("w1"));
    ActionMenuController::shared().taskCallbacks()->onChangeState(QStringLiteral("NEXT"));
    ActionMenuController::shared().dismiss();
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(writes(), QStringList{R"({"cmd":"update","module":"gtd","params":{"state":"NEXT","task_id":"w1"}})"});
}

// Pressing j from no cursor visits the rows in the order the screen shows
// them, whatever the sort: group by group in the list, skipping a folded
// group, and column by column (TODO, NEXT, WAITING, SOMEDAY, no DONE) on the
// board; k from the bottom visits them backwards. Neither wraps.
TEST_F(TasksControllerTest, JAndKVisitTheRowsInScreenOrder)
{
    ASSERT_TRUE(serve(groupedRows()));
    const struct {
        TaskSortOption sort;
        TasksViewMode mode;
        QSet<QString> folded;
        QStringList expected;
    } cases[] = {
        {TaskSortOption::state, TasksViewMode::list, {}, {"c", "d", "a", "b", "f", "g", "e", "h"}},
        {TaskSortOption::title, TasksViewMode::list, {}, {"d", "c", "b", "a", "f", "g", "h", "e"}},
        {TaskSortOption::state, TasksViewMode::list, {"project:p1"}, {"c", "d", "f", "g", "e", "h"}},
        {TaskSortOption::state, TasksViewMode::list, {"project:p2", "file:Work"}, {"a", "b", "f", "g"}},
        {TaskSortOption::state, TasksViewMode::kanban, {"project:p1"}, {"b", "f", "a", "c", "e", "d", "g"}},
        {TaskSortOption::title, TasksViewMode::kanban, {}, {"f", "b", "c", "e", "a", "d", "g"}},
    };
    for (const auto &c : cases) {
        const std::string label = QString("%1 %2 folded %3")
                                      .arg(TaskSortOptions::rawValue(c.sort))
                                      .arg(c.mode == TasksViewMode::list ? "list" : "board")
                                      .arg(QStringList(c.folded.values()).join(','))
                                      .toStdString();
        controller.setSortBy(c.sort);
        controller.setViewMode(c.mode);
        for (const QString &key : c.folded)
            controller.toggleGroup(key);
        controller.setSelectedTaskId(std::nullopt);
        QStringList down;
        for (qsizetype i = 0; i <= c.expected.size(); ++i) {
            act(K::moveDown, 1);
            down.append(controller.selectedTaskId().value_or("none"));
        }
        EXPECT_EQ(down, c.expected + QStringList{c.expected.last()}) << label;
        act(K::moveToBottom);
        QStringList up{controller.selectedTaskId().value_or("none")};
        for (qsizetype i = 1; i < c.expected.size(); ++i) {
            act(K::moveUp, 1);
            up.prepend(controller.selectedTaskId().value_or("none"));
        }
        EXPECT_EQ(up, c.expected) << label;
        for (const QString &key : c.folded)
            controller.toggleGroup(key);
    }
    controller.setViewMode(TasksViewMode::list);
}

// Counts, a cursor left inside a folded group (j goes on below the group's
// header, k above it), a cursor the board does not show, and ranges,
// counted yanks and deletes, which take the rows as they stand on screen.
TEST_F(TasksControllerTest, CountsFoldsAndRangesCountRowsOnScreen)
{
    ASSERT_TRUE(serve(groupedRows()));
    // On screen: Garden c d | Launch a b | Home f g | Work e h.
    const struct {
        QSet<QString> folded;
        TasksViewMode mode;
        QString from;
        K kind;
        qint64 count;
        QString expected;
    } moves[] = {
        {{}, TasksViewMode::list, "d", K::moveDown, 3, "f"},
        {{}, TasksViewMode::list, "e", K::moveUp, 3, "b"},
        {{}, TasksViewMode::list, "b", K::moveDown, 1, "f"},
        {{"project:p1"}, TasksViewMode::list, "a", K::moveDown, 1, "f"},
        {{"project:p1"}, TasksViewMode::list, "a", K::moveDown, 2, "g"},
        {{"project:p1"}, TasksViewMode::list, "b", K::moveUp, 1, "d"},
        {{"project:p1"}, TasksViewMode::list, "a", K::moveUp, 5, "c"},
        {{"project:p2"}, TasksViewMode::list, "c", K::moveUp, 1, "a"},
        {{"file:Work"}, TasksViewMode::list, "h", K::moveDown, 1, "g"},
        // DONE is not on the board: the cursor counts as none.
        {{}, TasksViewMode::kanban, "h", K::moveDown, 1, "b"},
        {{}, TasksViewMode::kanban, "f", K::moveDown, 2, "c"},
    };
    for (const auto &m : moves) {
        controller.setViewMode(m.mode);
        for (const QString &key : m.folded)
            controller.toggleGroup(key);
        controller.setSelectedTaskId(m.from);
        act(m.kind, m.count);
        EXPECT_EQ(controller.selectedTaskId().value_or("none"), m.expected)
            << m.from.toStdString() << " " << m.count;
        for (const QString &key : m.folded)
            controller.toggleGroup(key);
    }
    controller.setViewMode(TasksViewMode::list);

    // Ranges from the cursor (J/K, Shift+arrows) in screen order.
    controller.setSelectedTaskId(QStringLiteral("a"));
    act(K::selectRange, 2);
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"a", "b", "f"}));
    act(K::selectRange, -3);
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"c", "d", "a", "b", "f"}));
    controller.clearSelection();
    controller.toggleGroup(QStringLiteral("project:p1"));
    controller.setSelectedTaskId(QStringLiteral("d"));
    act(K::selectRange, 2);
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"d", "f", "g"}));
    controller.clearSelection();
    // A cursor in a folded group is no task to act on, and starts no range.
    controller.setSelectedTaskId(QStringLiteral("a"));
    EXPECT_FALSE(controller.selectedTask().has_value());
    act(K::selectRange, 1);
    EXPECT_TRUE(controller.selectedTaskIds().isEmpty());
    // Select All takes what is shown.
    controller.selectAll();
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"c", "d", "f", "g", "e", "h"}));
    controller.clearSelection();
    controller.toggleGroup(QStringLiteral("project:p1"));

    controller.setSelectedTaskId(QStringLiteral("b"));
    act(K::yank, 3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Pick a host\nBook train\nHear from Anna"));

    controller.setSelectedTaskId(QStringLiteral("g"));
    act(K::delete_, 2);
    EXPECT_EQ(controller.selectedTaskId(), QStringLiteral("h"));
    ASSERT_TRUE(waitForWrites(2));
    QStringList sent = writes();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"e"}})",
                                 R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"g"}})"}));

    // On the board: NEXT's last card, then WAITING's.
    controller.setViewMode(TasksViewMode::kanban);
    controller.setSelectedTaskId(QStringLiteral("e"));
    act(K::selectRange, 1);
    EXPECT_EQ(controller.selectedTaskIds(), (QSet<QString>{"e", "d"}));
    controller.selectAll();
    EXPECT_FALSE(controller.selectedTaskIds().contains(QStringLiteral("h")));
    EXPECT_EQ(controller.selectedTaskIds().size(), 7);
    controller.setViewMode(TasksViewMode::list);
}

// A write announces its change and then reloads the list itself: that one
// load reads the change, and the reload the announcement scheduled is called
// off instead of reading the list again after it. A change announced once a
// load is on its way still brings one more.
TEST_F(TasksControllerTest, AWriteReloadsTheListOnce)
{
    viewModel.changeState(viewModel.tasks().first(), QStringLiteral("WAITING"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_FALSE(viewModel.reloadScheduled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !viewModel.isLoading(); }, 10000));
    qsizetype listReads = 0;
    for (const QJsonObject &request : daemon.requestObjects())
        listReads += request.value("cmd").toString() == QLatin1String("tasks");
    EXPECT_EQ(listReads, 1);

    NotificationCenter::instance().post(gtdDataDidChange, nullptr, {});
    EXPECT_TRUE(viewModel.reloadScheduled());
}

TEST_F(TasksControllerTest, TheListsAreWorkedOutInTheBackgroundAndOnlyTheNewestIsPutInPlace)
{
    // The work is held back here, to run when the test says.
    std::vector<std::function<void()>> jobs;
    controller.setBackgroundRunner([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
    int listChanges = 0;
    QObject::connect(&controller, &TasksController::listChanged, [&] { ++listChanges; });
    // The filter bar hears of each change while the new lists are on their way.
    int changesWhileWorking = 0;
    QObject::connect(&controller, &TasksController::filterChanged,
                     [&] { changesWhileWorking += controller.isWorkingOutLists(); });
    const quint64 installedBefore = controller.listsInstalled();

    // Typing in the filter: the screen hears of the new list only once it
    // is worked out, and an older keystroke's list never replaces a newer.
    controller.setSearchText(QStringLiteral("r"));
    controller.setSearchText(QStringLiteral("ra"));
    controller.setSortBy(TaskSortOption::title);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(listChanges, 0);
    EXPECT_EQ(changesWhileWorking, 3);
    for (auto &job : jobs)
        job();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listChanges > 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(controller.listsInstalled(), installedBefore + 1);
    EXPECT_EQ(idsOf(controller.filteredAndSortedTasks()), QStringList({"t2"}));

    // New data: the same, and a list asked for before the work is done is
    // worked out at once from the same state.
    jobs.clear();
    listChanges = 0;
    ASSERT_TRUE(serve(QJsonArray{row("b2", "Rake leaves", "TODO"), row("b1", "Brace the shelf", "NEXT"),
                                 row("x1", "Sweep", "TODO")}));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(listChanges, 0);
    EXPECT_EQ(idsOf(controller.filteredAndSortedTasks()), QStringList({"b1", "b2"}));
    jobs.front()();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listChanges == 1; }, 10000));
    EXPECT_EQ(idsOf(controller.filteredAndSortedTasks()), QStringList({"b1", "b2"}));
}
