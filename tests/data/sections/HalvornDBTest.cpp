#include "../LogCapture.h"
#include "../TimeZoneScope.h"
#include "data/sections/HalvornDB.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

QStringList indexTitles(const QList<GTDTask> &tasks)
{
    QStringList list;
    for (const GTDTask &task : tasks)
        list << task.title;
    return list;
}

std::optional<GTDTask> find(const QList<GTDTask> &tasks, const QString &title)
{
    for (const GTDTask &task : tasks) {
        if (task.title == title)
            return task;
    }
    return std::nullopt;
}

QStringList linesWith(const QString &prefix)
{
    QStringList found;
    for (const QString &line : LogCapture::lines()) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

// Twenty next actions scheduled on 20 … 1 January 2024, so their order in
// the file is the reverse of the order by date.
QByteArray bigProject()
{
    QByteArray text = "* PROJECT Big\n";
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("** NEXT Step %1\n   SCHEDULED: <2024-01-%2>\n")
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(21 - i, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

class HalvornDBTest : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"};
    TempHome home;
    LogCapture log;

    QString indexPath() const { return home.cacheDir() + QStringLiteral("/halvorn.db"); }

    void writeTree()
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                                   "* TODO Call dentist :phone:errand:\n"
                                   "* CALL Ann\n"
                                   "  DEADLINE: <2020-01-02 Thu>\n"
                                   "* DONE Finished in inbox\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Big.org"), bigProject()));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Tasks.org"),
                                   "* NEXT Tagged :zeta:alpha:mid:\n"
                                   "  DEADLINE: <2020-01-01 Wed>\n"
                                   "* WAITING Parcel\n"
                                   "* SOMEDAY Boat\n"
                                   "* DONE Paid rent\n"
                                   "  CLOSED: [2024-03-01 Fri 10:00]\n"
                                   "* DONE Paid water\n"
                                   "  CLOSED: [2024-04-01 Mon 10:00]\n"
                                   "* PROJECT Attic\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Inbox.org"),
                                   "* TODO Milk\n"
                                   "* NEXT Mirrored next\n"
                                   "  DEADLINE: <2020-01-01 Wed>\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Errands.org"),
                                   "* PROJECT Errands\n** NEXT Post letter\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), "* DONE Long ago\n"));
    }

    std::unique_ptr<DaemonUnderTest> startDaemon()
    {
        auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        EXPECT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        // Answers once its first scan stands in the index.
        const QJsonObject reply = daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}});
        EXPECT_TRUE(reply.value(QStringLiteral("success")).toBool());
        // The index is written after the scan, then the metrics file.
        const QString metricsFile = home.cacheDir() + QStringLiteral("/gtd.json");
        for (int i = 0; i < 500 && !QFile::exists(metricsFile); ++i)
            QThread::msleep(10);
        EXPECT_TRUE(QFile::exists(metricsFile));
        return daemon;
    }
};

TEST_F(HalvornDBTest, ListsFromAnIndexBuiltByHalvornd)
{
    writeTree();
    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    ASSERT_TRUE(db.isConnected());
    EXPECT_EQ(linesWith(QStringLiteral("Tarsel: Connected to SQLite at ")),
              QStringList{QStringLiteral("Tarsel: Connected to SQLite at ") + indexPath()});

    // At most the limit, by scheduled date; the deadline-only task by its
    // deadline; mirrored reminder lists left out.
    const QList<GTDTask> next = db.getTasksByState(TaskState::next, 15);
    ASSERT_EQ(next.size(), 15);
    EXPECT_EQ(next[0].title, QStringLiteral("Tagged"));   // deadline 2020-01-01
    EXPECT_EQ(next[1].title, QStringLiteral("Step 20"));  // scheduled 2024-01-01
    EXPECT_EQ(next[14].title, QStringLiteral("Step 07"));
    EXPECT_FALSE(find(db.getTasksByState(TaskState::next, 100), QStringLiteral("Post letter")));
    EXPECT_FALSE(find(db.getTasksByState(TaskState::next, 100), QStringLiteral("Mirrored next")));
    EXPECT_EQ(db.getTasksByState(TaskState::next, 100).size(), 21);

    const GTDTask tagged = next[0];
    EXPECT_EQ(tagged.tags, (QStringList{"alpha", "mid", "zeta"}));
    EXPECT_EQ(tagged.state, TaskState::next);
    EXPECT_FALSE(tagged.taskId.isEmpty());
    EXPECT_EQ(tagged.lineNumber, 1);
    EXPECT_TRUE(tagged.filePath.endsWith(QLatin1String("/Documents/GTD/Areas/Home/Tasks.org")));
    EXPECT_EQ(tagged.deadline, QDate(2020, 1, 1).startOfDay());
    EXPECT_EQ(next[1].scheduled, QDate(2024, 1, 1).startOfDay());
    EXPECT_EQ(next[1].project, QStringLiteral("Big"));
    EXPECT_TRUE(next[1].tags.isEmpty());

    // Two reads of one task: the same task id, different record ids.
    const QList<GTDTask> again = db.getTasksByState(TaskState::next, 1);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].taskId, tagged.taskId);
    EXPECT_NE(again[0].id, tagged.id);

    EXPECT_EQ(indexTitles(db.getTasksByState(TaskState::waiting, 15)), QStringList{"Parcel"});
    EXPECT_EQ(indexTitles(db.getTasksByState(TaskState::someday, 15)), QStringList{"Boat"});
    EXPECT_EQ(indexTitles(db.getProjectTasks()), (QStringList{"Attic", "Big"}));

    // Overdue: open, before today, mirrors left out; CALL reads as todo.
    const QList<GTDTask> overdue = db.getOverdueTasks();
    EXPECT_EQ(indexTitles(overdue), (QStringList{"Tagged", "Ann"}));
    EXPECT_EQ(overdue[1].state, TaskState::todo);

    // Inbox: every open entry of a file named Inbox.org, the mirror's included.
    const QList<GTDTask> inbox = db.getInboxTasks();
    const QStringList inboxTitles = indexTitles(inbox);
    EXPECT_EQ(QSet<QString>(inboxTitles.begin(), inboxTitles.end()),
              (QSet<QString>{"Call dentist", "Ann", "Milk", "Mirrored next"}));
    const auto dentist = find(inbox, QStringLiteral("Call dentist"));
    ASSERT_TRUE(dentist);
    EXPECT_EQ(dentist->tags, (QStringList{"errand", "phone"}));

    // Done: newest first, outside the archive, with the state todo.
    const QList<GTDTask> done = db.getDoneTasks();
    EXPECT_EQ(indexTitles(done).mid(0, 2), (QStringList{"Paid water", "Paid rent"}));
    EXPECT_FALSE(find(done, QStringLiteral("Long ago")));
    for (const GTDTask &task : done)
        EXPECT_EQ(task.state, TaskState::todo);

    EXPECT_EQ(indexTitles(db.searchTasks(QStringLiteral("Step 1"), 5)).size(), 5);
    EXPECT_TRUE(db.searchTasks(QStringLiteral("%"), 5).isEmpty());

    EXPECT_TRUE(linesWith(QStringLiteral("Tarsel: Failed")).isEmpty()) << LogCapture::lines().join('\n').toStdString();
}

TEST_F(HalvornDBTest, CountsFromAnIndexBuiltByHalvornd)
{
    writeTree();
    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const auto metrics = db.getMetrics();
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->next, 21);
    EXPECT_EQ(metrics->todo, 1);        // Call dentist; mirrors not counted
    EXPECT_EQ(metrics->waiting, 1);
    EXPECT_EQ(metrics->someday, 1);
    EXPECT_EQ(metrics->projects, 2);
    EXPECT_EQ(metrics->total, 21 + 1 + 1 + 1 + 2 + 1);   // CALL only in the total
    EXPECT_EQ(metrics->overdue, 2);
    EXPECT_EQ(metrics->inbox, 4);
    EXPECT_EQ(metrics->recurring, 0);
    EXPECT_EQ(metrics->reminders, 0);
    EXPECT_GE(metrics->updatedAt, before);
}

// A file's own done keywords (FINISHED after "|", the last word of a
// sequence without one) are done as halvornd records them in its index: not
// open, not overdue, not in the inbox or the counts, and in the done list.
// An index from before halvornd recorded it reads the default keywords.
TEST_F(HalvornDBTest, AFilesOwnDoneKeywordsAreDoneAsHalvorndRecordsThem)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                               "#+TODO: TODO NEXT | FINISHED\n"
                               "* TODO Still open\n"
                               "* FINISHED Shipped\n"
                               "  CLOSED: [2024-05-01 Wed 10:00]\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Writing.org"),
                               "#+SEQ_TODO: NEXT DRAFT REVIEWED\n"
                               "* NEXT Outline\n"
                               "* REVIEWED Essay\n"
                               "  DEADLINE: <2020-01-01 Wed>\n"
                               "* DRAFT Letter\n"
                               "  DEADLINE: <2020-01-01 Wed>\n"
                               "* DONE Not a keyword here\n"));
    auto daemon = startDaemon();
    ASSERT_EQ(daemon->stop(), 0);
    HalvornDB db(indexPath());
    ASSERT_TRUE(db.isConnected());
    EXPECT_EQ(indexTitles(db.getInboxTasks()), QStringList{"Still open"});
    EXPECT_EQ(indexTitles(db.getOverdueTasks()), QStringList{"Letter"});
    EXPECT_EQ(indexTitles(db.getTasksByState(TaskState::next, 15)), QStringList{"Outline"});
    const QStringList done = indexTitles(db.getDoneTasks());
    EXPECT_EQ(QSet<QString>(done.begin(), done.end()), (QSet<QString>{"Shipped", "Essay"}));
    const auto metrics = db.getMetrics();
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->inbox, 1);
    EXPECT_EQ(metrics->overdue, 1);
    EXPECT_EQ(metrics->total, 3);   // Still open, Outline, Letter
    EXPECT_TRUE(linesWith(QStringLiteral("Tarsel: Failed")).isEmpty()) << LogCapture::lines().join('\n').toStdString();

    // The same index without the column, as halvornd wrote it before.
    const QString oldPath = home.filePath(QStringLiteral("old.db"));
    ASSERT_TRUE(QFile::copy(indexPath(), oldPath));
    {
        SQLite::Database old(oldPath.toStdString(), SQLite::OPEN_READWRITE);
        old.exec("ALTER TABLE tasks DROP COLUMN is_done");
    }
    HalvornDB legacy(oldPath);
    ASSERT_TRUE(legacy.isConnected());
    EXPECT_EQ(indexTitles(legacy.getInboxTasks()), (QStringList{"Still open", "Shipped"}));
    EXPECT_EQ(legacy.getMetrics()->inbox, 2);
    EXPECT_TRUE(linesWith(QStringLiteral("Tarsel: Failed")).isEmpty()) << LogCapture::lines().join('\n').toStdString();
}

TEST_F(HalvornDBTest, MissingIndexGivesNothingWithOneLineAndIsOpenedOnceItAppears)
{
    HalvornDB db(indexPath());
    EXPECT_FALSE(db.isConnected());
    EXPECT_FALSE(db.getMetrics());
    EXPECT_TRUE(db.getTasksByState(TaskState::next, 15).isEmpty());
    EXPECT_TRUE(db.getOverdueTasks().isEmpty());
    EXPECT_TRUE(db.getInboxTasks().isEmpty());
    EXPECT_TRUE(db.getProjectTasks().isEmpty());
    EXPECT_TRUE(db.getDoneTasks().isEmpty());
    EXPECT_FALSE(db.isConnected());
    const QStringList failures = linesWith(QStringLiteral("Tarsel: Failed"));
    ASSERT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
    EXPECT_TRUE(failures[0].startsWith(QLatin1String("Tarsel: Failed to open database: ")));

    // halvornd creates the index at its start; the reader picks it up.
    writeTree();
    auto daemon = startDaemon();
    EXPECT_TRUE(db.isConnected());
    EXPECT_EQ(db.getTasksByState(TaskState::waiting, 15).size(), 1);
    EXPECT_EQ(linesWith(QStringLiteral("Tarsel: Failed")).size(), 1);
}

TEST_F(HalvornDBTest, FileThatIsNoDatabaseIsNotConnected)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), QByteArray(4096, 'x')));
    HalvornDB db(indexPath());
    EXPECT_FALSE(db.isConnected());
    EXPECT_TRUE(db.getInboxTasks().isEmpty());
    EXPECT_EQ(linesWith(QStringLiteral("Tarsel: Failed to open database: ")).size(), 1);
    EXPECT_EQ(linesWith(QStringLiteral("Tarsel: Failed")).size(), 1);
}

TEST_F(HalvornDBTest, NeverWritesTheIndex)
{
    writeTree();
    auto daemon = startDaemon();
    ASSERT_EQ(daemon->stop(), 0);
    const QByteArray before = home.readFile(QStringLiteral(".cache/halvorn/halvorn.db"));
    HalvornDB db(indexPath());
    ASSERT_TRUE(db.isConnected());
    EXPECT_TRUE(db.getMetrics());
    EXPECT_FALSE(db.getDoneTasks().isEmpty());
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvorn.db")), before);
}

// The cache folder removed while Tarsel runs (a cache cleaner): halvornd
// makes a new index, and the reader, whose connection still reads the
// removed file, notices at its next read that the file at the path is
// another and reads the new one from then on; the removed file is let go.
TEST_F(HalvornDBTest, AnIndexMadeAgainAfterItsFolderWentIsReadFromTheNextRead)
{
    writeTree();
    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    ASSERT_TRUE(db.isConnected());
    ASSERT_EQ(db.getMetrics()->inbox, 4);

    ASSERT_TRUE(QDir(home.cacheDir()).removeRecursively());
    // As a reader opening the index now finds it (quietly: the new index
    // may not have its tables yet).
    const auto inboxAsIndexedNow = [&] {
        QStringList titles;
        try {
            SQLite::Database fresh(indexPath().toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement rows(fresh, "SELECT title FROM tasks WHERE file LIKE '%/Documents/GTD/Inbox.org'");
            while (rows.executeStep())
                titles << QString::fromStdString(rows.getColumn(0).getString());
        } catch (const std::exception &) {
            return QStringList();
        }
        return titles;
    };
    ASSERT_TRUE(waitUntil([&] { return inboxAsIndexedNow().contains(QStringLiteral("Call dentist")); }, 30s))
        << daemon->log().right(1500).constData();
    ASSERT_TRUE(waitUntil([&] {
        return daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}}).value(QStringLiteral("success")).toBool();
    }, 30s)) << daemon->log().right(1500).constData();
    const QJsonObject created = daemon->query(
        QJsonObject{{"module", "gtd"}, {"cmd", "create"}, {"params", QJsonObject{{"title", "Water the plants"}}}});
    ASSERT_TRUE(created.value(QStringLiteral("success")).toBool());
    ASSERT_TRUE(waitUntil([&] { return inboxAsIndexedNow().contains(QStringLiteral("Water the plants")); }, 30s))
        << daemon->log().right(1500).constData();

    // Each read follows the file at the path, whether or not the connection
    // was asked about first.
    EXPECT_TRUE(indexTitles(db.getInboxTasks()).contains(QStringLiteral("Water the plants")));
    const auto metrics = db.getMetrics();
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->inbox, 5);
    EXPECT_TRUE(db.isConnected());
    QStringList removedHeld;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(home.cacheDir()) && target.endsWith(QLatin1String(" (deleted)")))
            removedHeld << target;
    }
    EXPECT_EQ(removedHeld, QStringList());
    EXPECT_TRUE(linesWith(QStringLiteral("Tarsel: Failed to get")).isEmpty()) << LogCapture::lines().join('\n').toStdString();
}

} // namespace
