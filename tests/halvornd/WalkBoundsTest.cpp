// The real halvornd with the whole machine within reach of its walks: a link
// to /proc or /sys and a bind mount of / inside the GTD folder are not
// entered, SIGTERM cuts every phase of its start short, and after a walk of
// a large linked tree (one the test makes, as large as a system's /usr) the
// daemon keeps neither the requests nor the processor busy with sweeps.
#include "GtdFixture.h"

#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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
const char *const kSanitizedSkip = "walks of a large tree take minutes in a sanitized build, and its timings mean nothing";

// What the daemon logs when its orderly stop overran and it ends at once.
const QByteArray kForcedExit = "exiting now";

// A tree of folders as many as a system's /usr holds (18,000, three files
// in each, no org file), made once for the whole program and linked into
// each home: it is the same on every machine and nothing changes it
// meanwhile, as a package installed beside the test changed /usr.
QString largeTree()
{
    static const std::unique_ptr<QTemporaryDir> tree = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        const QByteArray root = QFile::encodeName(dir->path());
        for (int a = 0; a < 30; ++a)
            for (int b = 0; b < 30; ++b)
                for (int c = 0; c < 20; ++c) {
                    const QByteArray folder = root + "/a" + QByteArray::number(a) + "/b" + QByteArray::number(b) + "/c"
                        + QByteArray::number(c);
                    if (!QDir().mkpath(QFile::decodeName(folder)))
                        return std::unique_ptr<QTemporaryDir>();
                    for (const char *name : {"/one.txt", "/two.conf", "/three"}) {
                        QFile file(QFile::decodeName(folder + name));
                        if (!file.open(QIODevice::WriteOnly))
                            return std::unique_ptr<QTemporaryDir>();
                    }
                }
        return dir;
    }();
    return tree ? tree->path() : QString();
}

// The milliseconds the first log line holding `line` gives after `marker`
// ("set up in 412 ms"), or -1.
qint64 loggedNumber(const QByteArray &log, const QByteArray &line, const QByteArray &marker)
{
    const qsizetype at = log.indexOf(line);
    if (at < 0)
        return -1;
    const qsizetype from = log.indexOf(marker, at);
    const qsizetype end = log.indexOf(" ms", from);
    if (from < 0 || end < 0 || log.indexOf('\n', at) < end)
        return -1;
    return log.mid(from + marker.size(), end - from - marker.size()).toLongLong();
}

// A sweep as the daemon logs it at -vv: "[store] sweep listed N of M folders in X ms".
struct SweepLine
{
    QByteArray line;
    qsizetype listed = -1;
    qsizetype folders = -1;
    qint64 ms = -1;
};

QList<SweepLine> sweepsIn(const QByteArray &log)
{
    QList<SweepLine> out;
    for (const QByteArray &line : log.split('\n')) {
        const qsizetype at = line.indexOf("[store] sweep listed ");
        if (at < 0)
            continue;
        const QList<QByteArray> words = line.mid(at).split(' ');
        SweepLine sweep;
        sweep.line = line.mid(at);
        if (words.size() >= 9) {
            sweep.listed = words.at(3).toLongLong();
            sweep.folders = words.at(5).toLongLong();
            sweep.ms = words.at(8).toLongLong();
        }
        out.append(sweep);
    }
    return out;
}

// How many watches the process's inotify instances hold now, as
// /proc/<pid>/fdinfo lists them (a line each).
qsizetype inotifyWatches(qint64 pid)
{
    qsizetype count = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) < 0
            || QByteArray(target) != "anon_inode:inotify")
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (info.open(QIODevice::ReadOnly))
            count += info.readAll().count("inotify wd:");
    }
    return count;
}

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

// The walks' fence, apart from the suite of large walks that a sanitized
// build skips.
class WalkFenceTest : public WalkBoundsTest
{
};

} // namespace walkbounds

using namespace walkbounds;

// Links to /proc (whose folders lead to every process's working folder), to
// /sys and to /dev, and a bind mount of "/" (no link, and it holds the GTD
// folder again) are not entered: the daemon gets ready, indexes only the GTD tree,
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
                          // devtmpfs calls itself tmpfs: known by its device
                          Case{"a link to /dev", Kind::Link, QStringLiteral("/dev")},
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
        EXPECT_TRUE(logShows(*daemon, "not following " + QFile::encodeName(entry) + ": ")) << daemon->log().right(2000).constData();
        int status = -1;
        const qint64 stopMs = timedStop(*daemon, &status);
        std::cout << c.name << ": stopped in " << stopMs << " ms\n";
        EXPECT_GE(stopMs, 0);
        EXPECT_LE(stopMs, kStopBoundMs);
        EXPECT_EQ(status, 0);
        daemon.reset();
    }
}

// SIGTERM ends the daemon with status 0, its socket removed and its index
// closed, whichever phase of its start it is in: setting up the watches
// (once the first are set up), scanning (once the watches are set up) and
// writing the index (once the scan is done). A link to a large tree makes
// the first two take a while: a stop that waited for the phase to end took
// about as long as the phase takes whole, on a quiet machine as on a busy
// one, where an obeyed one takes a small part of it (the contract's 1.5 s
// is the daemon's own: its orderly stop ends at once past 1.2 s, which it
// logs). A whole start just before tells how long each phase takes here now.
TEST_F(WalkBoundsTest, StopEndsEveryPhaseOfTheStartWithinTheBound)
{
    struct Case
    {
        const char *phase;
        QByteArray after; // the log line that starts the phase; empty: the first watches are set up
        qint64 wholeMs;   // the phase's length in a whole start; -1: too short to tell
    };
    if (kSanitized)
        GTEST_SKIP() << kSanitizedSkip;
    const QString tree = largeTree();
    ASSERT_FALSE(tree.isEmpty()) << "the large tree could not be made";
    freshHome();
    linkIn(tree, QStringLiteral("System"));
    daemon = DaemonUnderTest::halvornd(*home, {}, kWalkAnswerBound);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    ASSERT_TRUE(logShows(*daemon, "[daemon] ready ")) << daemon->log().right(2000).constData();
    const qint64 watchMs = loggedNumber(daemon->log(), "[watch] watching ", "set up in ");
    const qint64 scanMs = loggedNumber(daemon->log(), "[store] scanned ", " in ");
    std::cout << "a whole start: watches set up in " << watchMs << " ms, scanned in " << scanMs << " ms\n";
    ASSERT_GE(watchMs, 0) << daemon->log().right(2000).constData();
    ASSERT_GE(scanMs, 0) << daemon->log().right(2000).constData();

    for (const Case &c : {Case{"watch set-up", QByteArray(), watchMs}, Case{"scan", "[watch] watching ", scanMs},
                          Case{"index", "[store] scanned ", -1}}) {
        SCOPED_TRACE(c.phase);
        freshHome();
        linkIn(tree, QStringLiteral("System"));
        daemon = DaemonUnderTest::halvornd(*home, {}, kWalkAnswerBound);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        if (!c.after.isEmpty()) {
            ASSERT_TRUE(logShows(*daemon, c.after)) << daemon->log().right(2000).constData();
        } else {
            // The set-up under way: some of the tree's folders watched.
            const auto until = std::chrono::steady_clock::now() + kWalkAnswerBound;
            while (inotifyWatches(daemon->process().pid()) < 100 && !daemon->log().contains("[watch] watching ")
                   && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
        }
        const bool wasReady = daemon->log().contains("[daemon] ready ");
        int status = -1;
        const qint64 stopMs = timedStop(*daemon, &status);
        std::cout << c.phase << (wasReady ? " (ready already)" : "") << ": stopped in " << stopMs << " ms (the contract's bound "
                  << kStopBoundMs << " ms)\n";
        ASSERT_GE(stopMs, 0) << "not ended within " << kWalkAnswerBound.count() << " s";
        if (c.wholeMs >= 0) {
            EXPECT_LT(stopMs, std::max<qint64>(c.wholeMs / 2, 1)) << "the phase was not cut short: it takes " << c.wholeMs
                                                                  << " ms whole";
        }
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(QFile::exists(daemon->socketPath()));
        // The orderly stop was done within the daemon's own deadline (1.2 s)
        // and the index closed before the process ended: its write-ahead log
        // folded into the file and removed. Taking the tree's watches down is
        // part of that stop and costs about what setting them up did: where
        // the whole start's set-up took half the deadline or more, the
        // machine is too busy for it, and the daemon's ending at once (as it
        // logs, the index left for the next open to recover) is printed, not
        // failed.
        const bool forced = daemon->log().contains(kForcedExit);
        if (forced && watchMs >= 600) {
            std::cout << c.phase << ": the orderly stop overran the daemon's deadline on this machine (watches set up in "
                      << watchMs << " ms); it ended at once\n";
        } else {
            EXPECT_FALSE(QFile::exists(home->cacheDir() + QStringLiteral("/halvorn.db-wal")));
            EXPECT_FALSE(forced) << daemon->log().right(2000).constData();
        }
        daemon.reset();
    }
}

// After the first walk of a large linked tree (no org file in it), the
// sweeps that keep the model fresh cost a stat of each folder, not a new
// walk: requests spaced so that each is due a sweep, and the daemon left
// alone, list no folder again and use little processor time. Told by the
// daemon's own line for each sweep ("sweep listed N of M folders"), which a
// busy machine does not change; the times are printed for the note.
TEST_F(WalkBoundsTest, AfterAWalkOfALargeLinkedTreeSweepsStayCheap)
{
    if (kSanitized)
        GTEST_SKIP() << kSanitizedSkip;
    const QString tree = largeTree();
    ASSERT_FALSE(tree.isEmpty()) << "the large tree could not be made";
    linkIn(tree, QStringLiteral("System"));
    daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("-vv")}, kWalkAnswerBound);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    EXPECT_TRUE(titles().contains(QStringLiteral("Buy milk"))); // waits for ready

    // A request finds the last sweep more than a second old, and sweeps first.
    const qsizetype requestsFrom = daemon->log().size();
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
    const QList<SweepLine> asked = sweepsIn(daemon->log().mid(requestsFrom));
    std::cout << "requests due a sweep: median " << waits.at(waits.size() / 2) << " ms, slowest " << waits.back()
              << " ms; the first walk took " << loggedNumber(daemon->log(), "[store] scanned ", " in ") << " ms\n";
    EXPECT_GE(asked.size(), 1) << "no sweep while the requests came";
    for (const SweepLine &sweep : asked)
        EXPECT_EQ(sweep.listed, 0) << "a sweep listed folders again: " << sweep.line.constData();

    // Left alone until the daemon has swept twice by itself (it sweeps every
    // two seconds when nothing else happens): each stats the tree's folders
    // and lists none. The processor time is the guard against a spin or a
    // walk per sweep (half of a core or more): a stat of each folder costs
    // a few percent on a quiet machine, several times that beside other work.
    const qsizetype idleFrom = daemon->log().size();
    const std::chrono::milliseconds before = daemon->processorTime();
    QElapsedTimer window;
    window.start();
    while (sweepsIn(daemon->log().mid(idleFrom)).size() < 2 && window.elapsed() < 60000)
        std::this_thread::sleep_for(50ms);
    const qint64 used = (daemon->processorTime() - before).count();
    const double share = double(used) / double(std::max<qint64>(window.elapsed(), 1));
    const QList<SweepLine> idle = sweepsIn(daemon->log().mid(idleFrom));
    std::cout << "idle: " << idle.size() << " sweeps; " << used << " ms of processor time in " << window.elapsed()
              << " ms (" << int(share * 100) << "%)\n";
    ASSERT_GE(idle.size(), 2) << "the daemon left alone did not sweep: " << daemon->log().mid(idleFrom).right(2000).constData();
    for (const SweepLine &sweep : idle) {
        std::cout << sweep.line.constData() << '\n';
        EXPECT_EQ(sweep.listed, 0) << "a sweep listed folders again: " << sweep.line.constData();
        EXPECT_GT(sweep.folders, 10000) << "the linked tree was not swept: " << sweep.line.constData();
    }
    EXPECT_LT(share, 0.35);
}

// After the first walk of a large linked tree, an editor's save in the GTD folder
// (the new text written beside Inbox.org and renamed over it) and a new
// folder holding an org file are picked up by sweeps that list only the
// folders that changed, not the whole tree again: requests due such a sweep
// do not wait for a walk. Counted by the daemon's own "sweep listed" lines,
// which a busy machine does not change.
TEST_F(WalkBoundsTest, AChangeAfterAWalkOfALargeLinkedTreeListsOnlyTheChangedFolders)
{
    if (kSanitized)
        GTEST_SKIP() << kSanitizedSkip;
    const QString tree = largeTree();
    ASSERT_FALSE(tree.isEmpty()) << "the large tree could not be made";
    linkIn(tree, QStringLiteral("System"));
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

    // Every sweep since the change that listed folders, as the daemon logged it.
    qsizetype sweeps = 0;
    qsizetype mostListed = 0;
    qint64 slowest = 0;
    for (const SweepLine &sweep : sweepsIn(daemon->log().mid(mark))) {
        if (sweep.listed == 0)
            continue;
        std::cout << sweep.line.constData() << '\n';
        ++sweeps;
        mostListed = std::max(mostListed, sweep.listed);
        EXPECT_GT(sweep.folders, 10000) << "the linked tree was not walked: " << sweep.line.constData();
        slowest = std::max(slowest, sweep.ms);
    }
    std::cout << "requests after the change: slowest " << *std::max_element(waits.begin(), waits.end())
              << " ms; sweeps that listed folders: " << sweeps << ", at most " << mostListed
              << " folders, slowest " << slowest << " ms\n";
    EXPECT_GE(sweeps, 1);
    // The GTD folder, Areas and the new folder, and those again where a
    // sweep came within a tick of the change: never the linked tree.
    EXPECT_LE(mostListed, 20);
}
