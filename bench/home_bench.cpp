// Benchmark of the home page over a large GTD tree served by the real
// halvornd: the full load (both daemon requests, selection, calendar) until
// the page publishes, the row build, and the slowest frame while scrolling
// the page from top to bottom with every active project open.
//
//   home_bench [headings]   default: 10000
#include "GtdTreeGenerator.h"

#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "home/HomeLoader.h"
#include "home/HomeContentView.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes nanoseconds, the unit of QElapsedTimer::nsecsElapsed(), so 2500000 becomes 2.5 and
// fractions of a millisecond survive.
double ms(qint64 ns) { return double(ns) / 1e6; }

// Picks an actual sample at index size * p, rounded down, with no interpolation: five values at
// 0.5 give index 2, the true median, while four give index 2, the upper of the middle pair. The
// clamp to the last index keeps p = 1.0 in range. The list must hold at least one value, because
// size() - 1 is unsigned. It is taken by value, so sorting leaves the caller's order alone.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the default has to be in
    // the environment first. A platform already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi yields 0 for text that is not a number, so a mistyped argument asks for 0 headings, not
    // the default.
    const int headings = argc > 1 ? std::atoi(argv[1]) : 10000;

    TempHome home;
    Defaults::resetForTesting();
    // The tree is written before the daemon starts, so its files are already there at startup. The
    // returned counts feed the summary line below.
    const auto tree = GtdTreeGenerator::generate(home.filePath(QStringLiteral("Documents/GTD")), headings);
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    if (!daemon->isReady()) {
        std::fprintf(stderr, "halvornd did not start: %s\n", qPrintable(daemon->error()));
        return 1;
    }
    auto bridge = DaemonUnderTest::bridge(home);
    std::printf("== %d headings in %d files; halvornd and halvorn-bridge running\n", tree.headings, tree.files);

    // No time window on either list, so the page holds as much as it can.
    const QString all = QStringLiteral(
        R"({"showNext":true,"showTodo":true,"showWaiting":false,"showSomeday":false,"showDone":false,"showCancelled":false,)"
        R"("sortBy":"state","sortAscending":true,"showOverdueOnly":false,"showFocusOnly":false,"showTodayOnly":false,)"
        R"("showNextWeekOnly":false,"showNextMonthOnly":false})");
    Defaults::standard().setValue(QStringLiteral("home.taskFilter"), all);
    Defaults::standard().setValue(QStringLiteral("home.projectFilter"), all);

    // The parts of one load, measured alone.
    {
        // Each start() resets the same timer, so every reading covers one step and not the sum of
        // those before it.
        QElapsedTimer part;
        part.start();
        const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"), QJsonObject{});
        const double tasksMs = ms(part.nsecsElapsed());
        part.start();
        const auto projects = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"), QJsonObject{});
        const double projectsMs = ms(part.nsecsElapsed());
        part.start();
        HomeLoader::load({}, CalendarFilterSettings{}, QDate::currentDate());
        // A failed tasks query prints as 0 rows, so a zero here does not prove that the tree is
        // empty.
        std::printf("parts: gtd/tasks %.1f ms (%lld rows), gtd/projects %.1f ms, whole loader %.1f ms\n", tasksMs,
                    static_cast<long long>(tasks ? tasks->toArray().size() : 0), projectsMs, ms(part.nsecsElapsed()));
    }

    auto *page = new HomeContentView(nullptr, {});
    ThemeAwareView window(page);
    window.resize(1280, 860);
    HomeViewModel *model = page->viewModel();

    std::vector<double> loads;
    QElapsedTimer timer;
    for (int round = 0; round < 6; ++round) {
        // Clearing the shared cache before every round keeps a round from reusing what the
        // previous one left there.
        GTDCache::shared().clear();
        // The counter is read before the load is triggered, so a publish can't slip in between and
        // leave the wait below hanging until its timeout.
        const quint64 before = model->loadsPublished();
        timer.start();
        if (round == 0)
            window.show(); // the first load starts when the page comes on screen
        else
            model->reload();
        // qWaitFor keeps processing events while it polls, which lets the page work during the
        // wait. It gives up after 120000 ms, two minutes per round.
        if (!QTest::qWaitFor([&] { return model->loadsPublished() > before; }, 120000)) {
            std::fprintf(stderr, "the load did not finish\n");
            return 1;
        }
        loads.push_back(ms(timer.nsecsElapsed()));
    }
    const HomeSnapshot &snapshot = model->snapshot();
    std::printf("work base %lld tasks, %lld active projects, %lld stuck projects\n",
                static_cast<long long>(snapshot.todayTasks.size()), static_cast<long long>(snapshot.activeProjects.size()),
                static_cast<long long>(snapshot.stuckProjects.size()));
    // The first load also includes showing the window, so it is reported apart. The other five are
    // sorted and the third smallest is printed.
    std::printf("full load until published: first %.1f ms, median of the next five %.1f ms\n", loads.front(),
                percentile(std::vector<double>(loads.begin() + 1, loads.end()), 0.5));

    // The call is a toggle, so it is made only when some active project is still closed.
    if (!model->allActiveProjectsExpanded())
        model->toggleAllProjects();
    timer.start();
    const QList<HomeRow> rows = HomeRowsModel::build(*model);
    std::printf("row build: %lld rows in %.1f ms\n", static_cast<long long>(rows.size()), ms(timer.nsecsElapsed()));

    // Pending events are handled before the scroll bar is used, so that queued updates from the
    // expansion are not left for the first timed frame.
    QApplication::processEvents();
    QScrollBar *bar = page->listView()->verticalScrollBar();
    std::vector<double> frames;
    // Steps start at 0, so even a page that fits without scrolling gives one frame and the
    // statistics below have a sample. With a maximum of 1000 the positions are 0, 120 and so on up
    // to 960, nine frames.
    for (int value = 0; value <= bar->maximum(); value += 120) {
        timer.start();
        bar->setValue(value);
        // repaint() paints before it returns, whereas update() would only queue the work and the
        // timer would miss it. The scroll itself is timed too.
        page->listView()->viewport()->repaint();
        frames.push_back(ms(timer.nsecsElapsed()));
    }
    // With few frames the p95 equals the slowest one: nine frames give index 8, the last. With 100
    // frames it is index 95, which leaves four slower samples out.
    std::printf("scrolling %lld frames of 120 px through %d px: slowest %.2f ms, p95 %.2f ms, median %.2f ms\n",
                static_cast<long long>(frames.size()), bar->maximum(), *std::max_element(frames.begin(), frames.end()),
                percentile(frames, 0.95), percentile(frames, 0.5));
    return 0;
}
