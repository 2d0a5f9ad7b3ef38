// Benchmark of the archive page over a large Archive.org served by the real
// halvornd: the load until the page shows its rows, a search over them, and
// the slowest frame while scrolling the list from top to bottom.
//
//   review_bench [entries]   default: 10000
#include "data/GTDCache.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "review/ArchiveContentView.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double reviewMs(qint64 ns) { return double(ns) / 1e6; }
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    TempHome home;
    Defaults::resetForTesting();
    QByteArray archive;
    archive.reserve(entries * 220);
    for (int i = 0; i < entries; ++i) {
        // Every seventh entry is a project, beginning with entry 0; the others are finished tasks.
        archive += (i % 7 == 0 ? "* PROJECT Archived project " : "* DONE Archived task ") + QByteArray::number(i) + "\n";
        archive += ":PROPERTIES:\n:ID: arch-" + QByteArray::number(i) + "\n";
        // Months run from 01 to 09 and days from 10 to 19, so the fixed digits always complete a
        // valid date: entry 25 gets 2026-08-15.
        archive += ":ARCHIVE_TIME: 2026-0" + QByteArray::number(1 + i % 9) + "-1" + QByteArray::number(i % 10)
                   + " Mon 10:00\n";
        // Entries share 50 source paths. They are only named here; none of those files is created
        // in the temporary home.
        archive += ":ARCHIVE_FILE: ~/Documents/GTD/Areas/Work/project-" + QByteArray::number(i % 50) + ".org\n:END:\n";
    }
    home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO One\n");
    home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), archive);
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    if (!daemon->isReady()) {
        std::fprintf(stderr, "halvornd did not start: %s\n", qPrintable(daemon->error()));
        return 1;
    }
    std::printf("== %d archived entries; halvornd running\n", entries);

    auto *page = new ArchiveContentView;
    ThemeAwareView host(page);
    host.resize(900, 700);
    QElapsedTimer timer;
    // Started before show(), because the page begins loading without being asked to here. No query
    // goes to halvornd first, so whatever remains of its scan counts towards this time.
    timer.start();
    host.show();
    // Waits for a finished load with no other still running, for at most two minutes.
    if (!QTest::qWaitFor([&] { return page->finishedLoads() >= 1 && !page->isLoading(); }, 120000)) {
        std::fprintf(stderr, "the archive did not load\n");
        return 1;
    }
    QApplication::processEvents();
    std::printf("load until the rows show: %.1f ms (%lld rows)\n", reviewMs(timer.nsecsElapsed()),
                qlonglong(page->archivedItems().size()));

    timer.restart();
    // At the default count fifteen titles contain "project 99": number 994 and the fourteen
    // multiples of seven from 9905 to 9996.
    page->setSearchText(QStringLiteral("project 99"));
    QApplication::processEvents();
    std::printf("search over all rows: %.1f ms (%lld match)\n", reviewMs(timer.nsecsElapsed()),
                qlonglong(page->filteredItems().size()));
    // An empty search text brings all rows back before the scroll.
    page->setSearchText(QString());
    QApplication::processEvents();

    auto *list = page->findChild<QListView *>(QStringLiteral("archiveList"));
    QScrollBar *bar = list->verticalScrollBar();
    std::vector<double> frames;
    // The lower bound of 1 keeps the loop moving when a third of the page step rounds down to 0.
    for (int value = 0; value <= bar->maximum(); value += qMax(1, bar->pageStep() / 3)) {
        bar->setValue(value);
        // Leaves the move of the scroll bar out, so only the repaint is measured.
        timer.restart();
        list->viewport()->repaint();
        frames.push_back(reviewMs(timer.nsecsElapsed()));
    }
    // Sorted in place, as the order of the frames no longer matters; the middle is then the median
    // and the last the slowest. The loop paints position 0 in any case, so the list is not empty.
    std::sort(frames.begin(), frames.end());
    std::printf("scroll: %zu frames, median %.2f ms, slowest %.2f ms\n", frames.size(), frames[frames.size() / 2],
                frames.back());
    daemon->stop();
    return 0;
}
