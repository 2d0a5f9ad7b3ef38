// The real halvornd against what a hostile or careless world puts where it
// reads: a FIFO in an org file's place, a config.yaml whose aliases stand for
// billions of values or that is far too large, and folder links that lead to
// the whole machine. Each time a request beside it must be answered: the
// bound on each wait only catches a hang.
#include "GtdFixture.h"

#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Far longer than any of these requests takes on a loaded machine, far
// shorter than the hangs (for good) and the minutes the faults took.
constexpr auto kAnswerBound = 30s;

bool hasTitle(const QJsonValue &tasks, const QString &title)
{
    for (const QJsonValue &t : tasks.toArray())
        if (t.toObject().value(QStringLiteral("title")).toString() == title)
            return true;
    return false;
}

bool waitForLog(DaemonUnderTest &daemon, const QByteArray &text)
{
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    while (!daemon.log().contains(text) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    return daemon.log().contains(text);
}

class HostileFilesTest : public GtdFixture
{
protected:
    // The request's reply, and how long it took (the test fails when none came).
    QJsonObject timed(const QString &cmd, const QJsonObject &params = {}, const QString &module = QStringLiteral("gtd"))
    {
        QJsonObject request{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
        if (!params.isEmpty())
            request.insert(QStringLiteral("params"), params);
        QElapsedTimer took;
        took.start();
        const QJsonObject r = daemon->query(request, kAnswerBound);
        EXPECT_TRUE(r.contains(QStringLiteral("success"))) << cmd.toStdString() << ": no answer within "
                                                           << took.elapsed() << " ms";
        std::cout << module.toStdString() << '/' << cmd.toStdString() << " answered in " << took.elapsed() << " ms\n";
        return r;
    }
};

} // namespace

// A change that reaches a FIFO (which nobody writes to) before any rescan
// could leave it out is refused as not a regular file, and nothing is
// written: archiving an entry reads the archive file, which no scan
// indexes, at once. The FIFO stays as it is, the entry stays in its file,
// requests beside it answer, and SIGTERM still ends the daemon (the fixture
// checks the exit status). With the FIFO gone the same archive works.
TEST_F(HostileFilesTest, AChangeThatReachesAFifoFirstIsRefusedAsNotARegularFile)
{
    start({});
    const QByteArray archive = QFile::encodeName(gtd(QStringLiteral("Archive.org")));
    const QByteArray house = read(QStringLiteral("Areas/Personal/house.org"));
    ASSERT_EQ(::unlink(archive.constData()), 0);
    ASSERT_EQ(::mkfifo(archive.constData(), 0644), 0);

    const QJsonObject refused = timed(QStringLiteral("archive"), {{QStringLiteral("task_id"), QStringLiteral("t-door")}});
    EXPECT_FALSE(refused.value(QStringLiteral("success")).toBool(true));
    const QString reason = QJsonDocument(refused).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(reason.contains(QLatin1String("not a regular file"))) << reason.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(archive.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(read(QStringLiteral("Areas/Personal/house.org")), house);
    const QJsonObject tasks = timed(QStringLiteral("tasks"));
    EXPECT_TRUE(hasTitle(tasks.value(QStringLiteral("data")), QStringLiteral("Fix door")));
    EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());

    ASSERT_EQ(::unlink(archive.constData()), 0);
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
    const QJsonObject archived = timed(QStringLiteral("archive"), {{QStringLiteral("task_id"), QStringLiteral("t-door")}});
    EXPECT_TRUE(archived.value(QStringLiteral("success")).toBool())
        << QJsonDocument(archived).toJson(QJsonDocument::Compact).constData();
    EXPECT_TRUE(read(QStringLiteral("Archive.org")).contains("Fix door"));
}

// An org file replaced by a FIFO that a rescan finds first is left out of
// the files (a scan lists regular files only): once its entries are gone
// from the task list, a change of one of them is not found, and the file's
// return is taken in.
TEST_F(HostileFilesTest, AFifoARescanFindsFirstLeavesItsEntriesOut)
{
    start({});
    const QByteArray house = QFile::encodeName(gtd(QStringLiteral("Areas/Personal/house.org")));
    const QByteArray bytes = read(QStringLiteral("Areas/Personal/house.org"));
    ASSERT_EQ(::unlink(house.constData()), 0);
    ASSERT_EQ(::mkfifo(house.constData(), 0644), 0);

    bool gone = false;
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    while (!gone && std::chrono::steady_clock::now() < until) {
        const QJsonObject tasks = timed(QStringLiteral("tasks"));
        gone = tasks.value(QStringLiteral("success")).toBool()
            && hasTitle(tasks.value(QStringLiteral("data")), QStringLiteral("Buy milk"))
            && !hasTitle(tasks.value(QStringLiteral("data")), QStringLiteral("Fix door"));
    }
    ASSERT_TRUE(gone);
    const QJsonObject update = timed(QStringLiteral("update"), {{QStringLiteral("task_id"), QStringLiteral("t-door")},
                                                                {QStringLiteral("title"), QStringLiteral("Fix the door")}});
    EXPECT_FALSE(update.value(QStringLiteral("success")).toBool(true));
    EXPECT_EQ(update.value(QStringLiteral("code")).toString(), QStringLiteral("not_found"))
        << QJsonDocument(update).toJson(QJsonDocument::Compact).constData();
    EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());

    ASSERT_EQ(::unlink(house.constData()), 0);
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/house.org"), bytes));
    bool back = false;
    const auto again = std::chrono::steady_clock::now() + kAnswerBound;
    while (!back && std::chrono::steady_clock::now() < again)
        back = hasTitle(timed(QStringLiteral("tasks")).value(QStringLiteral("data")), QStringLiteral("Fix door"));
    EXPECT_TRUE(back);
}

// FIFOs in halvornd's cache folder, where another program may put them. The
// index's journal as one at start: the daemon serves without the index and
// says why. The metrics' temporary file as one while the daemon runs: the
// metrics still reach gtd.json after a change. Requests answer beside each,
// and SIGTERM still ends the daemon (the fixture checks the exit status).
TEST_F(HostileFilesTest, FifosInTheCacheFolderHoldNothing)
{
    const QString cache = home->cacheDir();
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0700), 0);
    const QByteArray journal = QFile::encodeName(cache + QStringLiteral("/halvorn.db-wal"));
    ASSERT_EQ(::mkfifo(journal.constData(), 0600), 0);
    start({});
    EXPECT_TRUE(hasTitle(timed(QStringLiteral("tasks")).value(QStringLiteral("data")), QStringLiteral("Fix door")));
    EXPECT_TRUE(waitForLog(*daemon, "cannot open the index")) << daemon->log().right(2000).constData();
    EXPECT_TRUE(daemon->log().contains("halvorn.db-wal: not a regular file")) << daemon->log().right(2000).constData();
    EXPECT_EQ(daemon->stop(), 0);
    ASSERT_EQ(::unlink(journal.constData()), 0);

    start({});
    const auto todo = [&] {
        return QJsonDocument::fromJson(home->readFile(QStringLiteral(".cache/halvorn/gtd.json")))
            .object()
            .value(QStringLiteral("todo"))
            .toInt(-1);
    };
    // The first model reply comes after gtd.json holds the first metrics.
    EXPECT_TRUE(timed(QStringLiteral("tasks")).value(QStringLiteral("success")).toBool());
    const int before = todo();
    ASSERT_GE(before, 1);
    const QByteArray temporary =
        QFile::encodeName(cache + QStringLiteral("/.gtd.json.%1.tmp").arg(daemon->process().pid()));
    ASSERT_EQ(::mkfifo(temporary.constData(), 0600), 0);
    EXPECT_TRUE(timed(QStringLiteral("complete"), {{QStringLiteral("task_id"), QStringLiteral("t-door")}})
                    .value(QStringLiteral("success"))
                    .toBool());
    bool followed = false;
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    while (!followed && std::chrono::steady_clock::now() < until) {
        EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());
        followed = todo() == before - 1;
    }
    EXPECT_TRUE(followed);
}

// A FIFO in place of the record of unsettled moves at start: halvornd does
// not wait on it, answers, and a move replaces it with the record.
TEST_F(HostileFilesTest, AFifoInPlaceOfTheMoveRecordHoldsNothing)
{
    const QString cache = home->cacheDir();
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0700), 0);
    const QString record = cache + QStringLiteral("/moves-unsettled.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
    start({});
    EXPECT_TRUE(hasTitle(timed(QStringLiteral("tasks")).value(QStringLiteral("data")), QStringLiteral("Fix door")));
    EXPECT_TRUE(timed(QStringLiteral("refile_task"),
                      {{QStringLiteral("task_id"), QStringLiteral("t-milk")}, {QStringLiteral("project_id"), QStringLiteral("p-fence")}})
                    .value(QStringLiteral("success"))
                    .toBool());
    EXPECT_TRUE(QFileInfo(record).isFile());
}

// A config.yaml that would cost minutes and gigabytes to load is refused
// with a clear line in the log, and halvornd starts with the defaults as for
// a config.yaml that is not YAML: answering at once, writing nothing over it.
TEST_F(HostileFilesTest, AConfigThatExpandsBeyondBoundsIsRefusedAndTheDefaultsServe)
{
    // A list of nine values and seven levels of lists of nine aliases of the
    // level below: 335 bytes that stand for 9^8 (43 million) values.
    QByteArray bomb = "a: &a [x, x, x, x, x, x, x, x, x]\n";
    for (char level = 'b'; level <= 'h'; ++level) {
        const QByteArray below = QByteArray(1, char(level - 1));
        bomb += QByteArray(1, level) + ": &" + level + " [";
        for (int i = 0; i < 9; ++i)
            bomb += (i ? ", *" : "*") + below;
        bomb += "]\n";
    }
    // Valid YAML of an everyday shape, but 6 MB of it.
    QByteArray large = "notes:\n";
    for (int i = 0; large.size() < 6 * 1024 * 1024; ++i)
        large += "  - a note kept in the configuration, number " + QByteArray::number(i) + '\n';
    struct Case
    {
        const char *name;
        QByteArray text;
        QByteArray logged;
    };
    for (const Case &c : {Case{"nested aliases", bomb, "its aliases expand to more than"},
                          Case{"six megabytes", large, "the file is larger than"}}) {
        SCOPED_TRACE(c.name);
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset(); // the home folder's variables go back before the next one sets them
        home = std::make_unique<TempHome>();
        writeTree();
        ASSERT_TRUE(home->writeFile(QStringLiteral(".config/halvorn/config.yaml"), c.text));
        QElapsedTimer took;
        took.start();
        daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("--no-watch")}, kAnswerBound);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        std::cout << c.name << ": answering " << took.elapsed() << " ms after start\n";
        const QJsonObject areas = timed(QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("list")}},
                                        QStringLiteral("config"));
        EXPECT_TRUE(areas.value(QStringLiteral("success")).toBool());
        EXPECT_TRUE(timed(QStringLiteral("tasks")).value(QStringLiteral("success")).toBool());
        EXPECT_TRUE(waitForLog(*daemon, c.logged)) << daemon->log().right(2000).constData();
        const QJsonObject refused = timed(QStringLiteral("save"), {}, QStringLiteral("config"));
        EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
        EXPECT_EQ(home->readFile(QStringLiteral(".config/halvorn/config.yaml")), c.text);
    }
}

// Folder links inside the GTD folder that lead to "/", to the home folder or
// to a folder holding the GTD folder are not followed: an org file elsewhere
// in the home folder is not indexed, the link is named in the log once, and
// requests answer. A link to a folder beside them is still followed.
TEST_F(HostileFilesTest, LinksToTheWholeMachineOrAnAncestorAreNotFollowed)
{
    struct Case
    {
        const char *name;
        QString target; // relative to the home folder, or absolute
    };
    for (const Case &c : {Case{"the home folder", QString()}, Case{"an ancestor", QStringLiteral("Documents")},
                          Case{"the root of the file system", QStringLiteral("/")}}) {
        SCOPED_TRACE(c.name);
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset(); // the home folder's variables go back before the next one sets them
        home = std::make_unique<TempHome>();
        writeTree();
        ASSERT_TRUE(home->writeFile(QStringLiteral("Notes/elsewhere.org"), "* TODO Task outside the GTD folder\n"));
        ASSERT_TRUE(home->writeFile(QStringLiteral("Shared/linked.org"), "* TODO Task in a linked folder\n"));
        const QString target = c.target.startsWith(QLatin1Char('/')) ? c.target : home->filePath(c.target);
        ASSERT_EQ(::symlink(QFile::encodeName(QDir::cleanPath(target)).constData(),
                            QFile::encodeName(gtd(QStringLiteral("Everything"))).constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(home->filePath(QStringLiteral("Shared"))).constData(),
                            QFile::encodeName(gtd(QStringLiteral("Shared"))).constData()), 0);
        daemon = DaemonUnderTest::halvornd(*home, {}, kAnswerBound);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        const QJsonValue tasks = timed(QStringLiteral("tasks")).value(QStringLiteral("data"));
        EXPECT_TRUE(hasTitle(tasks, QStringLiteral("Buy milk")));
        EXPECT_TRUE(hasTitle(tasks, QStringLiteral("Task in a linked folder")));
        EXPECT_FALSE(hasTitle(tasks, QStringLiteral("Task outside the GTD folder")));
        EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());
        // A new file makes the watcher walk the tree again: still one line.
        ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Later.org"), "* TODO Written later\n"));
        bool seen = false;
        const auto until = std::chrono::steady_clock::now() + kAnswerBound;
        while (!seen && std::chrono::steady_clock::now() < until)
            seen = hasTitle(timed(QStringLiteral("tasks")).value(QStringLiteral("data")), QStringLiteral("Written later"));
        EXPECT_TRUE(seen);
        EXPECT_EQ(daemon->log().count("not following " + QFile::encodeName(gtd(QStringLiteral("Everything")))), 1)
            << daemon->log().constData();
    }
}
