// The tasks screen over a large tree served by the real halvornd: the window
// keeps answering while the list loads, reloads and narrows as the user
// types. The longest stretch of work the GUI thread did between two ticks of
// a short timer is compared with the work the same thread takes to filter,
// sort and group that list once: a screen that did that work (or any as long)
// on the GUI thread could not stay under half of it. Both are counted in the
// GUI thread's own processor time, so a busy machine that leaves the thread
// waiting for a core makes neither look longer.
#include "data/GTDCache.h"
#include "data/TasksViewMode.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/GuiThreadStretch.h"
#include "support/TempHome.h"
#include "tasks/TaskListDelegate.h"
#include "tasks/TaskListModel.h"
#include "tasks/TaskListQuery.h"
#include "tasks/TaskListView.h"
#include "tasks/TasksController.h"
#include "tasks/TasksFilterBar.h"
#include "tasks/TasksKanbanBoard.h"
#include "tasks/TasksStatusBar.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"

#include <QEventLoop>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace TasksLargeListTest {

constexpr int fileCount = 40;
constexpr int projectsPerFile = 10;
constexpr int tasksPerProject = 148;
constexpr int taskCount = fileCount * projectsPerFile * tasksPerProject;

// One file of projects, each with its tasks in the four open states.
QByteArray orgFile(int file)
{
    static const char *const states[] = {"NEXT", "TODO", "WAITING", "SOMEDAY"};
    QByteArray text = "#+TITLE: File " + QByteArray::number(file) + "\n";
    for (int p = 0; p < projectsPerFile; ++p) {
        const QByteArray project = QByteArray::number(file) + "-" + QByteArray::number(p);
        text += "* PROJECT Project " + project + "\n  :PROPERTIES:\n  :ID: p-" + project + "\n  :END:\n";
        for (int t = 0; t < tasksPerProject; ++t) {
            const QByteArray task = project + "-" + QByteArray::number(t);
            text += QByteArray("** ") + states[t % 4] + " Task " + task + "\n   :PROPERTIES:\n   :ID: t-" + task
                + "\n   :END:\n";
        }
    }
    return text;
}

class TasksLargeList : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    TasksView *view = nullptr;
    std::unique_ptr<ThemeAwareView> window;

    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        for (int f = 0; f < fileCount; ++f)
            ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/file%1.org").arg(f), orgFile(f)));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        view = new TasksView;
        window = std::make_unique<ThemeAwareView>(view);
        window->resize(1200, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    // The list holds the controller's newest lists and has laid out every
    // row: the last row has its place (the list view gives a row none until
    // its layout reaches it) and the scroll range covers them all (a header,
    // then its group's rows of one height each).
    bool listSettled() const
    {
        TasksController *c = view->controller();
        TaskListView *list = view->listView();
        if (view->viewModel()->isLoading() || c->isWorkingOutLists())
            return false;
        const TaskListModel *model = list->listModel();
        const QList<TaskGroup> &groups = c->groupedTasks();
        if (model->groups().size() != groups.size() || groups.isEmpty() || model->rowCount() < 2
            || !list->visualRect(model->index(model->rowCount() - 1, 0)).isValid())
            return false;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, list->viewport()->width(), 0);
        const int firstHeader = list->itemDelegate()->sizeHint(option, model->index(0, 0)).height();
        const int row = list->itemDelegate()->sizeHint(option, model->index(1, 0)).height();
        int height = int(groups.size()) * (firstHeader + TaskListDelegate::groupGap) - TaskListDelegate::groupGap;
        for (const TaskGroup &group : groups)
            height += c->collapsedGroups().contains(group.key) ? 0 : int(group.tasks.size()) * row;
        return list->verticalScrollBar()->maximum() == height - list->viewport()->height();
    }

    // What the screen once did on the GUI thread after every load: all the
    // loaded tasks filtered, sorted and grouped.
    double workingOutOnceMs() const
    {
        TaskFilterState all;
        all.enabledReminderLists = view->controller()->filter().enabledReminderLists;
        const qint64 start = GuiThreadStretch::threadCpuNs();
        const QList<TaskItem> visible = TaskListQuery::filteredAndSorted(view->viewModel()->tasks(), all);
        const QList<TaskGroup> groups = TaskListQuery::grouped(visible, view->viewModel()->projects());
        const double ms = double(GuiThreadStretch::threadCpuNs() - start) / 1e6;
        EXPECT_EQ(groups.size(), fileCount * projectsPerFile);
        return ms;
    }

    // The board holds the cards of the controller's newest lists and every
    // column has laid all of its cards out.
    bool boardSettled() const
    {
        TasksController *c = view->controller();
        if (view->viewModel()->isLoading() || c->isWorkingOutLists() || view->board()->isBuilding()
            || !view->board()->isVisible())
            return false;
        qsizetype cards = 0;
        for (KanbanColumnView *column : view->board()->board()->columnViews()) {
            KanbanCardList *list = column->list();
            const int rows = list->model()->rowCount();
            if (rows > 0 && !list->visualRect(list->model()->index(rows - 1, 0)).isValid())
                return false;
            cards += rows;
        }
        return cards == c->displayedCount();
    }

    QString statusText(qsizetype shown) const
    {
        return QStringLiteral("%1 of %2 tasks").arg(shown).arg(view->viewModel()->tasks().size());
    }
};

TEST_F(TasksLargeList, TheWindowKeepsAnsweringWhileTheListLoadsAndNarrows)
{
    TasksController *c = view->controller();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return view->viewModel()->tasks().size() >= taskCount && listSettled(); }));
    EXPECT_EQ(c->filteredAndSortedTasks().size(), taskCount);
    EXPECT_EQ(view->statusBar()->text(), statusText(taskCount));
    EXPECT_EQ(view->statusBar()->counts(), (QList<int>{0, taskCount / 4, taskCount / 4}));
    // A few tasks in the multi-selection: each keystroke drops those the
    // filter hides.
    c->setSelectedTaskIds({QStringLiteral("t-7-0-0"), QStringLiteral("t-8-0-0"), QStringLiteral("t-9-0-0")});

    GuiThreadStretch gaps;
    struct Step {
        QString what;
        std::function<void()> run;
        qsizetype shown;
    };
    QLineEdit *search = view->filterBar()->searchField();
    QList<Step> steps{{QStringLiteral("reload"), [&] { view->viewModel()->loadData(); }, taskCount}};
    // "Task 7-" narrows to the tasks of file 7, one keystroke at a time.
    const QString typed = QStringLiteral("Task 7-");
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        steps.append({QStringLiteral("typing \"%1\"").arg(typed.left(n)),
                      [&, key = typed.at(n - 1)] { QTest::keyClick(search, key.toLatin1()); },
                      n < typed.size() - 1 ? taskCount : taskCount / fileCount});
    }
    steps.append({QStringLiteral("clearing"), [&] { search->clear(); }, taskCount});
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what.toStdString());
        const quint64 installed = c->listsInstalled();
        gaps.reset();
        step.run();
        ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return c->listsInstalled() > installed && listSettled(); }));
        const double longest = gaps.longestMs();
        EXPECT_EQ(c->filteredAndSortedTasks().size(), step.shown);
        EXPECT_EQ(view->statusBar()->text(), statusText(step.shown));
        const double baseline = workingOutOnceMs();
        std::printf("%s: longest stretch of work %.1f ms; filtering, sorting and grouping all once %.1f ms\n",
                    qPrintable(step.what), longest, baseline);
        EXPECT_LT(longest, baseline / 2);
    }
    EXPECT_EQ(c->selectedTaskIds(), QSet<QString>{QStringLiteral("t-7-0-0")});

    // Leaving the page: it goes without holding the window while its lists
    // are let go.
    const double baseline = workingOutOnceMs();
    const qint64 start = GuiThreadStretch::threadCpuNs();
    window.reset();
    const double closing = double(GuiThreadStretch::threadCpuNs() - start) / 1e6;
    std::printf("closing the page: %.1f ms; filtering, sorting and grouping all once %.1f ms\n", closing, baseline);
    EXPECT_LT(closing, baseline / 2);
}

// Notes the columns that painted themselves empty ("No tasks").
class EmptyColumnPaints : public QObject
{
public:
    explicit EmptyColumnPaints(KanbanBoardView *board)
    {
        for (KanbanColumnView *column : board->columnViews()) {
            column->list()->viewport()->installEventFilter(this);
            m_columns.insert(column->list()->viewport(), column);
        }
    }
    QList<KanbanColumn> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const KanbanColumnView *column = m_columns.value(watched);
        if (event->type() == QEvent::Paint && column && column->list()->model()->rowCount() == 0
            && !painted.contains(column->column()))
            painted.append(column->column());
        return false;
    }

private:
    QHash<QObject *, KanbanColumnView *> m_columns;
};

// Switched to the board, the page shows that it loads until the cards are
// in: no column reads "No tasks" while its cards are on their way.
TEST_F(TasksLargeList, TheBoardShowsItLoadsUntilItsCardsAreIn)
{
    TasksController *c = view->controller();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return view->viewModel()->tasks().size() >= taskCount && listSettled(); }));
    EmptyColumnPaints emptyPaints(view->board()->board());
    c->setViewMode(TasksViewMode::kanban);
    bool loadingShown = false;
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] {
        loadingShown = loadingShown || view->showsLoading();
        return view->board()->cardsInstalled() > 0 && boardSettled();
    }));
    EXPECT_TRUE(loadingShown);
    EXPECT_FALSE(view->showsLoading());
    for (KanbanColumnView *column : view->board()->board()->columnViews())
        ASSERT_EQ(column->cards().size(), taskCount / 4);
    EXPECT_TRUE(emptyPaints.painted.isEmpty()) << emptyPaints.painted.size() << " columns painted empty";

    // Back on the list and on the board again, the same cards show at once.
    c->setViewMode(TasksViewMode::list);
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return listSettled(); }));
    c->setViewMode(TasksViewMode::kanban);
    EXPECT_FALSE(view->showsLoading());
    EXPECT_TRUE(view->board()->isVisible());
}

// The board of the same list: switching to it, narrowing it as the user
// types, clearing the filter and switching back keep the window answering
// (each tried five times, the least stretch held to the bound),
// and the board shows every visible task in its state's column, in the
// list's order.
TEST_F(TasksLargeList, TheWindowKeepsAnsweringOnTheBoard)
{
    TasksController *c = view->controller();
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return view->viewModel()->tasks().size() >= taskCount && listSettled(); }));
    KanbanBoardView *board = view->board()->board();
    QLineEdit *search = view->filterBar()->searchField();
    GuiThreadStretch gaps;
    struct Step {
        QString what;
        std::function<void()> run;
        std::function<void()> undo; // makes the step's work to be done again
        qsizetype shown;
    };
    const auto onTheBoard = [&] { return view->board()->cardsInstalled(); };
    const auto untilInstalled = [&](quint64 installed) {
        return GuiThreadStretch::runUntil([&] { return onTheBoard() > installed && boardSettled(); });
    };
    // The board is made once per page: the first switch is tried again on a
    // new page with its list settled.
    const auto newPage = [&] {
        window.reset();
        TasksViewModes::store(TasksViewMode::list); // the new page opens on its list
        view = new TasksView;
        window = std::make_unique<ThemeAwareView>(view);
        window->resize(1200, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return view->viewModel()->tasks().size() >= taskCount && listSettled(); }));
        c = view->controller();
        board = view->board()->board();
        search = view->filterBar()->searchField();
    };
    const QList<Step> steps{
        {QStringLiteral("switch to the board"), [&] { c->setViewMode(TasksViewMode::kanban); }, newPage, taskCount},
        {QStringLiteral("typing on the board"), [&] { search->setText(QStringLiteral("Task 7-")); },
         [&] {
             const quint64 installed = onTheBoard();
             search->clear();
             untilInstalled(installed);
         },
         taskCount / fileCount},
        {QStringLiteral("clearing on the board"), [&] { search->clear(); },
         [&] {
             const quint64 installed = onTheBoard();
             search->setText(QStringLiteral("Task 7-"));
             untilInstalled(installed);
         },
         taskCount},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what.toStdString());
        // A stretch is counted in processor time, which a machine busy with
        // other work inflates now and then (a page fault that reclaims
        // memory is counted to the thread that took it): each step is tried
        // five times, and the least stretch is held to the least of the
        // times the whole work took once. A step that holds the window does
        // so on every try, however quiet the machine.
        constexpr int tries = 5;
        std::vector<double> stretches;
        std::vector<double> baselines;
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (attempt > 0) {
                step.undo();
                if (HasFatalFailure())
                    return;
            }
            const quint64 installed = onTheBoard();
            gaps.reset();
            step.run();
            ASSERT_TRUE(untilInstalled(installed));
            stretches.push_back(gaps.longestMs());
            baselines.push_back(workingOutOnceMs());
            std::printf("%s, try %d: longest stretch of work %.1f ms; filtering, sorting and grouping all once %.1f ms\n",
                        qPrintable(step.what), attempt + 1, stretches.back(), baselines.back());
        }
        const double least = *std::min_element(stretches.begin(), stretches.end());
        const double baseline = *std::min_element(baselines.begin(), baselines.end());
        EXPECT_LT(least, baseline / 2) << "the least stretch of " << tries << " tries against the least working out";
        // Each column holds the visible tasks of its state, in the list's order.
        ASSERT_EQ(board->cards().size(), step.shown);
        for (KanbanColumnView *column : board->columnViews()) {
            const QList<KanbanTask> expected = KanbanBoardView::cardsForColumn(board->cards(), column->column());
            ASSERT_EQ(column->cards().size(), step.shown / 4);
            for (qsizetype i = 0; i < expected.size(); ++i)
                ASSERT_EQ(column->cards().at(i).taskId, expected.at(i).taskId) << i;
        }
        for (qsizetype i = 0; i < step.shown; ++i)
            ASSERT_EQ(board->cards().at(i).taskId, c->filteredAndSortedTasks().at(i).taskId) << i;
        // The keys walk the board column by column.
        const TaskRefList &walked = c->displayedTasks();
        ASSERT_EQ(walked.size(), step.shown);
        EXPECT_EQ(walked.first().taskId, board->columnViews().first()->cards().first().taskId);
        EXPECT_EQ(walked.last().taskId, board->columnViews().last()->cards().last().taskId);
        EXPECT_EQ(view->statusBar()->text(), statusText(step.shown));
    }

    // Back to the list, five times likewise (the board between them).
    std::vector<double> stretches;
    std::vector<double> baselines;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) {
            c->setViewMode(TasksViewMode::kanban);
            ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return boardSettled(); }));
        }
        gaps.reset();
        c->setViewMode(TasksViewMode::list);
        ASSERT_TRUE(GuiThreadStretch::runUntil([&] { return listSettled(); }));
        stretches.push_back(gaps.longestMs());
        baselines.push_back(workingOutOnceMs());
        std::printf("switch to the list, try %d: longest stretch of work %.1f ms; filtering, sorting and grouping all "
                    "once %.1f ms\n",
                    attempt + 1, stretches.back(), baselines.back());
    }
    EXPECT_LT(*std::min_element(stretches.begin(), stretches.end()),
              *std::min_element(baselines.begin(), baselines.end()) / 2);
}

} // namespace TasksLargeListTest
