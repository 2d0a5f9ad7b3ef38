// A config.yaml holding a second YAML document after the first ("---"):
// halvornd reads one document, and a write would keep that one only. The
// real halvornd refuses such a file whole, when it starts with it and when
// the watcher sees it saved so: the reason in the log, the defaults (at
// start) or the last good configuration (on reload) served, the file left as
// it is and settings changes refused. Markers that start or end the one
// document are no second document.
#include "../GtdFixture.h"

#include "halvornd/config/ConfigYamlReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString kSecondDocConfigFile = QStringLiteral(".config/halvorn/config.yaml");

// One area of our own, so that the configuration in force can be told from
// the defaults (which hold "personal" and "work").
const QByteArray kGardenConfig = "areas:\n"
                                 "    -   id: \"garden\"\n"
                                 "        name: \"Garden\"\n"
                                 "        dir: \"Areas/Garden\"\n";

struct TwoDocuments
{
    const char *name;
    QByteArray text;
    int secondLine;
};

const TwoDocuments kTwoDocuments[] = {
    {"a second mapping", "x: 1\n---\nreview:\n    stale_days: 3\n", 2},
    {"areas, then a list", kGardenConfig + "---\n- one\n- two\n", 5},
    {"an ended document, then another", kGardenConfig + "...\n---\nnotes: kept\n", 6},
    {"an empty second document", "x: 1\n---\n", 2},
    {"beside the enabled_lists block", "integrations:\n    reminders:\n        enabled_lists:\n            - Work: Team\n"
                                       "---\nx: 1\n", 5},
};

class SecondDocumentTest : public GtdFixture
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

    // A daemon that answers, the reason naming the file and the line, the
    // file as it was after a settings change and a save, both refused.
    void expectRefused(const TwoDocuments &shape)
    {
        const QByteArray reason = "a second YAML document starts at line " + QByteArray::number(shape.secondLine);
        ASSERT_TRUE(logShows(reason)) << daemon->log().right(2000).toStdString();
        const QByteArray log = daemon->log();
        const QByteArray line = log.mid(log.lastIndexOf('\n', log.indexOf(reason)) + 1).split('\n').value(0);
        EXPECT_TRUE(line.contains("config.yaml")) << line.toStdString();
        const QJsonObject changed = reply(QStringLiteral("set"),
                                          {{QStringLiteral("section"), QStringLiteral("integrations")},
                                           {QStringLiteral("key"), QStringLiteral("calendar.enabled_calendars")},
                                           {QStringLiteral("value"), QJsonArray{QStringLiteral("Home")}}},
                                          QStringLiteral("config"));
        EXPECT_EQ(changed.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"))
            << QJsonDocument(changed).toJson().toStdString();
        const QJsonObject saved = reply(QStringLiteral("save"), {}, QStringLiteral("config"));
        EXPECT_EQ(saved.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
        EXPECT_TRUE(QJsonDocument(saved).toJson().contains("not overwriting"))
            << QJsonDocument(saved).toJson().toStdString();
        EXPECT_EQ(home->readFile(kSecondDocConfigFile), shape.text);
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
                              QFile::encodeName(home->filePath(kSecondDocConfigFile)).constData()),
                  0);
    }
};

} // namespace

TEST_F(SecondDocumentTest, AFileWithASecondDocumentIsRefusedOnReloadAndAtStart)
{
    for (const TwoDocuments &shape : kTwoDocuments) {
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
        ASSERT_TRUE(home->writeFile(kSecondDocConfigFile, kGardenConfig));
        start({});
        ASSERT_EQ(areaIds(), QStringList{QStringLiteral("garden")});
        saveConfig(shape.text);
        expectRefused(shape);
        EXPECT_EQ(areaIds(), QStringList{QStringLiteral("garden")});
        EXPECT_EQ(daemon->stop(), 0);
        const QString log = daemon->logPath();
        daemon.reset();
        QFile::remove(log); // the next run's refusal must be its own

        // Started with the file: the defaults serve this run.
        daemon = DaemonUnderTest::halvornd(*home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        expectRefused(shape);
        EXPECT_EQ(areaIds(), (QStringList{QStringLiteral("personal"), QStringLiteral("work")}));
        EXPECT_EQ(daemon->stop(), 0);
        daemon.reset();
    }
}

// The markers of the one document itself are read as before: a start
// marker before it, an end marker after it, a "---" inside a quoted value or
// a list name.
TEST(SecondDocument, MarkersOfTheOneDocumentAreNoSecondDocument)
{
    const QByteArray texts[] = {
        "---\n" + kGardenConfig,
        "%YAML 1.2\n---\n" + kGardenConfig + "...\n",
        kGardenConfig + "...\n",
        "identity:\n    name: \"---\"\n",
        "integrations:\n    reminders:\n        enabled_lists:\n            - ---\n",
    };
    for (const QByteArray &text : texts) {
        QJsonObject config;
        QString error;
        EXPECT_TRUE(ConfigYamlReader::read(text, &config, &error)) << text.constData() << error.toStdString();
    }
}
