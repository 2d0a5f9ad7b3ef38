// Benchmark of Tarsel's own windows as the application starts them: the
// start-up of the real program in process (the application delegate, which
// starts halvornd and halvorn-bridge itself and opens the main window) on a
// generated tree in a temporary home, timed on a display (run it under Xvfb:
// scripts/xvfb.sh) until the home page shows task rows; then a click on
// Tasks in the sidebar (where the user clicks it), 30 s after the start,
// until the task list shows rows; then typing in the Tasks filter,
// a keystroke at a time until the narrowed list is in place; then the switch
// to the board until every column shows its cards, a keystroke in the filter
// there, and the switch back to the list; then a task's focus flipped, the
// Focus filter on and off, the sort changed, and every group folded and
// unfolded. For each, the
// longest the window did not answer (the largest gap between two ticks of a
// 2 ms timer on the GUI thread), and the process's memory.
//
//   window_bench [N[/F]]   default: 10000
// N headings in files of about 50 headings each, or in F files. One tree a
// run: the application's daemon manager keeps the home it first saw. With
// WINDOW_BENCH_SLOW_EVENTS=<ms> set, every event the GUI thread took that
// long or longer to handle is named as it ends: what held the window, how
// much of it the thread worked, faulted or waited, and the widgets whose
// paints within it took a millisecond or more.
#include "GtdTreeGenerator.h"

#include "home/HomeContentView.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "home/NavigationSidebar.h"
#include "home/NavigationTabBar.h"
#include "home/NavigationTabButton.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "platform/Defaults.h"
#include "platform/UnixSocketClient.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/DaemonManager.h"
#include "support/DaemonUnderTest.h"
#include "support/GuiThreadStretch.h"
#include "support/TempHome.h"
#include "tasks/TaskListView.h"
#include "tasks/TasksController.h"
#include "tasks/TasksFilterBar.h"
#include "tasks/TasksKanbanBoard.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <thread>

#include <sys/resource.h>

namespace {

double ms(qint64 ns) { return double(ns) / 1e6; }

QElapsedTimer &benchClock()
{
    static QElapsedTimer c;
    return c;
}

// Runs the event loop until the condition holds, the loop blocked between
// events as the running application's is. QTest::qWaitFor and qWait sleep
// 10 ms between passes of the loop: the stall timer cannot tick in a sleep,
// so a sleep counted as a stretch the window did not answer, and what
// arrived meanwhile was handled in one lump.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return GuiThreadStretch::runUntil(condition, timeoutMs);
}

// Runs the event loop for `timeMs`, blocked between events.
void waitMs(int timeMs)
{
    QEventLoop loop;
    QTimer::singleShot(timeMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double memoryMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return double(line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong()) / 1024.0;
    return 0;
}

// The longest gap between two ticks of a short timer on the GUI thread since
// the last reset: how long the window could not answer.
class StallMonitor
{
public:
    StallMonitor()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestCpu = cpu - m_lastCpu;
            }
            m_last = now;
            m_lastCpu = cpu;
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_longest = 0;
        m_longestCpu = 0;
    }
    double longestMs() const { return ms(m_longest); }
    // The GUI thread's own processor time within that longest stretch: near
    // the stretch itself when the thread was working, far below it when the
    // thread waited (for a core, the disk, the memory map).
    double longestCpuMs() const { return ms(m_longestCpu); }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

MainView *mainView()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *view = w->findChild<MainView *>(); view && view->isVisible())
            return view;
    return nullptr;
}

qsizetype homeTaskRows(MainView *view)
{
    auto *page = view ? qobject_cast<HomeContentView *>(view->currentPage()) : nullptr;
    if (!page || !page->isVisible() || page->viewModel()->loadsPublished() < 1)
        return 0;
    qsizetype n = 0;
    for (const HomeRow &row : page->rowsModel()->rows())
        n += row.kind == HomeRow::Kind::Task ? 1 : 0;
    return n;
}

int taskListRows(MainView *view)
{
    auto *page = view ? qobject_cast<TasksView *>(view->currentPage()) : nullptr;
    if (!page || !page->isVisible() || !page->listView()->model())
        return 0;
    return page->listView()->model()->rowCount();
}

// Clicks the page's row in the sidebar, or its tab, as the user does.
bool clickTab(MainView *view, NavigationItem item)
{
    if (NavigationSidebar *sidebar = view->sidebar(); sidebar && sidebar->isVisible()) {
        QListView *list = sidebar->list();
        NavigationSidebarModel *model = sidebar->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            if (model->itemAt(index) == item) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return true;
            }
        }
    }
    for (NavigationTabBar *bar : view->findChildren<NavigationTabBar *>()) {
        if (!bar->isVisible())
            continue;
        if (NavigationTabButton *button = bar->button(item)) {
            button->click();
            return true;
        }
    }
    view->select(item);
    return false;
}

// Types a word into the Tasks page's filter, one keystroke at a time, then
// clears it: for each, the time until the narrowed list is in place and the
// longest the window did not answer until its rows are laid out.
int typeInTasksFilter(MainView *view)
{
    clickTab(view, NavigationItem::Tasks);
    if (!waitFor([view] { return taskListRows(view) > 0; }, 300000))
        return 1;
    auto *page = qobject_cast<TasksView *>(view->currentPage());
    TasksController *controller = page->controller();
    QLineEdit *search = page->filterBar()->searchField();
    waitMs(500);
    StallMonitor stalls;
    const QString word = QStringLiteral("review");
    for (qsizetype n = 0; n <= word.size(); ++n) {
        const quint64 installed = controller->listsInstalled();
        stalls.reset();
        QElapsedTimer t;
        t.start();
        if (n < word.size())
            QTest::keyClick(search, word.at(n).toLatin1());
        else
            search->clear();
        if (!waitFor([&] { return controller->listsInstalled() > installed; }, 300000))
            return 1;
        const double shownMs = ms(t.nsecsElapsed());
        // The list lays its rows out in the turns of the event loop after.
        waitMs(300);
        std::printf("filter %-8s to %6d rows: %8.1f ms; longest unanswered %.1f ms (%.1f ms of it working)\n",
                    n < word.size() ? qPrintable(QLatin1Char('"') + word.left(n + 1) + QLatin1Char('"')) : "cleared",
                    taskListRows(view), shownMs, stalls.longestMs(), stalls.longestCpuMs());
        std::fflush(stdout);
    }
    clickTab(view, NavigationItem::Home);
    return 0;
}

// The cards the board shows once every column has laid all of its cards
// out (the last card of each has its place); -1 before.
qsizetype boardCardsShown(TasksView *page)
{
    qsizetype shown = 0;
    for (KanbanColumnView *column : page->board()->board()->columnViews()) {
        KanbanCardList *list = column->list();
        const int rows = list->model()->rowCount();
        if (rows > 0 && !list->visualRect(list->model()->index(rows - 1, 0)).isValid())
            return -1;
        shown += rows;
    }
    return shown;
}

// The board of the Tasks page: the switch to it until every column shows
// its cards, a keystroke in the filter there and its clearing, and the
// switch back to the list; the time until each is in place and the longest
// the window did not answer until its cards are laid out.
int boardInTasks(MainView *view)
{
    clickTab(view, NavigationItem::Tasks);
    if (!waitFor([view] { return taskListRows(view) > 0; }, 300000))
        return 1;
    auto *page = qobject_cast<TasksView *>(view->currentPage());
    TasksController *controller = page->controller();
    QWidget *modeButton = page->filterBar()->control(FilterToolbarItem::viewMode);
    QLineEdit *search = page->filterBar()->searchField();
    waitMs(500);
    StallMonitor stalls;
    const auto boardShown = [&] {
        return !controller->isWorkingOutLists() && !page->board()->isBuilding() && page->board()->isVisible()
            && boardCardsShown(page) == controller->displayedCount();
    };
    struct Step {
        const char *what;
        std::function<void()> run;
        std::function<bool()> done;
    };
    const QList<Step> steps{
        {"switch to the board", [&] { QTest::mouseClick(modeButton, Qt::LeftButton); }, boardShown},
        {"board filter \"r\"", [&] { QTest::keyClick(search, 'r'); }, boardShown},
        {"board filter cleared", [&] { search->clear(); }, boardShown},
        {"switch to the list", [&] { QTest::mouseClick(modeButton, Qt::LeftButton); },
         [&] { return page->listView()->isVisible() && taskListRows(view) > 0; }},
    };
    for (const Step &step : steps) {
        const quint64 installed = controller->listsInstalled();
        const bool filtering = std::strstr(step.what, "filter") != nullptr;
        stalls.reset();
        QElapsedTimer t;
        t.start();
        step.run();
        if (!waitFor([&] { return (!filtering || controller->listsInstalled() > installed) && step.done(); },
                             300000)) {
            std::printf("%s: not shown\n", step.what);
            return 1;
        }
        const double shownMs = ms(t.nsecsElapsed());
        waitMs(300);
        std::printf("%-22s %6lld cards: %8.1f ms; longest unanswered %.1f ms (%.1f ms of it working)\n", step.what,
                    static_cast<long long>(controller->displayedCount()), shownMs, stalls.longestMs(),
                    stalls.longestCpuMs());
        std::fflush(stdout);
    }
    clickTab(view, NavigationItem::Home);
    return 0;
}

// The Focus, sort and groups of the Tasks page: a task's focus flipped from
// the selection strip until the loaded list and the lists worked out from it
// show it (and the reload the write announces has gone through), the Focus
// filter switched on, the task's focus flipped back under it, and the filter
// off; then the sort changed and back, and every group folded and unfolded
// with the filter bar's control. The time until each is in place and the
// longest the window did not answer meanwhile.
int focusSortAndGroupsInTasks(MainView *view)
{
    clickTab(view, NavigationItem::Tasks);
    if (!waitFor([view] { return taskListRows(view) > 0; }, 300000))
        return 1;
    auto *page = qobject_cast<TasksView *>(view->currentPage());
    TasksController *controller = page->controller();
    TasksViewModel *model = page->viewModel();
    QWidget *focusButton = page->filterBar()->control(FilterToolbarItem::focus);
    QWidget *expandButton = page->filterBar()->control(FilterToolbarItem::expand);
    waitMs(500);
    QString id;
    for (const TaskItem &task : controller->displayedTasks()) {
        if (!task.isFocus) {
            id = task.taskId;
            break;
        }
    }
    if (id.isEmpty())
        return 1;
    // Asked at every turn of the wait: the task is looked for only when it
    // is not where it was (a walk of the list here would count as the
    // window's own work), so where it is now is found before the steps.
    qsizetype at = -1;
    for (qsizetype i = 0; i < model->tasks().size() && at < 0; ++i)
        if (model->tasks().at(i).taskId == id)
            at = i;
    const auto focusOf = [model, &id, &at] {
        const QList<TaskItem> &tasks = model->tasks();
        if (at < 0 || at >= tasks.size() || tasks.at(at).taskId != id) {
            at = -1;
            for (qsizetype i = 0; i < tasks.size() && at < 0; ++i)
                if (tasks.at(i).taskId == id)
                    at = i;
        }
        return at >= 0 && tasks.at(at).isFocus;
    };
    const auto settled = [model, controller] {
        return model->pendingWrites() == 0 && !model->isApplyingFocus() && !model->reloadScheduled()
            && !model->isLoading() && !controller->isWorkingOutLists();
    };
    const auto toggle = [controller, &id] {
        controller->setSelectedTaskIds({id});
        controller->toggleFocusForSelected();
    };
    StallMonitor stalls;
    struct Step {
        const char *what;
        std::function<void()> run;
        std::function<bool()> done;
        bool worksOutLists = true;
    };
    const QList<Step> steps{
        {"focus one task", toggle, [&] { return focusOf() && settled(); }},
        {"Focus filter on", [&] { QTest::mouseClick(focusButton, Qt::LeftButton); },
         [&] { return controller->filter().focusFilter && settled(); }},
        {"unfocus it, filtered", toggle, [&] { return !focusOf() && settled(); }},
        {"Focus filter off", [&] { QTest::mouseClick(focusButton, Qt::LeftButton); },
         [&] { return !controller->filter().focusFilter && settled(); }},
        {"sort by title", [&] { controller->setSortBy(TaskSortOption::title); }, settled},
        {"sort by state", [&] { controller->setSortBy(TaskSortOption::state); }, settled},
        {"fold every group", [&] { QTest::mouseClick(expandButton, Qt::LeftButton); },
         [&] { return controller->allGroupsCollapsed(); }, false},
        {"unfold every group", [&] { QTest::mouseClick(expandButton, Qt::LeftButton); },
         [&] { return controller->collapsedGroups().isEmpty() && taskListRows(view) > 0; }, false},
    };
    for (const Step &step : steps) {
        const quint64 installed = controller->listsInstalled();
        stalls.reset();
        QElapsedTimer t;
        t.start();
        step.run();
        if (!waitFor([&] { return (!step.worksOutLists || controller->listsInstalled() > installed) && step.done(); },
                             300000)) {
            std::printf("%s: not shown\n", step.what);
            return 1;
        }
        const double shownMs = ms(t.nsecsElapsed());
        waitMs(300);
        std::printf("%-22s %6d rows: %8.1f ms; longest unanswered %.1f ms (%.1f ms of it working)\n", step.what,
                    taskListRows(view), shownMs, stalls.longestMs(), stalls.longestCpuMs());
        std::fflush(stdout);
    }
    controller->setSelectedTaskIds({});
    clickTab(view, NavigationItem::Home);
    return 0;
}

int run(int headings, int files)
{
    TempHome home;
    const auto tree = GtdTreeGenerator::generate(home.filePath(QStringLiteral("Documents/GTD")), headings, 1, files);
    // Onboarding done: the application opens its main window.
    home.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                   R"({"tarsel.onboarding.completedSteps": ["complete"]})");
    Defaults::resetForTesting(); // read from this home
    qputenv("TARSEL_RESOURCES", DaemonUnderTest::resourcesDir().toLocal8Bit());
    std::printf("\n== %d headings in %d files (%.1f MB), load %s", tree.headings, tree.files, double(tree.bytes) / 1e6,
                [] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').first().toStdString() : std::string("?");
                }().c_str());
    std::printf("\n");
    std::fflush(stdout);

    StallMonitor stalls;
    QElapsedTimer clock;
    clock.start();
    // halvornd's first answer to a model request, watched from beside the
    // application: the index is written by then.
    std::atomic<qint64> daemonReady{-1};
    std::atomic<bool> stop{false};
    const QString socket = home.cacheDir() + QStringLiteral("/halvorn.sock");
    std::thread watcher([&] {
        while (!stop && daemonReady < 0) {
            const auto r = UnixSocketClient::exchange(socket, "{\"module\":\"gtd\",\"cmd\":\"metrics\"}\n",
                                                      std::chrono::seconds(30));
            if (r.reply.contains("\"success\":true"))
                daemonReady = clock.nsecsElapsed();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    int status = 0;
    {
        AppDelegate delegate(AppCoordinator::shared(), &DaemonManager::shared());
        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
        stalls.reset();
        const bool homeShown = waitFor([] { return homeTaskRows(mainView()) > 0; }, 300000);
        const qint64 homeAt = clock.nsecsElapsed();
        const double homeStall = stalls.longestMs();
        if (!homeShown) {
            std::printf("the home page showed no task rows\n");
            status = 1;
        } else {
            const double ready = daemonReady >= 0 ? ms(daemonReady) : -1;
            std::printf("start to home page with %lld task rows: %8.1f ms (halvornd ready after %.1f ms: %.1f ms "
                        "after it); longest unanswered %.1f ms (%.1f ms of it working); memory peak %.0f MB, now %.0f MB\n",
                        static_cast<long long>(homeTaskRows(mainView())), ms(homeAt), ready,
                        ready >= 0 ? ms(homeAt) - ready : -1.0, homeStall, stalls.longestCpuMs(), memoryMb("VmHWM:"),
                        memoryMb("VmRSS:"));
            std::fflush(stdout);
            // Let the start's other loads finish, then the Tasks tab, twice:
            // the first click 30 s after the start (WINDOW_BENCH_CLICK_AT=<s>
            // for another time), when no list read at the start is fresh.
            const qint64 clickAt = qEnvironmentVariableIsSet("WINDOW_BENCH_CLICK_AT")
                ? qEnvironmentVariableIntValue("WINDOW_BENCH_CLICK_AT") * qint64(1000)
                : 30000;
            waitMs(int(std::max<qint64>(2000, clickAt - clock.elapsed())));
            for (int round = 0; round < 2 && status == 0; ++round) {
                MainView *view = mainView();
                stalls.reset();
                const double clickedAt = double(clock.elapsed()) / 1000.0;
                QElapsedTimer t;
                t.start();
                clickTab(view, NavigationItem::Tasks);
                const bool shown = waitFor([view] { return taskListRows(view) > 0; }, 300000);
                const double shownMs = ms(t.nsecsElapsed());
                // The rows are on screen once the frame after them is drawn.
                waitMs(50);
                if (!shown) {
                    std::printf("the Tasks page showed no rows\n");
                    status = 1;
                    break;
                }
                std::printf("click on Tasks %.1f s after the start to %d rows shown (%s): %8.1f ms; longest unanswered %.1f ms (%.1f ms of it "
                            "working); memory peak %.0f MB, now %.0f MB\n",
                            clickedAt, taskListRows(view),
                            round == 0 ? "first" : "again", shownMs, stalls.longestMs(),
                            stalls.longestCpuMs(), memoryMb("VmHWM:"), memoryMb("VmRSS:"));
                std::fflush(stdout);
                clickTab(view, NavigationItem::Home);
                waitMs(500);
            }
            if (status == 0)
                status = typeInTasksFilter(mainView());
            if (status == 0)
                status = boardInTasks(mainView());
            if (status == 0)
                status = focusSortAndGroupsInTasks(mainView());
        }
        stop = true;
        watcher.join();
        delegate.applicationWillTerminate();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
    }
    DaemonManager::shared().stopAll();
    return status;
}

} // namespace

// Names the events that took WINDOW_BENCH_SLOW_EVENTS ms or longer.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_threshold > 0 && m_depth > 0 && event->type() == QEvent::Paint) {
            // Within a slow window paint: which widgets' paints took a
            // millisecond or more.
            QElapsedTimer t;
            t.start();
            const bool result = QApplication::notify(receiver, event);
            if (t.nsecsElapsed() >= 1000000)
                m_paints += QByteArray("    paint of ") + receiver->metaObject()->className() + '/'
                    + receiver->objectName().toUtf8() + ": " + QByteArray::number(ms(t.nsecsElapsed()), 'f', 1)
                    + " ms\n";
            return result;
        }
        if (m_threshold <= 0 || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        m_paints.clear();
        QElapsedTimer t;
        t.start();
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const int type = event->type();
        const QByteArray name = receiver->metaObject()->className() + QByteArray("/") + receiver->objectName().toUtf8();
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double took = ms(t.nsecsElapsed());
        if (took >= m_threshold) {
            // Whether the thread worked, faulted memory in, waited (voluntary
            // switches) or was pushed off its core (involuntary ones); the
            // monotonic time lines it up with `perf record -k mono`.
            rusage after{};
            getrusage(RUSAGE_THREAD, &after);
            const auto msOf = [](const timeval &a, const timeval &b) {
                return double(b.tv_sec - a.tv_sec) * 1000.0 + double(b.tv_usec - a.tv_usec) / 1000.0;
            };
            timespec mono{};
            clock_gettime(CLOCK_MONOTONIC, &mono);
            std::printf("  slow event %d to %s: %.1f ms (user %.1f, system %.1f ms; faults %ld minor, %ld major; "
                        "switches %ld waiting, %ld pushed off), ending at %.1f ms, monotonic %.4f s\n",
                        type, name.constData(), took, msOf(before.ru_utime, after.ru_utime),
                        msOf(before.ru_stime, after.ru_stime), after.ru_minflt - before.ru_minflt,
                        after.ru_majflt - before.ru_majflt, after.ru_nvcsw - before.ru_nvcsw,
                        after.ru_nivcsw - before.ru_nivcsw, ms(benchClock().nsecsElapsed()),
                        double(mono.tv_sec) + double(mono.tv_nsec) / 1e9);
            std::fputs(m_paints.constData(), stdout);
            std::fflush(stdout);
        }
        return result;
    }
    double m_threshold = qEnvironmentVariable("WINDOW_BENCH_SLOW_EVENTS").toDouble();
    int m_depth = 0;
    QByteArray m_paints;
};

int main(int argc, char **argv)
{
    benchClock().start();
    TimedApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QByteArray arg = argc > 1 ? QByteArray(argv[1]) : QByteArray("10000");
    return run(arg.split('/').first().toInt(), arg.contains('/') ? arg.split('/').last().toInt() : 0);
}
