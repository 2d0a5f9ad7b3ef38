// Benchmark of an area's project list over many projects served by the real
// halvornd: the dashboard's assembly (halvornd's task and project rows of
// the area, its config and archive lists, matched to the area; the same
// from the whole lists for comparison), the list's rows for the
// projects, a key move through every task, opening every project, and the
// slowest frame while scrolling, closed and open.
//
//   areas_bench [projects] [open]   defaults: 10000 projects, 2000 opened
#include "areas/AreaDashboardAssembly.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectModel.h"
#include "areas/AreaProjectsPane.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <vector>

namespace {
double areasMs(qint64 ns) { return double(ns) / 1e6; }

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With an
// even count it returns the upper of the two middle values: index 2 of 4; of 5 values it is index
// 2 as well, the true middle.
double areasMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Scrolls the list from top to bottom a third of a page at a time and times
// each repaint.
void areasScroll(AreaProjectList *list, const char *label)
{
    QScrollBar *bar = list->verticalScrollBar();
    std::vector<double> frames;
    QElapsedTimer timer;
    // The step is at least 1, since a page step below 3 would divide to 0 and the loop would not
    // advance. A maximum of 1000 with a page step of 900 gives frames at 0, 300, 600 and 900.
    // Position 0 is visited even when nothing scrolls, so the frame list is not empty for the
    // median.
    for (int value = 0; value <= bar->maximum(); value += qMax(1, bar->pageStep() / 3)) {
        bar->setValue(value);
        // Restarted after the scroll bar has moved, so the figure is painting alone. repaint()
        // paints before it returns, where update() would only queue the work and the timer would
        // miss it.
        timer.restart();
        list->viewport()->repaint();
        frames.push_back(areasMs(timer.nsecsElapsed()));
    }
    // Back to the top, so that the next phase starts from the first rows.
    bar->setValue(0);
    std::printf("scroll, %s: %zu frames, median %.2f ms, slowest %.2f ms\n", label, frames.size(),
                areasMedian(frames), *std::max_element(frames.begin(), frames.end()));
}
} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. A value already in the environment wins, so the benchmark can also be run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int projects = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Held to the number of projects because the opening loop below indexes the loaded projects up
    // to this count: 500 projects with no second argument open 500, not 2000.
    const int opened = std::min(projects, argc > 2 ? std::atoi(argv[2]) : 2000);
    TempHome home;
    Defaults::resetForTesting();

    // One area's projects, fifty to a file, each with a next action, a
    // waiting-for item, and every third a task done this week; a second
    // area of the same size that the dashboard must skip.
    const QByteArray closed = "CLOSED: [" + QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd ddd hh:mm")).toLatin1() + "]\n";
    for (const char *area : {"Work", "Home"}) {
        QByteArray text;
        int file = 0;
        for (int i = 0; i < projects; ++i) {
            // The area is part of the number, as in work-17, so the IDs built from it
            // (proj-work-17, task-a-work-17) differ between the two areas.
            const QByteArray n = QByteArray(area).toLower() + '-' + QByteArray::number(i);
            text += "* PROJECT Project " + n + " [0/2]\n:PROPERTIES:\n:ID: proj-" + n + "\n:END:\n";
            text += "** NEXT Plan step " + n + "\n:PROPERTIES:\n:ID: task-a-" + n + "\n:Effort: 0:30\n:END:\n";
            text += "** WAITING Answer from supplier " + n + "\n:PROPERTIES:\n:ID: task-b-" + n + "\n:END:\n";
            if (i % 3 == 0)
                text += "** DONE Sent the brief " + n + "\n" + closed + ":PROPERTIES:\n:ID: task-c-" + n + "\n:END:\n";
            // The second condition writes out the remainder: 120 projects make files of 50, 50 and
            // 20. File numbers start again at 0 for each area, in that area's own directory.
            if ((i + 1) % 50 == 0 || i + 1 == projects) {
                home.writeFile(QStringLiteral("Documents/GTD/Areas/%1/projects-%2.org").arg(QLatin1String(area)).arg(file++),
                               text);
                text.clear();
            }
        }
    }
    home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO One\n");
    // The id given here is what load(), assemble() and the area_id parameter below refer to; the
    // dir ties it to the files written above.
    home.writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                   "version: 1\nareas:\n    -   id: \"work\"\n        name: \"Work\"\n        dir: \"Areas/Work\"\n"
                   "    -   id: \"home\"\n        name: \"Home\"\n        dir: \"Areas/Home\"\n");
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    if (!daemon->isReady()) {
        std::fprintf(stderr, "halvornd did not start: %s\n", qPrintable(daemon->error()));
        return 1;
    }
    // Each project has three headings and every third, starting with the first, has a fourth, so
    // the division rounds up: 10,000 projects give 3,334 done tasks and 2 * (30,000 + 3,334) =
    // 66,668 headings.
    std::printf("== %d projects in the area (%d in another), %d headings in all; halvornd running\n", projects, projects,
                2 * (projects * 3 + (projects + 2) / 3));

    // halvornd answers once its first scan is done; that wait is not timed.
    QElapsedTimer timer;
    timer.start();
    daemon->query(QJsonObject{{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("metrics")}},
                  std::chrono::seconds(600));
    std::printf("first answer after the scan: %.1f ms\n", areasMs(timer.nsecsElapsed()));

    // The dashboard's load: the reads (past the cache) and the assembly.
    AreaDashboardViewModel model;
    timer.restart();
    model.load(QStringLiteral("work"), 4, true);
    // load() is followed by a wait that keeps the event loop running until the model stops
    // loading, so the time printed includes the polling of that wait. Ten minutes without an end
    // counts as a failure.
    if (!QTest::qWaitFor([&] { return !model.isLoading(); }, 600000)) {
        std::fprintf(stderr, "the dashboard did not load\n");
        return 1;
    }
    std::printf("dashboard load (reads and assembly): %.1f ms, %lld projects\n", areasMs(timer.nsecsElapsed()),
                qlonglong(model.data().projects.size()));
    // The same load again, in a process whose memory the first one warmed.
    std::vector<double> reloads;
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        model.load(QStringLiteral("work"), 4, true);
        if (!QTest::qWaitFor([&] { return !model.isLoading(); }, 600000)) {
            std::fprintf(stderr, "the dashboard did not load again\n");
            return 1;
        }
        reloads.push_back(areasMs(timer.nsecsElapsed()));
    }
    std::printf("dashboard load again: median %.1f ms\n", areasMedian(reloads));
    // The same lists, asked for once more, for the assembly on its own.
    auto data = [&](const char *module, const char *cmd) {
        // A clock of its own, so asking for a list leaves the outer timer alone. It covers the
        // whole round trip up to the JSON value, not only the daemon's share.
        QElapsedTimer clock;
        clock.start();
        const QJsonValue value = daemon->query(QJsonObject{{QStringLiteral("module"), QLatin1String(module)},
                                                           {QStringLiteral("cmd"), QLatin1String(cmd)}},
                                               std::chrono::seconds(300))
                                     .value(QStringLiteral("data"));
        std::printf("  %s %s: %.1f ms\n", module, cmd, areasMs(clock.nsecsElapsed()));
        return value;
    };
    AreaDashboardAssembly::Inputs in;
    // A reply without the expected array or object turns into an empty one here, as Qt's
    // conversions do. The project count compared after each assembly is what would show it.
    in.tasks = data("gtd", "tasks").toArray();
    in.projects = data("gtd", "projects").toArray();
    in.config = data("config", "get").toObject();
    in.archived = data("gtd", "archived").toArray();
    std::vector<double> assemblies;
    for (int run = 0; run < 5; ++run) {
        // The lists are already in memory, so only the matching and assembling is timed. The
        // result is destroyed at the end of the pass, after the reading was taken.
        timer.restart();
        const DashboardData data =
            AreaDashboardAssembly::assemble(in, QStringLiteral("work"), 4, QDateTime::currentDateTime(), Qt::Monday);
        assemblies.push_back(areasMs(timer.nsecsElapsed()));
        // Compares the number of projects only, against the model loaded earlier. A difference
        // goes to stderr and the run continues, so the figures are printed either way.
        if (data.projects.size() != model.data().projects.size())
            std::fprintf(stderr, "the assembly differs from the load\n");
    }
    std::printf("  of which the assembly alone (%lld task rows, %lld project rows): median %.1f ms\n",
                qlonglong(in.tasks.size()), qlonglong(in.projects.size()), areasMedian(assemblies));
    // What the load asks for now: the area's rows only.
    auto areaData = [&](const char *cmd) {
        QElapsedTimer clock;
        clock.start();
        const QJsonValue value = daemon->query(QJsonObject{{QStringLiteral("module"), QStringLiteral("gtd")},
                                                           {QStringLiteral("cmd"), QLatin1String(cmd)},
                                                           {QStringLiteral("params"),
                                                            QJsonObject{{QStringLiteral("area_id"), QStringLiteral("work")}}}},
                                               std::chrono::seconds(300))
                                     .value(QStringLiteral("data"));
        std::printf("  gtd %s of the area: %.1f ms\n", cmd, areasMs(clock.nsecsElapsed()));
        return value;
    };
    // Starts as a copy, so config and archive list are the same as in the assembly over the whole
    // lists; only the task and project rows are replaced. A difference between the two medians
    // then comes from the rows alone.
    AreaDashboardAssembly::Inputs area = in;
    area.tasks = areaData("tasks").toArray();
    area.projects = areaData("projects").toArray();
    std::vector<double> areaAssemblies;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        const DashboardData data =
            AreaDashboardAssembly::assemble(area, QStringLiteral("work"), 4, QDateTime::currentDateTime(), Qt::Monday);
        areaAssemblies.push_back(areasMs(timer.nsecsElapsed()));
        if (data.projects.size() != model.data().projects.size())
            std::fprintf(stderr, "the assembly of the area's rows differs from the load\n");
    }
    std::printf("  the assembly over the area's rows (%lld task rows, %lld project rows): median %.1f ms\n",
                qlonglong(area.tasks.size()), qlonglong(area.projects.size()), areasMedian(areaAssemblies));

    // The load's own steps: the area's rows in the compact form, asked and
    // read, and the assembly over them.
    std::vector<double> areaReads;
    // Declared outside the loop because the rows of the last pass are used further on. Each pass
    // overwrites the one before, so the check after the loop looks at the last read only, and it
    // must come before the optional is dereferenced.
    std::optional<AreaDashboardAssembly::Rows> areaRows;
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        areaRows = AreaDashboardAssembly::fetchAreaRows(QStringLiteral("work"));
        areaReads.push_back(areasMs(timer.nsecsElapsed()));
    }
    if (!areaRows) {
        std::fprintf(stderr, "the area's rows could not be read\n");
        return 1;
    }
    // Config is filled in from the earlier reply and the archive list is emptied, both outside the
    // timed reads. This assembly therefore has no archived entries to go through, unlike the two
    // before it.
    areaRows->config = in.config;
    areaRows->archived = {};
    std::printf("the area's rows, compact, asked and read: median %.1f ms (%lld rows, %lld projects)\n",
                areasMedian(areaReads), qlonglong(areaRows->tasks.size()), qlonglong(areaRows->projects.size()));
    std::vector<double> rowAssemblies;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        const DashboardData data =
            AreaDashboardAssembly::assembleRows(*areaRows, QStringLiteral("work"), 4, QDateTime::currentDateTime(), Qt::Monday);
        rowAssemblies.push_back(areasMs(timer.nsecsElapsed()));
        if (data.projects.size() != model.data().projects.size())
            std::fprintf(stderr, "the assembly of the read rows differs from the load\n");
    }
    std::printf("  the assembly over them: median %.1f ms\n", areasMedian(rowAssemblies));

    auto *pane = new AreaProjectsPane(QStringLiteral("work"));
    ThemeAwareView host(pane);
    // A fixed size keeps the number of visible rows, and with it the scroll step and the cost of a
    // frame, comparable between runs.
    host.resize(900, 900);
    host.show();
    // The list has to be on screen before anything below is timed, since painting and layout of a
    // hidden window would be skipped or put off.
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    AreaProjectList *list = pane->list();
    std::vector<double> rows;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        pane->setProjects(model.data().projects);
        // Handles the events that setProjects() left queued, so that deferred layout and painting
        // fall inside the measured time.
        QApplication::processEvents();
        rows.push_back(areasMs(timer.nsecsElapsed()));
    }
    std::printf("project rows (%d, all closed): median %.1f ms, slowest %.1f ms\n", list->model()->rowCount(),
                areasMedian(rows), *std::max_element(rows.begin(), rows.end()));
    areasScroll(list, "every project closed");

    // A key move walks the order of every task of every project.
    list->setFocus();
    std::vector<double> keys;
    for (int run = 0; run < 9; ++run) {
        timer.restart();
        // keyClick() delivers press and release directly to the list and returns once they are
        // handled, so the handler's work is in the figure. Nine presses follow one another, each
        // starting from where the last one ended.
        QTest::keyClick(list, 'j');
        keys.push_back(areasMs(timer.nsecsElapsed()));
    }
    std::printf("key move (j) over %lld tasks: median %.1f ms, slowest %.1f ms\n", qlonglong(pane->taskOrder().size()),
                areasMedian(keys), *std::max_element(keys.begin(), keys.end()));
    QTest::keyClick(list, Qt::Key_Escape);

    timer.restart();
    for (int p = 0; p < opened; ++p)
        list->setProjectOpen(model.data().projects.at(p).id, true);
    // Run once after the loop rather than per project, so the time is that of opening them all and
    // then settling the view in one go.
    QApplication::processEvents();
    // rowCount() without a parent counts the top-level rows; the loop then adds the child rows of
    // the first projects, as many as were opened. The timer is still running, so the figure
    // printed below includes this count.
    int shownRows = list->model()->rowCount();
    for (int p = 0; p < opened; ++p)
        shownRows += list->model()->rowCount(list->projectModel()->projectIndex(p));
    std::printf("opening %d projects (%d rows shown): %.1f ms\n", opened, shownRows, areasMs(timer.nsecsElapsed()));
    areasScroll(list, "projects open");

    // Hands over the same projects again, this time to a list with rows open, for comparison with
    // the closed case timed earlier.
    timer.restart();
    pane->setProjects(model.data().projects);
    QApplication::processEvents();
    std::printf("a reload with %d projects open: %.1f ms\n", opened, areasMs(timer.nsecsElapsed()));
    daemon->stop();
    return 0;
}
