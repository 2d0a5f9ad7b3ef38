// The cache folder removed while the daemons serve (what a cache cleaner
// does): each notices its socket gone, makes the folder, its lock and its
// socket again and serves on; halvornd makes its index, gtd.json and its
// record of moves again too; two halvornd never serve the same tree.
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>
#include <sys/stat.h>

using namespace std::chrono_literals;

// A namespace of its own: test files are compiled together in batches.
namespace cache_folder_removal_test {

namespace {

const QByteArray kMetrics = R"({"module":"gtd","cmd":"metrics"})" "\n";
const QByteArray kPing = R"({"module":"bridge","cmd":"ping"})" "\n";

bool answers(const QString &socketPath, const QByteArray &request)
{
    const UnixSocketResult result = UnixSocketClient::exchange(socketPath, request, 10s);
    return result.ok && QJsonDocument::fromJson(result.reply).object().value("success").toBool();
}

mode_t modeOf(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// "<task_id> <title>" of every task the daemon answers, sorted.
QStringList answeredTasks(DaemonUnderTest &daemon)
{
    QStringList tasks;
    const QJsonObject reply = daemon.query(QJsonObject{{"module", "gtd"}, {"cmd", "tasks"}});
    for (const QJsonValue &t : reply.value("data").toArray())
        tasks << t["task_id"].toString() + QLatin1Char(' ') + t["title"].toString();
    tasks.sort();
    return tasks;
}

// The same from the index file, as a reader opening it now finds it; empty
// when it cannot be read.
QStringList indexedTasks(const QString &db)
{
    QStringList tasks;
    try {
        SQLite::Database reader(db.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(reader, "SELECT task_id, title FROM tasks");
        while (rows.executeStep())
            tasks << QString::fromStdString(rows.getColumn(0).getString()) + QLatin1Char(' ')
                         + QString::fromStdString(rows.getColumn(1).getString());
    } catch (const std::exception &) {
        return {};
    }
    tasks.sort();
    return tasks;
}

QJsonObject metricsFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// The files under `folder` the process holds open though they were removed.
QStringList removedFilesHeld(qint64 pid, const QString &folder)
{
    QStringList held;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        if (target.startsWith(folder + QLatin1Char('/')) && target.endsWith(QLatin1String(" (deleted)")))
            held << target;
    }
    return held;
}

} // namespace

// Both daemons serve again after the folder went: the folder is private,
// the sockets are the owner's alone and halvornd holds its lock anew.
TEST(CacheFolderRemoval, BothDaemonsMakeTheirSocketsAgainAndServeOn)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    const auto halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << qPrintable(halvornd->error());
    const auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
    const QString cache = home.cacheDir();
    ASSERT_EQ(QFileInfo(halvornd->socketPath()).absolutePath(), cache);
    ASSERT_EQ(QFileInfo(bridge->socketPath()).absolutePath(), cache);

    ASSERT_TRUE(QDir(cache).removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return answers(halvornd->socketPath(), kMetrics); }, 30s)) << halvornd->log().right(1500).constData();
    EXPECT_TRUE(waitUntil([&] { return answers(bridge->socketPath(), kPing); }, 30s)) << bridge->log().right(1500).constData();
    EXPECT_EQ(modeOf(cache) & 0777, 0700u);
    EXPECT_EQ(modeOf(halvornd->socketPath()) & 0777, 0600u);
    EXPECT_EQ(modeOf(bridge->socketPath()) & 0777, 0600u);
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvornd.lock")).trimmed(),
              QByteArray::number(halvornd->process().pid()));
    EXPECT_TRUE(halvornd->process().isRunning());
    EXPECT_TRUE(bridge->process().isRunning());
}

// The index and gtd.json went with the folder: halvornd makes them again
// from the tasks it holds (and its record of moves still to settle),
// writes later changes into the new index rather than into the removed
// one, and a restart finds the index sound and answers the same tasks.
TEST(CacheFolderRemoval, HalvorndMakesItsIndexAndFilesAgain)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n* NEXT Call Ann\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/trip.org"),
                               "* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n"
                               "** TODO Book hotel\n:PROPERTIES:\n:ID: t-hotel\n:END:\n"));
    auto halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << qPrintable(halvornd->error());
    const QString cache = home.cacheDir();
    const QString db = cache + QStringLiteral("/halvorn.db");
    const QString metrics = cache + QStringLiteral("/gtd.json");
    const QStringList before = answeredTasks(*halvornd);
    ASSERT_GE(before.size(), 3);
    ASSERT_EQ(indexedTasks(db), before);
    const int total = metricsFile(metrics).value("total").toInt(-1);
    ASSERT_GE(total, 3);

    ASSERT_TRUE(QDir(cache).removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return indexedTasks(db) == before; }, 30s))
        << qPrintable(indexedTasks(db).join(", ")) << "\n" << halvornd->log().right(1500).constData();
    EXPECT_TRUE(waitUntil([&] { return metricsFile(metrics).value("total").toInt(-1) == total; }, 30s))
        << halvornd->log().right(1500).constData();
    EXPECT_TRUE(QFileInfo(cache + QStringLiteral("/moves-unsettled.json")).isFile());
    EXPECT_EQ(modeOf(db) & 0777, 0600u);
    EXPECT_EQ(modeOf(metrics) & 0777, 0600u);
    EXPECT_EQ(answeredTasks(*halvornd), before);
    EXPECT_EQ(removedFilesHeld(halvornd->process().pid(), cache), QStringList());

    // A change after it is written into the new index.
    const QJsonObject created = halvornd->query(
        QJsonObject{{"module", "gtd"}, {"cmd", "create"}, {"params", QJsonObject{{"title", "Water the plants"}}}});
    ASSERT_TRUE(created.value("success").toBool()) << qPrintable(QJsonDocument(created).toJson());
    const QStringList after = answeredTasks(*halvornd);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(waitUntil([&] { return indexedTasks(db) == after; }, 30s)) << qPrintable(indexedTasks(db).join(", "));

    EXPECT_EQ(halvornd->stop(), 0);
    halvornd.reset();
    ASSERT_TRUE(QFileInfo(db).isFile());
    {
        SQLite::Database reader(db.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(reader.execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
    EXPECT_EQ(indexedTasks(db), after);
    const auto restarted = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(restarted->isReady()) << qPrintable(restarted->error());
    EXPECT_EQ(answeredTasks(*restarted), after);
    EXPECT_EQ(indexedTasks(db), after);
}

// A halvornd started while the first one could not notice the loss (held
// stopped here) takes the new lock and serves; the first, resumed, finds the
// lock held and ends as a second instance does, with status 0, leaving the
// new one's socket in place.
TEST(CacheFolderRemoval, TheFirstHalvorndEndsWhenAnotherTookTheNewLock)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    const auto first = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(first->isReady()) << qPrintable(first->error());
    const pid_t firstPid = pid_t(first->process().pid());

    ASSERT_TRUE(ProcessStop::stop(firstPid));
    const bool removed = QDir(home.cacheDir()).removeRecursively();
    const auto second = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ::kill(firstPid, SIGCONT);
    ASSERT_TRUE(removed);
    ASSERT_TRUE(second->isReady()) << qPrintable(second->error());

    const std::optional<ChildExit> ended = first->process().waitForFinished(30s);
    ASSERT_TRUE(ended.has_value()) << "the first halvornd kept running beside the second";
    EXPECT_TRUE(ended->exitedWith(0));
    EXPECT_TRUE(first->log().contains("another halvornd is running (pid " + QByteArray::number(second->process().pid())))
        << first->log().right(1500).constData();
    EXPECT_TRUE(answers(second->socketPath(), kMetrics));
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvornd.lock")).trimmed(),
              QByteArray::number(second->process().pid()));
}

// Readers that look at the index the moment it is there (as Tarsel's does,
// following a new file at once), each holding a read for a moment, while
// the folder is removed round after round: each time halvornd makes the
// index and gtd.json again whole, and never gives either up.
TEST(CacheFolderRemoval, ReadersLookingAtTheNewIndexDoNotKeepItFromBeingMade)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n* NEXT Call Ann\n"));
    auto halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << qPrintable(halvornd->error());
    const QString cache = home.cacheDir();
    const QString db = cache + QStringLiteral("/halvorn.db");
    const QString metrics = cache + QStringLiteral("/gtd.json");
    const QStringList tasks = answeredTasks(*halvornd);
    ASSERT_EQ(tasks.size(), 2);

    struct Readers
    {
        std::atomic<bool> stop{false};
        std::atomic<int> looks{0};
        std::vector<std::thread> threads;
        ~Readers()
        {
            stop = true;
            for (std::thread &t : threads)
                t.join();
        }
    } readers;
    for (int i = 0; i < 3; ++i) {
        readers.threads.emplace_back([&readers, path = db.toStdString()] {
            while (!readers.stop) {
                try {
                    SQLite::Database reader(path, SQLite::OPEN_READONLY);
                    reader.exec("BEGIN");
                    reader.execAndGet("SELECT count(*) FROM sqlite_master");
                    ++readers.looks;
                    std::this_thread::sleep_for(1ms);
                    reader.exec("COMMIT");
                } catch (const std::exception &) {
                    std::this_thread::sleep_for(1ms); // no file yet
                }
            }
        });
    }

    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        const int looked = readers.looks;
        ASSERT_TRUE(QDir(cache).removeRecursively());
        ASSERT_TRUE(waitUntil([&] { return indexedTasks(db) == tasks; }, 30s))
            << halvornd->log().right(1500).constData();
        ASSERT_TRUE(waitUntil([&] { return metricsFile(metrics).value("total").toInt(-1) == 2; }, 30s))
            << halvornd->log().right(1500).constData();
        ASSERT_TRUE(waitUntil([&] { return readers.looks > looked; }, 30s));
    }
    EXPECT_FALSE(halvornd->log().contains("cannot make the index")) << halvornd->log().right(1500).constData();
    EXPECT_EQ(answeredTasks(*halvornd), tasks);
}

} // namespace cache_folder_removal_test
