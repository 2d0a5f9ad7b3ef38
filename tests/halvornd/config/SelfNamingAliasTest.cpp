// A config.yaml in which an alias stands inside the list or mapping its
// anchor names (`a: &a [*a]`) loads as a cycle, which a walk over it follows
// until the stack runs out. The real halvornd refuses every such shape as it
// refuses the other alias bombs, when it starts with the file and when the
// watcher sees the file saved so: the reason in the log, the defaults (at
// start) or the last good configuration (on reload) served, the file left as
// it is and settings changes refused.
#include "../GtdFixture.h"

#include <QFile>
#include <QJsonDocument>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString kAliasConfigFile = QStringLiteral(".config/halvorn/config.yaml");

// One area of our own, so that the configuration in force can be told from
// the defaults (which hold "personal" and "work").
const QByteArray kGoodConfig = "areas:\n"
                              "    -   id: \"garden\"\n"
                              "        name: \"Garden\"\n"
                              "        dir: \"Areas/Garden\"\n";

struct AliasShape
{
    const char *name;
    QByteArray text;
};

const AliasShape kAliasShapes[] = {
    {"flow list holding itself", "a: &a [*a]\n"},
    {"flow mapping holding itself", "a: &a {b: *a}\n"},
    {"block list holding itself", "x: &x\n  - *x\n"},
    {"nested list", "notes: &n [1, [2, *n]]\n"},
    {"list of records and itself", "contexts: &c [{tag: \"@home\", name: Home}, *c]\n"},
    {"record holding its list", "areas: &c [{id: garden, name: Garden, dir: Areas/Garden, sub: *c}]\n"},
    {"section holding itself", "paths: &p {gtd_root: \"~/Documents/GTD\", again: *p}\n"},
    {"block mapping holding itself deeper", "paths: &p\n  gtd_root: \"~/Documents/GTD\"\n  more:\n    - again: *p\n"},
};

const QByteArray kCycleRefusal = "refused: an alias stands inside the list or mapping it names";

class SelfNamingAliasTest : public GtdFixture
{
protected:
    QStringList areaIds()
    {
        QStringList ids;
        const QJsonValue areas = ok(QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("list")}},
                                    QStringLiteral("config"));
        for (const QJsonValue &area : areas.toArray())
            ids << area.toObject().value(QStringLiteral("id")).toString();
        return ids;
    }

    bool logShows(const QByteArray &text, std::chrono::seconds bound = 30s)
    {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (daemon->log().count(text) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        return daemon->log().count(text) > 0;
    }

    // What every refusal leaves: a daemon that answers, a reason naming the
    // file, the file as it was and a settings change refused.
    void expectRefused(const QByteArray &text)
    {
        ASSERT_TRUE(logShows(kCycleRefusal)) << daemon->log().right(2000).toStdString();
        const QByteArray log = daemon->log();
        const QByteArray line = log.mid(log.lastIndexOf('\n', log.indexOf(kCycleRefusal)) + 1).split('\n').value(0);
        EXPECT_TRUE(line.contains("config.yaml")) << line.toStdString();
        EXPECT_TRUE(reply(QStringLiteral("tasks")).value(QStringLiteral("success")).toBool());
        const QJsonObject refused = reply(QStringLiteral("save"), {}, QStringLiteral("config"));
        EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
        EXPECT_TRUE(QJsonDocument(refused).toJson().contains("not overwriting"))
            << QJsonDocument(refused).toJson().toStdString();
        EXPECT_EQ(home->readFile(kAliasConfigFile), text);
        EXPECT_TRUE(daemon->process().isRunning());
    }

    // Replaces config.yaml as an editor saves it: a new file renamed over it.
    void saveConfig(const QByteArray &bytes)
    {
        const QString edit = home->filePath(QStringLiteral(".config/halvorn/.config.yaml.edit"));
        QFile file(edit);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(edit).constData(),
                              QFile::encodeName(home->filePath(kAliasConfigFile)).constData()),
                  0);
    }
};

} // namespace

TEST_F(SelfNamingAliasTest, EveryShapeIsRefusedOnReloadAndAtStart)
{
    for (const AliasShape &shape : kAliasShapes) {
        SCOPED_TRACE(shape.name);
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset(); // the home folder's variables go back before the next one sets them
        home = std::make_unique<TempHome>();
        writeTree();

        // Saved so while halvornd runs and watches: the last good
        // configuration stays in force.
        ASSERT_TRUE(home->writeFile(kAliasConfigFile, kGoodConfig));
        start({});
        ASSERT_EQ(areaIds(), QStringList{QStringLiteral("garden")});
        saveConfig(shape.text);
        expectRefused(shape.text);
        EXPECT_EQ(areaIds(), QStringList{QStringLiteral("garden")});
        EXPECT_EQ(daemon->stop(), 0); // a crash would show as a signal here
        const QString log = daemon->logPath();
        daemon.reset();
        QFile::remove(log); // the next run's refusal must be its own

        // Started with the file: the defaults serve this run.
        daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        expectRefused(shape.text);
        EXPECT_EQ(areaIds(), (QStringList{QStringLiteral("personal"), QStringLiteral("work")}));
        EXPECT_EQ(daemon->stop(), 0);
        daemon.reset();
    }
}
