// Benchmark of the References screen over a References.org of many
// references served by the real halvornd: the load until the list shows
// (the daemon's replies, the models, filtering, date order and sections),
// a search typed into the field, and the slowest frame while scrolling the
// list from top to bottom.
//
//   references_bench [references]   default: 10000
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "references/ReferenceListModel.h"
#include "references/ReferencesView.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double refsBenchMs(qint64 ns) { return double(ns) / 1e6; }

// Sorts a copy and takes the value at n * p, rounded down: five values at 0.5 give index 2, 200
// values at 0.95 give index 190. The cap keeps p = 1 on the last value. The list must not be
// empty, since size() - 1 would wrap around.
double refsBenchQuantile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

// Everything is derived from the index, with no randomness, so the same count gives the same file
// on every run and timings can be compared.
QByteArray referencesOrg(int count)
{
    static const char *types[] = {"file", "url", "note", "email", "event"};
    // "filed" is listed twice, so half of the references are filed and a quarter each are inbox
    // and archived.
    static const char *statuses[] = {"inbox", "filed", "filed", "archived"};
    QByteArray org;
    // Room for about 320 bytes per reference saves repeated reallocation; the text can still grow
    // past it.
    org.reserve(count * 320);
    for (int i = 0; i < count; ++i) {
        // Days stop at 28 so that each date exists in every month. Reference 30 gets day 3 of
        // month 2, that is 2024-02-03; after 28 * 12 = 336 references the dates repeat.
        const int day = 1 + i % 28;
        const int month = 1 + (i / 28) % 12;
        org += "* Reference number " + QByteArray::number(i) + " about topic " + QByteArray::number(i % 97);
        // Tags belong at the end of the heading line, so they are added before its line break.
        if (i % 3 == 0)
            org += "    :tag" + QByteArray::number(i % 7) + ":paper:";
        org += "\n:PROPERTIES:\n:ID: ref-" + QByteArray::number(i) + "\n:REF_TYPE: " + types[i % 5]
               + "\n:REF_URI: https://example.org/doc/" + QByteArray::number(i) + "\n:REF_STATUS: " + statuses[i % 4]
               + "\n";
        // The types also cycle by five, so every reference with an area is of type "file". This
        // and the project line must come before :END: to be part of the property drawer.
        if (i % 5 == 0)
            org += ":AREA: home\n";
        if (i % 11 == 0)
            org += ":PROJECT: proj-" + QByteArray::number(i % 13) + "\n";
        org += ":CREATED: [2024-" + QByteArray::number(month).rightJustified(2, '0') + "-"
               + QByteArray::number(day).rightJustified(2, '0') + " Mon 10:00]\n:END:\n";
    }
    return org;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;

    TempHome home;
    Defaults::resetForTesting();
    home.writeFile(QStringLiteral("Documents/GTD/References.org"), referencesOrg(count));
    home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Something\n");
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    if (!daemon->isReady()) {
        std::fprintf(stderr, "halvornd did not start: %s\n", qPrintable(daemon->error()));
        return 1;
    }
    std::printf("== %d references; halvornd running\n", count);
    // Archived open too, so every reference has a row.
    Defaults::standard().setValue(QStringLiteral("references.section.archived"), true);

    auto *view = new ReferencesView;
    ThemeAwareView window(view);
    window.resize(1100, 800);
    window.show();
    std::vector<double> loads;
    QElapsedTimer timer;
    // Round 0 requests nothing: it waits for the load that comes with showing the window, and its
    // clock starts once show() has returned. Rounds 1 to 5 each ask for a load themselves.
    for (int round = 0; round < 6; ++round) {
        // Read before the load is requested, so that the wait below ends on a load finished in
        // this round and not on an earlier one.
        const int before = view->loadCount();
        timer.start();
        if (round > 0)
            view->loadReferences();
        if (!QTest::qWaitFor([&] { return view->loadCount() > before; }, 120000)) {
            std::fprintf(stderr, "the load did not finish\n");
            return 1;
        }
        // Still inside the timed span, so that list updates waiting in the event queue are
        // counted.
        QApplication::processEvents();
        loads.push_back(refsBenchMs(timer.nsecsElapsed()));
    }
    std::printf("loaded %lld references, %d rows\n", static_cast<long long>(view->references().size()),
                view->listModel()->rowCount());
    // The first load is kept apart so that it does not colour the median of the repeats.
    std::printf("load until the list shows: first %.1f ms, median of the next five %.1f ms\n", loads.front(),
                refsBenchQuantile(std::vector<double>(loads.begin() + 1, loads.end()), 0.5));

    // Looked up by object name, as the list is below. findChild returns null when nothing matches,
    // so a name changed in the view has to be changed here as well.
    auto *search = view->findChild<QLineEdit *>(QStringLiteral("referencesSearch"));
    timer.start();
    // Topics are the index modulo 97, so at the default count 103 titles end in "topic 42", from
    // reference 42 to 9936.
    search->setText(QStringLiteral("topic 42"));
    QApplication::processEvents();
    std::printf("search \"topic 42\": %d rows in %.1f ms\n", view->listModel()->rowCount(),
                refsBenchMs(timer.nsecsElapsed()));
    search->clear();
    QApplication::processEvents();

    auto *list = view->findChild<QListView *>(QStringLiteral("referencesList"));
    QScrollBar *bar = list->verticalScrollBar();
    std::vector<double> frames;
    // Fixed steps from the top, so the last one can stop short of the end: a maximum of 1000 ends
    // at 960. The clock starts before the bar moves, so a frame includes the scrolling as well as
    // the repaint.
    for (int value = 0; value <= bar->maximum(); value += 120) {
        timer.start();
        bar->setValue(value);
        list->viewport()->repaint();
        frames.push_back(refsBenchMs(timer.nsecsElapsed()));
    }
    // The maximum and the quantiles all need at least one frame.
    if (!frames.empty())
        std::printf("scroll: %lld frames of 120 px through %d px: slowest %.2f ms, p95 %.2f ms, median %.2f ms\n",
                    static_cast<long long>(frames.size()), bar->maximum(),
                    *std::max_element(frames.begin(), frames.end()), refsBenchQuantile(frames, 0.95),
                    refsBenchQuantile(frames, 0.5));
    return 0;
}
