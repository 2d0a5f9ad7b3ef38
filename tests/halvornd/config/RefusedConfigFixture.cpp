/*
 * Puts each shape through two runs of a real daemon in one temporary home, first as a change to a
 * watched file and then as the file found at start. expectEveryShapeRefused() sets up the runs,
 * and expectRefused() makes the same checks in both, beginning with a wait for the reason in the
 * log. The area ids tell which configuration is in force. The shared daemon and home are replaced
 * for every shape, and the daemon has to stop before its home goes.
 */
#include "RefusedConfigFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString kRefusedConfigFile = QStringLiteral(".config/halvorn/config.yaml");

// One area of our own, so that the configuration in force can be told from
// the defaults (which hold "personal" and "work").
const QByteArray kRefusedConfigGood = "areas:\n"
                                      "    -   id: \"garden\"\n"
                                      "        name: \"Garden\"\n"
                                      "        dir: \"Areas/Garden\"\n";

} // namespace

QStringList RefusedConfigFixture::areaIds()
{
    QStringList ids;
    // The ids come from the running daemon's answer and not from the file, so they show what it
    // really uses.
    const QJsonValue areas = ok(QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("list")}},
                                QStringLiteral("config"));
    for (const QJsonValue &area : areas.toArray())
        ids << area.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

bool RefusedConfigFixture::logShows(const QByteArray &text)
{
    const auto until = std::chrono::steady_clock::now() + 30s;
    // The refusal is logged at a time the test does not control, hence the polling. The log is
    // read once more after the loop, so a line that arrives right at the deadline still counts.
    while (daemon->log().count(text) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    return daemon->log().count(text) > 0;
}

void RefusedConfigFixture::expectRefused(const Shape &shape)
{
    // The wait comes first because the replies below mean nothing until the file has been refused.
    ASSERT_TRUE(logShows(shape.reason)) << daemon->log().right(2000).toStdString();
    const QByteArray log = daemon->log();
    // Cuts out the line that holds the reason. In "a\nb reason" the reason starts at 4 and the
    // newline before it is at 1, so the line starts at 2. On the first line lastIndexOf() gives -1
    // and the start becomes 0.
    const QByteArray line = log.mid(log.lastIndexOf('\n', log.indexOf(shape.reason)) + 1).split('\n').value(0);
    EXPECT_TRUE(line.contains("config.yaml")) << line.toStdString();
    EXPECT_TRUE(reply(QStringLiteral("tasks")).value(QStringLiteral("success")).toBool());
    const QJsonObject changed = reply(QStringLiteral("set"),
                                      {{QStringLiteral("section"), QStringLiteral("integrations")},
                                       {QStringLiteral("key"), QStringLiteral("calendar.enabled_calendars")},
                                       {QStringLiteral("value"), QJsonArray{QStringLiteral("Home")}}},
                                      QStringLiteral("config"));
    EXPECT_EQ(changed.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"))
        << QJsonDocument(changed).toJson().toStdString();
    const QJsonObject saved = reply(QStringLiteral("save"), {}, QStringLiteral("config"));
    EXPECT_EQ(saved.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(QJsonDocument(saved).toJson().contains("not overwriting")) << QJsonDocument(saved).toJson().toStdString();
    // Read after both attempts to write, so it shows that neither changed a byte.
    EXPECT_EQ(home->readFile(kRefusedConfigFile), shape.text);
    EXPECT_TRUE(daemon->process().isRunning());
}

void RefusedConfigFixture::saveConfig(const QByteArray &bytes)
{
    // The new file lies in the same folder, so the rename stays within one file system and swaps
    // the whole file in one step. A watcher cannot see it half written.
    const QString edit = home->filePath(QStringLiteral(".config/halvorn/.config.yaml.edit"));
    QFile file(edit);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // std::rename replaces an existing target, which QFile::rename refuses to do.
    ASSERT_EQ(std::rename(QFile::encodeName(edit).constData(),
                          QFile::encodeName(home->filePath(kRefusedConfigFile)).constData()),
              0);
}

void RefusedConfigFixture::expectEveryShapeRefused(const std::vector<Shape> &shapes)
{
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Every completed round ends without a daemon, so this only concerns one that was running
        // before the first shape.
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset(); // the home folder's variables go back before the next one sets them
        home = std::make_unique<TempHome>();
        writeTree();

        // Saved so while halvornd runs and watches: the last good
        // configuration stays in force.
        ASSERT_TRUE(home->writeFile(kRefusedConfigFile, kRefusedConfigGood));
        start({});
        // Shows that the good file is in force before it is replaced. Without this the same check
        // after the refusal would prove little.
        ASSERT_EQ(areaIds(), QStringList{QStringLiteral("garden")});
        saveConfig(shape.text);
        expectRefused(shape);
        EXPECT_EQ(areaIds(), QStringList{QStringLiteral("garden")});
        EXPECT_EQ(daemon->stop(), 0); // a crash would show as a signal here
        // The path has to be fetched while the daemon object still exists.
        const QString log = daemon->logPath();
        daemon.reset();
        QFile::remove(log); // the next run's refusal must be its own

        // Started with the file: the defaults serve this run.
        daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("--no-watch")});
        // A refused file must not keep the daemon from starting.
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        expectRefused(shape);
        EXPECT_EQ(areaIds(), (QStringList{QStringLiteral("personal"), QStringLiteral("work")}));
        EXPECT_EQ(daemon->stop(), 0);
        daemon.reset();
    }
}
