// Benchmark of the tasks screen over a large GTD tree served by the real
// halvornd: once halvornd has scanned the tree, the load until the list
// shows (the daemon's replies and the records read from them, the
// filtering, sorting and grouping, the row model; the first load reads every
// record, the next ones find the kept list unchanged), the same after a task was
// renamed (past any time a cache would keep a list), the regrouping after a
// sort change, and the slowest frame while scrolling the list and a board
// column from top to bottom.
//
//   tasks_bench [headings[/files]] [first]   default: 10000 headings in files
//                                    of about 50 headings each, or in `files`
//                                    files; with "first", only the loads until
//                                    the list shows
#include "GtdTreeGenerator.h"

#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/SharedTaskItems.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "tasks/TaskListModel.h"
#include "tasks/TaskListView.h"
#include "tasks/TasksController.h"
#include "tasks/TasksKanbanBoard.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

double elapsedMs(qint64 ns) { return double(ns) / 1e6; }

double quantile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

// Scrolls the view from top to bottom in steps, repainting each one; the
// time of every frame.
std::vector<double> scrollFrames(QAbstractScrollArea *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    std::vector<double> frames;
    QElapsedTimer timer;
    for (int value = 0; value <= bar->maximum(); value += 120) {
        timer.start();
        bar->setValue(value);
        view->viewport()->repaint();
        frames.push_back(elapsedMs(timer.nsecsElapsed()));
    }
    return frames;
}

// The lists lay their rows out in batches while the event loop runs: waits
// until the scroll range has stopped growing (unchanged for a quarter of a
// second), so that a scroll goes through every row.
void settleLayout(QAbstractScrollArea *view)
{
    int last = -1;
    int steady = 0;
    QElapsedTimer limit;
    limit.start();
    while (steady < 5 && limit.elapsed() < 60000) {
        QTest::qWait(50);
        const int now = view->verticalScrollBar()->maximum();
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
}

void report(const char *what, const std::vector<double> &frames, int range)
{
    if (frames.empty())
        return;
    std::printf("%s: %lld frames of 120 px through %d px: slowest %.2f ms, p95 %.2f ms, median %.2f ms\n", what,
                static_cast<long long>(frames.size()), range, *std::max_element(frames.begin(), frames.end()),
                quantile(frames, 0.95), quantile(frames, 0.5));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray size = argc > 1 ? QByteArray(argv[1]) : QByteArray("10000");
    const int headings = size.split('/').first().toInt();
    const int files = size.contains('/') ? size.split('/').last().toInt() : 0;
    const bool firstOnly = argc > 2 && qstrcmp(argv[2], "first") == 0;

    TempHome home;
    Defaults::resetForTesting();
    const auto tree = GtdTreeGenerator::generate(home.filePath(QStringLiteral("Documents/GTD")), headings, 1, files);
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    if (!daemon->isReady()) {
        std::fprintf(stderr, "halvornd did not start: %s\n", qPrintable(daemon->error()));
        return 1;
    }
    std::printf("== %d headings in %d files; halvornd running\n", tree.headings, tree.files);
    // halvornd answers its first request once its first scan of the tree is
    // done: that wait is the daemon's start, reported on its own and kept
    // out of the page's first load.
    QElapsedTimer scan;
    scan.start();
    daemon->query(QJsonObject{{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("metrics")}},
                  std::chrono::seconds(600));
    std::printf("halvornd's first answer (after its first scan): %.1f ms\n", elapsedMs(scan.nsecsElapsed()));

    auto *view = new TasksView;
    ThemeAwareView window(view);
    window.resize(1280, 860);
    TasksViewModel *model = view->viewModel();
    TasksController *controller = view->controller();
    TaskListView *list = view->listView();

    std::vector<double> loads;
    // Of each load: until the records are in the screen's model, and until
    // the lists are worked out from them (the rest is the list's rows).
    std::vector<double> reads, lists;
    QElapsedTimer timer;
    for (int round = 0; round < 6; ++round) {
        GTDCache::shared().clear();
        // Shown once the controller has put the lists worked out from the
        // records read in place (not lists of an earlier change, such as the
        // reminder lists arriving first).
        bool readDone = false;
        bool shown = false;
        QMetaObject::Connection read = QObject::connect(model, &TasksViewModel::dataChanged, [&] {
            if (!std::exchange(readDone, true))
                reads.push_back(elapsedMs(timer.nsecsElapsed()));
        });
        QMetaObject::Connection done = QObject::connect(controller, &TasksController::listChanged, [&] {
            if (!readDone || std::exchange(shown, true))
                return;
            lists.push_back(elapsedMs(timer.nsecsElapsed()));
        });
        timer.start();
        if (round == 0)
            window.show(); // the first load starts when the screen comes on screen
        else
            model->loadData();
        if (!QTest::qWaitFor([&] { return shown; }, 120000)) {
            std::fprintf(stderr, "the load did not finish\n");
            return 1;
        }
        // The list has its rows once the change has gone through.
        QApplication::processEvents();
        loads.push_back(elapsedMs(timer.nsecsElapsed()));
        QObject::disconnect(read);
        QObject::disconnect(done);
    }
    std::printf("loaded %lld tasks, %lld shown in %lld groups (%lld rows)\n",
                static_cast<long long>(model->tasks().size()),
                static_cast<long long>(controller->filteredAndSortedTasks().size()),
                static_cast<long long>(controller->groupedTasks().size()),
                static_cast<long long>(list->listModel()->rowCount()));
    std::printf("load until the list shows: first %.1f ms, median of the next five %.1f ms\n", loads.front(),
                quantile(std::vector<double>(loads.begin() + 1, loads.end()), 0.5));
    if (!reads.empty() && !lists.empty())
        std::printf("  the first: records read %.1f ms, lists worked out %.1f ms, rows in the view %.1f ms\n",
                    reads.front(), lists.front() - reads.front(), loads.front() - lists.front());
    if (firstOnly)
        return 0;

    // A load after a change: one task renamed through halvornd, so the
    // shared list reads that task's file again and the lists are worked out
    // anew; each 11 s after the last, when a cache of 10 s would have lapsed.
    std::vector<double> changed, changedReads;
    const quint64 rowsBefore = SharedTaskItems::stats().rowsRead;
    for (int round = 0; round < 3; ++round) {
        QTest::qWait(11000);
        const TaskItem task = model->tasks().at(model->tasks().size() / 2 + round);
        GTDOps::TaskUpdate update;
        update.title = task.title + QStringLiteral(" (renamed)");
        if (!GTDOps::shared().updateTask(task.taskId, update)) {
            std::fprintf(stderr, "the rename failed\n");
            return 1;
        }
        bool readDone = false;
        bool shown = false;
        QMetaObject::Connection read = QObject::connect(model, &TasksViewModel::dataChanged, [&] {
            if (!std::exchange(readDone, true))
                changedReads.push_back(elapsedMs(timer.nsecsElapsed()));
        });
        QMetaObject::Connection done = QObject::connect(controller, &TasksController::listChanged, [&] {
            if (readDone)
                shown = true;
        });
        timer.start();
        model->loadData();
        if (!QTest::qWaitFor([&] { return shown; }, 120000)) {
            std::fprintf(stderr, "the load did not finish\n");
            return 1;
        }
        QApplication::processEvents();
        changed.push_back(elapsedMs(timer.nsecsElapsed()));
        QObject::disconnect(read);
        QObject::disconnect(done);
    }
    std::printf("load after one task was renamed, 11 s after the last load: median of three %.1f ms, of which the "
                "records read %.1f ms (%llu rows read again in all three)\n",
                quantile(changed, 0.5), quantile(changedReads, 0.5),
                static_cast<unsigned long long>(SharedTaskItems::stats().rowsRead - rowsBefore));

    // The sort and a filter keystroke: the time on the GUI thread for the
    // call itself, and until the new list is in place.
    auto untilListed = [&](const std::function<void()> &change, const char *what) {
        bool listed = false;
        QMetaObject::Connection done =
            QObject::connect(controller, &TasksController::listChanged, [&] { listed = true; });
        timer.start();
        change();
        const double call = elapsedMs(timer.nsecsElapsed());
        if (!QTest::qWaitFor([&] { return listed; }, 120000)) {
            std::fprintf(stderr, "%s: the list did not show within two minutes\n", what);
            std::exit(1);
        }
        QApplication::processEvents();
        std::printf("%s: %.1f ms on the GUI thread for the call, %.1f ms until the list shows\n", what, call,
                    elapsedMs(timer.nsecsElapsed()));
        QObject::disconnect(done);
    };
    untilListed([&] { controller->setSortBy(TaskSortOption::title); }, "sort by title and regroup");
    untilListed([&] { controller->setSortBy(TaskSortOption::state); }, "sort by state again");
    untilListed([&] { controller->setSearchText(QStringLiteral("e")); }, "filter keystroke \"e\"");
    untilListed([&] { controller->setSearchText(QString()); }, "filter cleared");

    settleLayout(list);
    report("list scrolling", scrollFrames(list), list->verticalScrollBar()->maximum());

    timer.start();
    controller->setViewMode(TasksViewMode::kanban);
    QApplication::processEvents();
    std::printf("switch to the board: %.1f ms (%lld cards)\n", elapsedMs(timer.nsecsElapsed()),
                static_cast<long long>(view->board()->board()->cards().size()));
    KanbanColumnView *longest = nullptr;
    for (KanbanColumnView *column : view->board()->board()->columnViews()) {
        if (!longest || column->cards().size() > longest->cards().size())
            longest = column;
    }
    if (longest) {
        settleLayout(longest->list());
        const std::string what = "board column " + KanbanColumns::rawValue(longest->column()).toStdString() + " ("
            + std::to_string(longest->cards().size()) + " cards) scrolling";
        report(what.c_str(), scrollFrames(longest->list()), longest->list()->verticalScrollBar()->maximum());
    }
    controller->setViewMode(TasksViewMode::list);
    return 0;
}
