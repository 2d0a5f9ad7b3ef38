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

// An org file replaced by a FIFO (which nobody writes to) is not waited on:
// requests that read it answer, the file is named in the log as not a
// regular file, the FIFO's removal and the file's return are taken in, and
// SIGTERM still ends the daemon (the fixture checks the exit status).
TEST_F(HostileFilesTest, AFifoInPlaceOfAnOrgFileHangsNothing)
{
    start({});
    const QByteArray house = QFile::encodeName(gtd(QStringLiteral("Areas/Personal/house.org")));
    const QByteArray bytes = read(QStringLiteral("Areas/Personal/house.org"));
    ASSERT_EQ(::unlink(house.constData()), 0);
    ASSERT_EQ(::mkfifo(house.constData(), 0644), 0);

    // A change of an entry of that file reads it at once; so do the scans
    // that the watcher and the next reads start.
    const QJsonObject update = timed(QStringLiteral("update"), {{QStringLiteral("task_id"), QStringLiteral("t-door")},
                                                                {QStringLiteral("title"), QStringLiteral("Fix the door")}});
    EXPECT_FALSE(update.value(QStringLiteral("success")).toBool(true));
    // The update read the FIFO and says so, unless a scan that came first
    // (the watcher saw the file go) had already left the file out: a scan
    // lists regular files only, so the entry is then simply not found.
    const QString reason = QJsonDocument(update).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(reason.contains(QLatin1String("not a regular file")) || reason.contains(QLatin1String("not found"))
                || reason.contains(QLatin1String("not_found")))
        << reason.toStdString();
    const QJsonObject tasks = timed(QStringLiteral("tasks"));
    EXPECT_TRUE(tasks.value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(hasTitle(tasks.value(QStringLiteral("data")), QStringLiteral("Buy milk")));
    EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());

    ASSERT_EQ(::unlink(house.constData()), 0);
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/house.org"), bytes));
    bool back = false;
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    while (!back && std::chrono::steady_clock::now() < until)
        back = hasTitle(timed(QStringLiteral("tasks")).value(QStringLiteral("data")), QStringLiteral("Fix door"));
    EXPECT_TRUE(back);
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
