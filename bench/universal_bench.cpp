// Benchmark of the universal window's search: the fuzzy matching of every
// task title and tag on each keystroke of a typed query, over a generated
// list of tasks (titles in English and Danish, some with emoji and
// combining marks, two to three tags each). Prints the time of each
// keystroke's search and the slowest; one frame is 16.7 ms. The search
// runs three times: from the bare list (every text prepared and every
// result made on each keystroke); as the window's search runs it, over the
// list prepared once, each keystroke after the one before it, ranked with
// the first page of results made; and in the window itself (offscreen):
// each keystroke typed into the search field of a shown search view, timed
// until its rows are published, with the longest the main thread was busy
// at one stretch while typing.
//
//   universal_bench [tasks]   default: 10000
#include "universal/FuzzyMatcher.h"
#include "universal/SearchEngine.h"
#include "universal/SearchField.h"
#include "universal/SearchIndex.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <vector>

namespace {

QList<GTDTaskModel> universalBenchTasks(int count)
{
    const QStringList verbs = {"Call", "Email", "Review", "Draft", "Plan", "Buy", "Fix", "Ring til", "Køb",
                               "Skriv", "Book", "Prepare", "Send", "Read", "Organise", "Clean"};
    const QStringList objects = {"the weekly report", "Søren about the budget", "groceries for the week",
                                 "quarterly taxes", "the landing page copy", "æbler og pærer", "flight to Århus",
                                 "team offsite agenda", "dentist appointment", "car insurance renewal",
                                 "notes from the café meeting", "café\u0301 receipts", "birthday present 🎁",
                                 "project kickoff deck", "garden fence", "the bike's brakes"};
    const QStringList tags = {"work", "home", "errands", "phone", "computer", "reading", "waiting", "kontor",
                              "indkøb", "family"};
    const QStringList states = {"TODO", "NEXT", "WAITING", "SOMEDAY", "DONE"};
    QList<GTDTaskModel> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        GTDTaskModel task;
        task.id = QStringLiteral("task-%1").arg(i);
        task.title = verbs[i % verbs.size()] + QLatin1Char(' ') + objects[(i / verbs.size()) % objects.size()]
                     + QStringLiteral(" #%1").arg(i);
        task.state = states[i % states.size()];
        task.tags = {tags[i % tags.size()], tags[(i * 7 + 3) % tags.size()]};
        if (i % 3 == 0)
            task.tags << tags[(i * 5 + 1) % tags.size()];
        if (i % 4 == 0)
            task.projectName = QStringLiteral("Project %1").arg(i % 40);
        else
            task.areaName = QStringLiteral("Area %1").arg(i % 8);
        tasks.append(task);
    }
    return tasks;
}

double universalBenchMs(qint64 ns) { return double(ns) / 1e6; }

// The application, timing how long the main thread handles each event it
// delivers (the outermost delivery only: one stretch without answering).
class UniversalBenchApp : public QApplication
{
public:
    using QApplication::QApplication;
    double longest = 0.0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        longest = std::max(longest, universalBenchMs(timer.nsecsElapsed()));
        --m_depth;
        return handled;
    }

private:
    int m_depth = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // The window part runs offscreen, in a home of its own (the data
    // service finds no daemon there and keeps the list the bench gives).
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UniversalBenchApp app(argc, argv);
    // The data service's failed loads would log on every keystroke.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QList<GTDTaskModel> tasks = universalBenchTasks(count);
    std::printf("== %d tasks, %d tags in all\n", count,
                int(std::accumulate(tasks.cbegin(), tasks.cend(), qsizetype(0),
                                    [](qsizetype n, const GTDTaskModel &t) { return n + t.tags.size(); })));

    // Warm-up, so the first keystroke does not pay for first-use costs.
    SearchEngine::run(QStringLiteral("x"), SearchScope::all, tasks);

    // Each keystroke's search runs several times; the median is its figure
    // (the machine is shared, single runs are noisy), the fastest beside it.
    constexpr int runs = 15;
    double slowest = 0.0;
    double matchingSlowest = 0.0;
    for (const QString &typed : {QStringLiteral("weekly review"), QStringLiteral("søren"), QStringLiteral("café")}) {
        std::printf("typing \"%s\":  search median  fastest\n", qPrintable(typed));
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QString query = typed.left(length);
            std::vector<double> times;
            qsizetype hits = 0;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                const SearchEngine::Outcome outcome = SearchEngine::run(query, SearchScope::all, tasks);
                times.push_back(universalBenchMs(timer.nsecsElapsed()));
                hits = outcome.results.size();
            }
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            // The matching alone: every title and tag through the matcher.
            std::vector<double> matching;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                qsizetype matched = 0;
                for (const GTDTaskModel &task : tasks) {
                    matched += FuzzyMatcher::match(query, task.title).has_value();
                    for (const QString &tag : task.tags)
                        matched += FuzzyMatcher::match(query, tag).has_value();
                }
                matching.push_back(universalBenchMs(timer.nsecsElapsed()) + 0.0 * double(matched));
            }
            std::sort(matching.begin(), matching.end());
            matchingSlowest = std::max(matchingSlowest, matching[matching.size() / 2]);
            slowest = std::max(slowest, median);
            std::printf("  %-16s %7.2f ms %7.2f ms  %6lld hits   matching alone %6.2f ms\n",
                        qPrintable(QLatin1Char('"') + query + QLatin1Char('"')), median, times.front(), qlonglong(hits),
                        matching[matching.size() / 2]);
        }
    }
    std::printf("slowest keystroke (median): whole search %.2f ms, matching alone %.2f ms (one frame: 16.7 ms)\n",
                slowest, matchingSlowest);

    // As the window searches: the list prepared once, then the keystrokes
    // in the order typed, each run on a fresh index, so every keystroke
    // narrows from the one before exactly as when typing.
    QElapsedTimer build;
    build.start();
    { const SearchIndex once(tasks); }
    std::printf("preparing the list (once per data change, in the background): %.1f ms\n",
                universalBenchMs(build.nsecsElapsed()));
    double typedSlowest = 0.0;
    for (const QString &typed : {QStringLiteral("weekly review"), QStringLiteral("søren"), QStringLiteral("café")}) {
        std::vector<std::vector<double>> perLength(size_t(typed.size()));
        std::vector<qsizetype> hits(size_t(typed.size()));
        for (int run = 0; run < runs; ++run) {
            const auto index = std::make_shared<const SearchIndex>(tasks);
            for (qsizetype length = 1; length <= typed.size(); ++length) {
                QElapsedTimer timer;
                timer.start();
                const SearchEngine::Ranked ranked = SearchEngine::rank(typed.left(length), SearchScope::all, index,
                                                                       SearchModeViewModel::firstPage);
                perLength[size_t(length - 1)].push_back(universalBenchMs(timer.nsecsElapsed()));
                hits[size_t(length - 1)] = ranked.hits.size();
            }
        }
        std::printf("typing \"%s\" over the prepared list:  median  fastest\n", qPrintable(typed));
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            std::vector<double> &times = perLength[size_t(length - 1)];
            std::sort(times.begin(), times.end());
            typedSlowest = std::max(typedSlowest, times[times.size() / 2]);
            std::printf("  %-16s %7.2f ms %7.2f ms  %6lld hits\n",
                        qPrintable(QLatin1Char('"') + typed.left(length) + QLatin1Char('"')), times[times.size() / 2],
                        times.front(), qlonglong(hits[size_t(length - 1)]));
        }
    }
    std::printf("slowest keystroke over the prepared list (median): %.2f ms (one frame: 16.7 ms)\n", typedSlowest);

    // In the window: each keystroke from the field's change until its hits
    // are published, the list's rows included; and the longest the main
    // thread was busy at one stretch while typing: the field's change, or
    // the delivery of one event (a stretch that long is a window that does
    // not answer). The bench waits for each search as the window does, asleep.
    QObject store;
    SearchView view(&store);
    SearchModeViewModel *model = view.viewModel();
    model->setTaskSource([&tasks] { return tasks; });
    view.resize(900, 600);
    view.show();
    double windowSlowest = 0.0;
    double longestTurn = 0.0;
    bool typing = false;
    constexpr int windowRuns = 7;
    for (const QString &typed : {QStringLiteral("weekly review"), QStringLiteral("søren"), QStringLiteral("café")}) {
        std::vector<std::vector<double>> perLength(size_t(typed.size()));
        std::vector<qsizetype> hits(size_t(typed.size()));
        std::vector<int> rows(size_t(typed.size()));
        for (int run = 0; run < windowRuns; ++run) {
            view.searchField()->clear();
            QCoreApplication::processEvents();
            for (qsizetype length = 1; length <= typed.size(); ++length) {
                const quint64 published = model->publishedSearches();
                QElapsedTimer timer;
                timer.start();
                if (!typing)
                    app.longest = 0.0; // the window's first paint is not typing
                typing = true;
                view.searchField()->setText(typed.left(length));
                longestTurn = std::max(longestTurn, universalBenchMs(timer.nsecsElapsed()));
                while (model->publishedSearches() == published)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                // The rows laid out and painted once.
                QCoreApplication::processEvents();
                perLength[size_t(length - 1)].push_back(universalBenchMs(timer.nsecsElapsed()));
                hits[size_t(length - 1)] = model->results().size();
                rows[size_t(length - 1)] = view.resultList()->model()->rowCount();
            }
        }
        std::printf("typing \"%s\" in the window (keystroke to rows):  median  fastest\n", qPrintable(typed));
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            std::vector<double> &times = perLength[size_t(length - 1)];
            std::sort(times.begin(), times.end());
            windowSlowest = std::max(windowSlowest, times[times.size() / 2]);
            std::printf("  %-16s %7.2f ms %7.2f ms  %6lld hits %6d rows\n",
                        qPrintable(QLatin1Char('"') + typed.left(length) + QLatin1Char('"')), times[times.size() / 2],
                        times.front(), qlonglong(hits[size_t(length - 1)]), rows[size_t(length - 1)]);
        }
    }
    std::printf("slowest keystroke in the window (median): %.2f ms; longest main-thread stretch while typing: %.2f ms"
                " (one frame: 16.7 ms)\n",
                windowSlowest, std::max(longestTurn, app.longest));
    return 0;
}
