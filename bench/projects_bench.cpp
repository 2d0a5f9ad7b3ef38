// Benchmark of the projects sidebar over 10,000 projects served by the real
// halvornd: the view model's load, the build of the sidebar's rows with
// every group open (filter, grouping, ordering and the list model), one
// search keystroke, and the slowest frame while scrolling the list.
//
//   projects_bench [projects]   default: 10000
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectSidebarModel.h"
#include "projects/ProjectsViewModel.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// QElapsedTimer counts nanoseconds, so 1,500,000 comes out as 1.5.
double projectsMs(qint64 ns) { return double(ns) / 1e6; }

// Takes its own copy of the samples, so sorting does not disturb the caller's order. It needs at
// least one value. With seven samples it returns index 3, the true middle; with an even number it
// returns the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The position in this table ties the data together: it picks a project's area, its folder and the
// area's sort order. Each name also serves as a folder name and, in lower case, as the area's id
// in the config.
const char *const areaNames[] = {"Work", "Home", "Health", "Garden", "Finance", "Travel", "Learning", "Family",
                                 "Friends", "Car", "House", "Writing", "Music", "Sport", "Volunteering", "Admin"};
} // namespace

// The stages build on each other: the org files and the config are written, halvornd is started on
// them, its scan is waited out, and only then are the requests, the view model and the sidebar
// timed. A stage that cannot be completed ends the run with exit code 1.
int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the default has to be in
    // the environment before that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int projects = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Declared before the daemon, so on return the daemon object is destroyed first and the home
    // it serves goes last.
    TempHome home;
    Defaults::resetForTesting();

    // Projects spread over the areas' folders, forty to a file, each with a
    // next action and a waiting-for item; one in seven has no next action.
    const int areas = int(std::size(areaNames));
    // One slot for each area and file number. For 10,000 projects that is 625 per area, giving 16
    // + 1 file numbers and 272 slots. The extra one covers the remainder lost in projects / areas:
    // with 641 projects the last one needs a second file although 641 / 16 is just 40.
    QList<QByteArray> files(areas * ((projects / areas + 39) / 40 + 1));
    for (int i = 0; i < projects; ++i) {
        const int area = i % areas;
        // Project 1000 falls in area 8 (Friends); it is number 62 there, so it goes to the second
        // file, slot 8 + 16 * 1 = 24.
        const int file = area + areas * ((i / areas) / 40);
        QByteArray &text = files[file];
        const QByteArray n = QByteArray::number(i);
        text += "* PROJECT Project " + n + " of " + areaNames[area] + " [0/2]\n:PROPERTIES:\n:ID: proj-" + n
                + "\n:OUTCOME: Outcome " + n + "\n:END:\n";
        text += (i % 7 == 0 ? "** TODO Plan step " : "** NEXT Plan step ") + n + "\n:PROPERTIES:\n:ID: task-a-" + n
                + "\n:END:\n";
        // The word "supplier" in these titles is what the search keystrokes further down spell
        // out. This is also the third heading of the project, which the projects * 3 in the
        // printed summary relies on.
        text += "** WAITING Answer from supplier " + n + "\n:PROPERTIES:\n:ID: task-b-" + n + "\n:END:\n";
    }
    // Slots that received no project are skipped, so no empty org files reach the daemon.
    for (int file = 0; file < files.size(); ++file) {
        if (files[file].isEmpty())
            continue;
        // Undoes the slot calculation: slot 24 gives area 24 % 16 = 8 and number 24 / 16 = 1,
        // hence Friends/projects-1.org.
        const QString path = QStringLiteral("Documents/GTD/Areas/%1/projects-%2.org")
                                 .arg(QLatin1String(areaNames[file % areas]))
                                 .arg(file / areas);
        home.writeFile(path, files[file]);
    }
    home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO One\n");
    // The areas are configured, so the sidebar groups the projects by them.
    QByteArray config = "version: 1\nareas:\n";
    for (int area = 0; area < areas; ++area) {
        const QByteArray name(areaNames[area]);
        // The dir has to name the same folder the project files were written to, or the projects
        // would not belong to the area. The sort orders run 0, 10, 20 and so on, in table order.
        config += "    -   id: \"" + name.toLower() + "\"\n        name: \"" + name + "\"\n        dir: \"Areas/" + name
                  + "\"\n        sort_order: " + QByteArray::number(area * 10) + "\n";
    }
    home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), config);
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    if (!daemon->isReady()) {
        std::fprintf(stderr, "halvornd did not start: %s\n", qPrintable(daemon->error()));
        return 1;
    }
    std::printf("== %d projects (%d headings) in %d areas; halvornd running\n", projects, projects * 3, areas);

    // halvornd answers once its first scan is done; that wait is not timed.
    QElapsedTimer scan;
    scan.start();
    // The reply is dropped. Without this wait the first request timed below would also carry the
    // cost of the scan.
    daemon->query(QJsonObject{{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("metrics")}},
                  std::chrono::seconds(300));
    std::printf("first answer after the scan: %.1f ms\n", projectsMs(scan.nsecsElapsed()));

    // The requests the view model's load makes, one at a time.
    const QJsonObject requests[] = {
        {{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("projects")}},
        {{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("review_projects")}},
        {{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("tasks")}},
        {{QStringLiteral("module"), QStringLiteral("config")}, {QStringLiteral("cmd"), QStringLiteral("areas")},
         {QStringLiteral("action"), QStringLiteral("list")}},
    };
    // An empty reply is marked in the output and does not stop the run, so a time with that mark
    // is not a valid measurement.
    for (const QJsonObject &request : requests) {
        QElapsedTimer clock;
        clock.start();
        const QJsonObject reply = daemon->query(request, std::chrono::seconds(120));
        std::printf("  %s %s: %.1f ms%s\n", qPrintable(request.value(QStringLiteral("module")).toString()),
                    qPrintable(request.value(QStringLiteral("cmd")).toString()), projectsMs(clock.nsecsElapsed()),
                    reply.isEmpty() ? " (no reply)" : "");
    }

    // The sidebar keeps working with this model through a pointer, so it is declared before the
    // host window and outlives it.
    ProjectsViewModel model;
    QElapsedTimer timer;
    timer.start();
    model.loadProjects();
    // qWaitFor keeps the event loop running, which lets replies arrive while this thread waits.
    // The limit is five minutes.
    if (!QTest::qWaitFor([&] { return model.hasLoaded() && !model.isLoading(); }, 300000)) {
        std::fprintf(stderr, "the projects did not load\n");
        return 1;
    }
    std::printf("view model load (projects, review, areas, task titles): %.1f ms (%lld projects)\n",
                projectsMs(timer.nsecsElapsed()), qlonglong(model.projects().size()));

    auto *sidebar = new ProjectSidebar(&model, false);
    ThemeAwareView host(sidebar);
    host.resize(320, 900);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    // The toggle runs only when no group is open; a sidebar that comes up with open groups is left
    // as it is.
    if (sidebar->expandedAreas().isEmpty())
        sidebar->toggleAllAreas();
    QApplication::processEvents();

    std::vector<double> builds;
    for (int run = 0; run < 7; ++run) {
        timer.restart();
        // Only the call itself is timed; no events are processed in between, so painting that is
        // merely scheduled stays out of the figure.
        sidebar->rebuild();
        builds.push_back(projectsMs(timer.nsecsElapsed()));
    }
    std::printf("sidebar rows, every group open: median %.1f ms, slowest %.1f ms over %zu builds (%d rows)\n",
                median(builds), *std::max_element(builds.begin(), builds.end()), builds.size(),
                sidebar->model()->rowCount());

    // Repeats the work in two separately timed parts. These are runs of their own, so the two
    // medians need not add up to the median above.
    std::vector<double> filters;
    std::vector<double> models;
    for (int run = 0; run < 7; ++run) {
        timer.restart();
        const QList<ProjectItem> shown = sidebar->filteredProjects();
        filters.push_back(projectsMs(timer.nsecsElapsed()));
        // A fresh model for each run, attached to no view, so every rebuild starts from empty and
        // no view reacts to it.
        ProjectSidebarModel rows;
        timer.restart();
        rows.rebuild(shown, model.areas(), sidebar->expandedAreas());
        models.push_back(projectsMs(timer.nsecsElapsed()));
    }
    std::printf("  of which the filter: median %.1f ms; grouping, ordering and rows: median %.1f ms\n",
                median(filters), median(models));

    // One keystroke in the search field filters every project and its tasks.
    std::vector<double> keystrokes;
    for (const char *text : {"s", "su", "sup", "supp", "supplier 12"}) {
        timer.restart();
        // setText replaces the whole text, so the last step jumps from "supp" to "supplier 12" at
        // once. Events are processed before the clock is read, so that work queued by the change
        // counts too.
        sidebar->searchField()->setText(QLatin1String(text));
        QApplication::processEvents();
        keystrokes.push_back(projectsMs(timer.nsecsElapsed()));
    }
    std::printf("search keystroke: median %.1f ms, slowest %.1f ms\n", median(keystrokes),
                *std::max_element(keystrokes.begin(), keystrokes.end()));
    // Brings back the full list, so that the scroll below does not run over the search results.
    sidebar->searchField()->clear();
    QApplication::processEvents();

    QListView *list = sidebar->list();
    QScrollBar *bar = list->verticalScrollBar();
    std::vector<double> frames;
    // Moves a third of a page at a time, but at least 1: a page step below 3 would otherwise give
    // 0 and the loop would never end. Position 0 is painted even when there is nothing to scroll,
    // so there is a frame to report.
    for (int value = 0; value <= bar->maximum(); value += qMax(1, bar->pageStep() / 3)) {
        bar->setValue(value);
        // Restarted after the scroll bar has moved, so a frame's time is the repaint alone.
        // repaint() paints before it returns, whereas update() would only schedule it.
        timer.restart();
        list->viewport()->repaint();
        frames.push_back(projectsMs(timer.nsecsElapsed()));
    }
    std::printf("scroll: %zu frames, median %.2f ms, slowest %.2f ms\n", frames.size(), median(frames),
                *std::max_element(frames.begin(), frames.end()));
    daemon->stop();
    return 0;
}
