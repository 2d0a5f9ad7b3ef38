// The real halvornd with the whole machine within reach of its walks: a link
// to /proc or /sys and a bind mount of / inside the GTD folder are not
// entered, SIGTERM ends the daemon within the contract's 1.5 s in every
// phase of its start, and after a walk of a large linked tree (/usr) the
// daemon keeps neither the requests nor the processor busy with sweeps.
#include "GtdFixture.h"

#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace walkbounds {

// Far longer than a start or a request takes on a loaded machine, far
// shorter than the hangs the faults caused.
constexpr auto kWalkAnswerBound = 60s;
#if defined(TARSEL_SANITIZED_BUILD)
// Every call several times slower, and a leak check at exit: bounds in time
// say nothing there, so the sanitized run checks what is done, not how fast.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// What the contract gives a stop before the caller kills.
constexpr qint64 kStopBoundMs = kSanitized ? 15000 : 1500;
const char *const kSanitizedSkip = "walks of /usr take minutes in a sanitized build, and its timings mean nothing";

// What the daemon logs when its orderly stop overran and it ends at once.
const QByteArray kForcedExit = "exiting now";

bool logShows(DaemonUnderTest &daemon, const QByteArray &text)
{
    const auto until = std::chrono::steady_clock::now() + kWalkAnswerBound;
    while (!daemon.log().contains(text) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    return daemon.log().contains(text);
}

// Sends SIGTERM and returns how long the daemon took to end (-1: not within
// the answer bound); its exit status goes to `status`.
qint64 timedStop(DaemonUnderTest &daemon, int *status)
{
    QElapsedTimer took;
    took.start();
    daemon.process().sendSignal(SIGTERM);
    const std::optional<ChildExit> exit = daemon.process().waitForFinished(kWalkAnswerBound);
    if (!exit)
        return -1;
    *status = exit->kind == ChildExit::Kind::Exited ? exit->code : 128 + exit->code;
    return took.elapsed();
}

class WalkBoundsTest : public GtdFixture
{
protected:
    // A fresh home with the fixture's tree.
    void freshHome()
    {
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset(); // the home folder's variables go back before the next one sets them
        home = std::make_unique<TempHome>();
        writeTree();
    }

    void linkIn(const QString &target, const QString &rel)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(gtd(rel)).constData()), 0);
    }

    // halvornd in a mount namespace of its own in which `mountPoint` holds a
    // read-only bind mount of "/": the mount goes with the daemon, and the
    // test's own view of the home folder (which it removes) never has it.
    // Empty when such a mount is not permitted here, with the reason.
    QString startWithRootMountedAt(const QString &mountPoint)
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return QStringLiteral("no unshare program to make a private mount namespace");
        const QString script = QStringLiteral("mount --bind / \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$2\"");
        QProcess probe;
        probe.start(unshare, {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                              QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), mountPoint,
                              QStringLiteral("/bin/true")});
        if (!probe.waitForFinished(int(std::chrono::milliseconds(kWalkAnswerBound).count())) || probe.exitCode() != 0)
            return QStringLiteral("a bind mount in a private mount namespace is not permitted here: ")
                + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        daemon = DaemonUnderTest::launch(*home, unshare,
                                         {QStringLiteral("-m"), QStringLiteral("--propagation"),
                                          QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                          QStringLiteral("sh"), mountPoint,
                                          DaemonUnderTest::resourcesDir() + QStringLiteral("/halvornd")},
                                         home->cacheDir() + QStringLiteral("/halvorn.sock"),
                                         QStringLiteral("halvornd.log"), kWalkAnswerBound);
        return {};
    }

    // The tasks' titles, from a request that must answer within the bound.
    QSet<QString> titles()
    {
        QElapsedTimer took;
        took.start();
        const QJsonObject r = daemon->query({{QStringLiteral("module"), QStringLiteral("gtd")},
                                             {QStringLiteral("cmd"), QStringLiteral("tasks")}},
                                            kWalkAnswerBound);
        EXPECT_TRUE(r.value(QStringLiteral("success")).toBool()) << "no answer within " << took.elapsed() << " ms";
        std::cout << "gtd/tasks answered in " << took.elapsed() << " ms\n";
        QSet<QString> out;
        for (const QJsonValue &t : r.value(QStringLiteral("data")).toArray())
            out.insert(t.toObject().value(QStringLiteral("title")).toString());
        return out;
    }
};

// Every title of the fixture's tree, as the tasks list gives them.
const QSet<QString> fixtureTitles = {QStringLiteral("Buy milk"),          QStringLiteral("Plain note"),
                                     QStringLiteral("Call Ann"),          QStringLiteral("Paint fence [1/2]"),
                                     QStringLiteral("Buy paint"),         QStringLiteral("Sand boards"),
                                     QStringLiteral("Fix door"),          QStringLiteral("Plan trip"),
                                     QStringLiteral("Book hotel")};

// The walks' fence, apart from the suite of /usr walks that a sanitized
// build skips.
class WalkFenceTest : public WalkBoundsTest
{
};

} // namespace walkbounds

using namespace walkbounds;

// Links to /proc (whose folders lead to every process's working folder) and
// to /sys, and a bind mount of "/" (no link, and it holds the GTD folder
// again) are not entered: the daemon gets ready, indexes only the GTD tree,
// names each in the log, answers, and SIGTERM ends it within 1.5 s.
TEST_F(WalkFenceTest, PseudoFileSystemsAndTheRootReachedAgainAreNotEntered)
{
    enum class Kind { Link, BindMount };
    struct Case
    {
        const char *name;
        Kind kind;
        QString target;
    };
    for (const Case &c : {Case{"a link to /proc", Kind::Link, QStringLiteral("/proc")},
                          Case{"a link to /sys", Kind::Link, QStringLiteral("/sys")},
                          Case{"a bind mount of /", Kind::BindMount, QStringLiteral("/")}}) {
        SCOPED_TRACE(c.name);
        freshHome();
        const QString entry = gtd(QStringLiteral("Machine"));
        if (c.kind == Kind::Link) {
            linkIn(c.target, QStringLiteral("Machine"));
            daemon = DaemonUnderTest::halvornd(*home, {}, kWalkAnswerBound);
        } else {
            ASSERT_TRUE(QDir().mkpath(entry));
            if (const QString why = startWithRootMountedAt(entry); !why.isEmpty()) {
                std::cout << "skipped case \"" << c.name << "\": " << why.toStdString() << '\n';
                continue;
            }
        }
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        const QSet<QString> seen = titles();
        EXPECT_TRUE(seen.contains(QStringLiteral("Buy milk")));
        EXPECT_TRUE((seen - fixtureTitles).isEmpty()) << "tasks from outside the GTD folder: "
                                                      << QStringList((seen - fixtureTitles).values()).mid(0, 5).join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(logShows(*daemon, "not following " + QFile::encodeName(entry))) << daemon->log().right(2000).constData();
        int status = -1;
        const qint64 stopMs = timedStop(*daemon, &status);
        std::cout << c.name << ": stopped in " << stopMs << " ms\n";
        EXPECT_GE(stopMs, 0);
        EXPECT_LE(stopMs, kStopBoundMs);
        EXPECT_EQ(status, 0);
        daemon.reset();
    }
}

// SIGTERM ends the daemon within 1.5 s, with status 0, its socket removed
// and its index closed, whichever phase of its start it is in: setting up
// the watches (as soon as the socket answers), scanning (once the watches
// are set up) and writing the index (once the scan is done). A link to /usr
// makes the first two take seconds.
TEST_F(WalkBoundsTest, StopEndsEveryPhaseOfTheStartWithinTheBound)
{
    struct Case
    {
        const char *phase;
        QByteArray after; // the log line that starts the phase; empty: the socket answers
    };
    if (kSanitized)
        GTEST_SKIP() << kSanitizedSkip;
    for (const Case &c : {Case{"watch set-up", QByteArray()}, Case{"scan", "[watch] watching "},
                          Case{"index", "[store] scanned "}}) {
        SCOPED_TRACE(c.phase);
        freshHome();
        linkIn(QStringLiteral("/usr"), QStringLiteral("System"));
        daemon = DaemonUnderTest::halvornd(*home, {}, kWalkAnswerBound);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        if (!c.after.isEmpty()) {
            ASSERT_TRUE(logShows(*daemon, c.after)) << daemon->log().right(2000).constData();
        }
        const bool wasReady = daemon->log().contains("[daemon] ready ");
        int status = -1;
        const qint64 stopMs = timedStop(*daemon, &status);
        std::cout << c.phase << (wasReady ? " (ready already)" : "") << ": stopped in " << stopMs << " ms\n";
        EXPECT_GE(stopMs, 0);
        EXPECT_LE(stopMs, kStopBoundMs) << daemon->log().right(2000).constData();
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(QFile::exists(daemon->socketPath()));
        // The index was closed before the process ended: its write-ahead
        // log was folded into the file and removed.
        EXPECT_FALSE(QFile::exists(home->cacheDir() + QStringLiteral("/halvorn.db-wal")));
        // The orderly stop was done in time: the last resort was not needed.
        EXPECT_FALSE(daemon->log().contains(kForcedExit)) << daemon->log().right(2000).constData();
        daemon.reset();
    }
}

// After the first walk of a linked /usr (no org file in it), the sweeps that
// keep the model fresh cost a stat of each folder, not a new walk: requests
// spaced so that each is due a sweep answer within 0.5 s (or, on a machine
// too busy for that, in far less than the walk took), and the daemon left
// alone lists no folder again and uses little processor time.
TEST_F(WalkBoundsTest, AfterAWalkOfALargeLinkedTreeSweepsStayCheap)
{
    if (kSanitized)
        GTEST_SKIP() << kSanitizedSkip;
    linkIn(QStringLiteral("/usr"), QStringLiteral("System"));
    daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("-vv")}, kWalkAnswerBound);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    EXPECT_TRUE(titles().contains(QStringLiteral("Buy milk"))); // waits for ready

    // A request finds the last sweep more than a second old, and sweeps
    // first. The median is held to the bound: another program may change
    // /usr meanwhile (a package installed), and one walk again is then right.
    std::vector<qint64> waits;
    for (int i = 0; i < 7; ++i) {
        std::this_thread::sleep_for(1200ms);
        QElapsedTimer took;
        took.start();
        const QJsonObject r = daemon->query({{QStringLiteral("module"), QStringLiteral("gtd")},
                                             {QStringLiteral("cmd"), QStringLiteral("metrics")}},
                                            kWalkAnswerBound);
        EXPECT_TRUE(r.value(QStringLiteral("success")).toBool());
        waits.push_back(took.elapsed());
    }
    std::sort(waits.begin(), waits.end());
    const qint64 median = waits.at(waits.size() / 2);
    // The first scan's walk of the same tree, as logged: on a machine so busy
    // that half a second is not enough, a sweep must still cost far less
    // than a walk (a walk again was what each of these requests waited for).
    const QByteArray log = daemon->log();
    const qsizetype scanned = log.indexOf("[store] scanned ");
    ASSERT_GE(scanned, 0);
    const qsizetype in = log.indexOf(" in ", scanned);
    const qint64 walkMs = log.mid(in + 4, log.indexOf(" ms", in) - in - 4).toLongLong();
    std::cout << "requests due a sweep: median " << median << " ms, slowest " << waits.back()
              << " ms; the first walk took " << walkMs << " ms\n";
    EXPECT_LT(median, std::max<qint64>(500, walkMs / 4));

    // A measurement window of four sweep periods without requests. Each
    // sweep stats the tree's folders; none lists one again, as the daemon
    // logs it ("sweep listed"), which a busy machine does not change. The
    // processor time is the guard against a spin or a walk per sweep (half
    // of a core or more): a stat of each of /usr's folders costs a few
    // percent on a quiet machine, several times that beside other work.
    const qsizetype mark = daemon->log().size();
    const std::chrono::milliseconds before = daemon->processorTime();
    QElapsedTimer window;
    window.start();
    std::this_thread::sleep_for(8s);
    const qint64 used = (daemon->processorTime() - before).count();
    const double share = double(used) / double(window.elapsed());
    std::cout << "idle: " << used << " ms of processor time in " << window.elapsed() << " ms (" << int(share * 100)
              << "%)\n";
    const QByteArray idleLog = daemon->log().mid(mark);
    EXPECT_FALSE(idleLog.contains("[store] sweep listed ")) << idleLog.right(2000).constData();
    EXPECT_LT(share, 0.35);
}

// After the first walk of a linked /usr, an editor's save in the GTD folder
// (the new text written beside Inbox.org and renamed over it) and a new
// folder holding an org file are picked up by sweeps that list only the
// folders that changed, not the whole tree again: requests due such a sweep
// do not wait for a walk. Counted by the daemon's own "sweep listed" lines,
// which a busy machine does not change.
TEST_F(WalkBoundsTest, AChangeAfterAWalkOfALargeLinkedTreeListsOnlyTheChangedFolders)
{
    if (kSanitized)
        GTEST_SKIP() << kSanitizedSkip;
    linkIn(QStringLiteral("/usr"), QStringLiteral("System"));
    daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("-vv")}, kWalkAnswerBound);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    EXPECT_TRUE(titles().contains(QStringLiteral("Buy milk"))); // waits for ready
    const qsizetype mark = daemon->log().size();

    // QSaveFile writes beside the file and renames over it, as editors do.
    const QByteArray saved = home->readFile(QStringLiteral("Documents/GTD/Inbox.org")) + "* TODO Saved in the editor\n";
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), saved));
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Areas/New/Later.org"), "* TODO Filed in a new folder\n"));

    // Requests spaced so that each finds the last sweep more than a second
    // old: until both changes are seen, and three more after that.
    std::vector<qint64> waits;
    int after = 0;
    const auto until = std::chrono::steady_clock::now() + kWalkAnswerBound;
    while (after < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1200ms);
        QElapsedTimer took;
        took.start();
        const QSet<QString> seen = titles();
        waits.push_back(took.elapsed());
        if (after > 0 || (seen.contains(QStringLiteral("Saved in the editor"))
                          && seen.contains(QStringLiteral("Filed in a new folder"))))
            ++after;
    }
    ASSERT_EQ(after, 3) << "the changes were not seen: " << daemon->log().mid(mark).right(2000).constData();

    // Every sweep since the change, as the daemon logged it.
    const QList<QByteArray> lines = daemon->log().mid(mark).split('\n');
    qsizetype sweeps = 0;
    qsizetype mostListed = 0;
    qint64 slowest = 0;
    for (const QByteArray &line : lines) {
        const qsizetype at = line.indexOf("[store] sweep listed ");
        if (at < 0)
            continue;
        const QList<QByteArray> words = line.mid(at).split(' ');
        ASSERT_GE(words.size(), 9) << line.constData(); // [store] sweep listed N of M folders in X ms
        std::cout << line.mid(at).constData() << '\n';
        ++sweeps;
        mostListed = std::max(mostListed, qsizetype(words.at(3).toLongLong()));
        EXPECT_GT(words.at(5).toLongLong(), 10000) << "the linked tree was not walked: " << line.constData();
        slowest = std::max(slowest, words.at(8).toLongLong());
    }
    std::cout << "requests after the change: slowest " << *std::max_element(waits.begin(), waits.end())
              << " ms; sweeps that listed folders: " << sweeps << ", at most " << mostListed
              << " folders, slowest " << slowest << " ms\n";
    EXPECT_GE(sweeps, 1);
    // The GTD folder, Areas and the new folder, and those again where a
    // sweep came within a tick of the change: never the linked tree.
    EXPECT_LE(mostListed, 20);
}
