// The config module through the socket of a real halvornd in a temporary
// home: exact bytes of config.yaml across requests, Tarsel's own rewrite of
// the enabled_lists block, area renames, profile switches, bad input, and
// hand edits of config.yaml picked up by the daemon by itself.
#include "../GtdFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>

namespace {

const QString Config = QStringLiteral("config");
const QString ConfigFile = QStringLiteral(".config/halvorn/config.yaml");

QByteArray fixture()
{
    QFile file(QStringLiteral(CONFIG_FIXTURE_DIR "/config.yaml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray replacedOnce(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    EXPECT_EQ(text.count(from), 1) << from.toStdString();
    return text.replace(from, to);
}

QStringList ids(const QJsonValue &tasks, const QString &key = QStringLiteral("task_id"))
{
    QStringList list;
    for (const QJsonValue &t : tasks.toArray())
        list << t.toObject().value(key).toString();
    list.sort();
    return list;
}

const char *const workOrg =
    "#+TITLE: Errands\n"
    "* TODO Send report\n"
    ":PROPERTIES:\n"
    ":ID: t-report\n"
    ":AREA: work\n"
    ":END:\n"
    "* TODO Water plants\n"
    ":PROPERTIES:\n"
    ":ID: t-plants\n"
    ":END:\n";

const char *const clientInbox =
    "* TODO Client kickoff\n"
    ":PROPERTIES:\n"
    ":ID: c-kickoff\n"
    ":END:\n";

class ConfigEndToEnd : public GtdFixture
{
protected:
    void SetUp() override
    {
        GtdFixture::SetUp();
        home->writeFile(ConfigFile, fixture());
    }

    QByteArray disk() const { return home->readFile(ConfigFile); }

    // Replaces config.yaml the way editors and Tarsel do: a temporary file
    // in the same folder, renamed over the old one.
    void replaceConfig(const QByteArray &bytes) const
    {
        const QString temp = home->filePath(QStringLiteral(".config/halvorn/.config.yaml.edit"));
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(),
                              QFile::encodeName(home->filePath(ConfigFile)).constData()), 0);
    }

    // Tarsel's inbox sources store: the first enabled_lists block becomes one
    // line of twelve blanks, "- " and the raw name per list.
    void tarselRewrite(const QStringList &names) const
    {
        QString text = QString::fromUtf8(disk());
        static const QRegularExpression pattern(QStringLiteral("(enabled_lists:\\n(?:            - [^\\n]+\\n)*)"));
        const QRegularExpressionMatch match = pattern.match(text);
        ASSERT_TRUE(match.hasMatch());
        QString block = QStringLiteral("enabled_lists:\n");
        for (const QString &name : names)
            block += QStringLiteral("            - ") + name + u'\n';
        text.replace(match.capturedStart(1), match.capturedLength(1), block);
        replaceConfig(text.toUtf8());
    }

    QJsonObject configReply(const QString &cmd, const QJsonObject &params = {}) { return reply(cmd, params, Config); }
    QJsonValue configOk(const QString &cmd, const QJsonObject &params = {}) { return ok(cmd, params, Config); }

    QStringList taskIds() { return ids(ok(QStringLiteral("tasks"))); }

    // Task ids in the SQLite index, read as Tarsel reads it.
    QStringList indexedIds()
    {
        SQLite::Database db(home->filePath(QStringLiteral(".cache/halvorn/halvorn.db")).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT task_id FROM tasks ORDER BY task_id");
        QStringList list;
        while (query.executeStep())
            list << QString::fromStdString(query.getColumn(0).getString());
        return list;
    }

    // Polls `done` until it holds or `ms` passed.
    template <typename F>
    bool within(int ms, F done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(25);
        }
        return true;
    }
};

} // namespace

// A comment-free config.yaml in our layout stays byte for byte through reads
// and saves; a set changes exactly its block.
TEST_F(ConfigEndToEnd, GetSetSaveKeepEveryOtherByte)
{
    start();
    const QByteArray original = fixture();
    const QJsonObject all = configOk(QStringLiteral("get")).toObject();
    EXPECT_EQ(all.value("identity").toObject().value("name").toString(), "Ann Example");
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "paths"}}).toObject().value("gtd_root").toString(), "~/Documents/GTD");
    EXPECT_EQ(disk(), original);
    EXPECT_TRUE(configOk(QStringLiteral("save")).toObject().value("saved").toBool());
    EXPECT_EQ(disk(), original);

    configOk(QStringLiteral("set"), {{"section", "integrations"}, {"key", "reminders.enabled_lists"},
                                     {"value", QJsonArray{"Inbox", "Work: Team"}}});
    const QByteArray afterLists = replacedOnce(original, "            - Inbox\n            - Groceries\n",
                                           "            - Inbox\n            - \"Work: Team\"\n");
    EXPECT_EQ(disk(), afterLists);
    configOk(QStringLiteral("set"), {{"section", "integrations"}, {"key", "calendar.enabled_calendars"}, {"value", "Work"}});
    const QByteArray afterCalendars = replacedOnce(afterLists, "            - \"Work\"\n            - \"Family\"\n",
                                               "            - \"Work\"\n");
    EXPECT_EQ(disk(), afterCalendars);
    configOk(QStringLiteral("save"));
    configOk(QStringLiteral("get"));
    EXPECT_EQ(disk(), afterCalendars);
    // The daemon's view agrees with the file after a restart.
    EXPECT_EQ(daemon->stop(), 0);
    start();
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "integrations"}}).toObject().value("reminders").toObject()
                  .value("enabled_lists").toArray(), (QJsonArray{"Inbox", "Work: Team"}));
    EXPECT_EQ(disk(), afterCalendars);
}

// Tarsel rewrites the enabled_lists block by text between two requests; the
// next change keeps Tarsel's names, and our block still matches its pattern.
TEST_F(ConfigEndToEnd, TarselBlockRewriteIsNotLost)
{
    start();
    configOk(QStringLiteral("get"));
    tarselRewrite({"Inbox", "Work: Team", "[Old]", "#hash"});
    configOk(QStringLiteral("update_area"), {{"area_id", "work"}, {"focus", true}});
    const QJsonArray expected{"Inbox", "Work: Team", "[Old]", "#hash"};
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "integrations"}}).toObject().value("reminders").toObject()
                  .value("enabled_lists").toArray(), expected);
    QByteArray text = disk();
    EXPECT_TRUE(text.contains("            - Inbox\n            - Work: Team\n            - [Old]\n            - #hash\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("        focus: true\n"));

    // Again, straight before a save and before a set of the other list.
    tarselRewrite({"Groceries"});
    configOk(QStringLiteral("save"));
    tarselRewrite({});
    configOk(QStringLiteral("set"), {{"section", "integrations"}, {"key", "calendar.enabled_calendars"}, {"value", QJsonArray()}});
    text = disk();
    EXPECT_TRUE(text.contains("        enabled_lists:\n    mail:\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("        enabled_calendars:")) << text.toStdString();
    tarselRewrite({"Later"}); // the empty block still matches Tarsel's pattern
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "integrations"}}).toObject().value("reminders").toObject()
                  .value("enabled_lists").toArray(), QJsonArray{"Later"});
}

// Renaming an area as the area sheets do: config/areas update with new_id,
// gtd/rename_area, then the delegates' clean-up.
TEST_F(ConfigEndToEnd, AreaRenameMovesTasksAndDelegates)
{
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Work/errands.org"), workOrg);
    start();
    EXPECT_EQ(task("t-report").value("area_id").toString(), "work");
    EXPECT_EQ(task("t-plants").value("area_id").toString(), "work");  // from the folder
    EXPECT_EQ(task("t-paint").value("area_id").toString(), "personal");

    EXPECT_EQ(configOk(QStringLiteral("areas"), {{"action", "update"}, {"id", "work"}, {"new_id", "job"}, {"name", "Job"}})
                  .toObject().value("id").toString(), "job");
    const QJsonObject renamed = ok(QStringLiteral("rename_area"), {{"old_id", "work"}, {"new_id", "job"}}).toObject();
    EXPECT_EQ(renamed.value("entries_changed").toInt(), 1);
    EXPECT_EQ(configOk(QStringLiteral("delegates"), {{"action", "rename_area"}, {"old_id", "work"}, {"new_id", "job"}})
                  .toObject().value("changed").toInt(), 1);

    EXPECT_EQ(task("t-report").value("area_id").toString(), "job");
    EXPECT_EQ(task("t-plants").value("area_id").toString(), "job");
    EXPECT_EQ(task("t-paint").value("area_id").toString(), "personal");
    EXPECT_EQ(read("Areas/Work/errands.org"), replacedOnce(workOrg, ":AREA: work\n", ":AREA: job\n"));
    const QJsonArray delegates = configOk(QStringLiteral("delegates"), {{"action", "list"}}).toArray();
    ASSERT_EQ(delegates.size(), 1);
    EXPECT_EQ(delegates.at(0).toObject().value("area_id").toString(), "job");
    QStringList areaIds;
    for (const QJsonValue &a : configOk(QStringLiteral("areas"), {{"action", "list"}}).toArray())
        areaIds << a.toObject().value("id").toString();
    EXPECT_EQ(areaIds, (QStringList{"personal", "job"}));
    EXPECT_TRUE(disk().contains("    -   id: \"job\"\n        name: \"Job\"\n        dir: \"Areas/Work\"\n"));

    // The index agrees once it has caught up.
    EXPECT_TRUE(within(3000, [&] {
        SQLite::Database db(home->filePath(QStringLiteral(".cache/halvorn/halvorn.db")).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT area_id FROM tasks WHERE task_id IN ('t-report', 't-plants')");
        int job = 0;
        while (q.executeStep())
            job += q.getColumn(0).getString() == "job";
        return job == 2;
    }));
}

// The General settings' texts: identity fields change their line only; the
// GTD root moves the daemon to the new tree before it answers, and while a
// profile is active it is that profile's root that changes.
TEST_F(ConfigEndToEnd, IdentityAndRootsAreSetByText)
{
    home->writeFile(QStringLiteral("Client/GTD/Inbox.org"), clientInbox);
    start();
    const QByteArray original = fixture();
    configOk(QStringLiteral("set"), {{"section", "identity"}, {"key", "name"}, {"value", "Bo \"Q\" Example"}});
    configOk(QStringLiteral("set"), {{"section", "identity"}, {"key", "timezone"}, {"value", "Europe/Oslo"}});
    QByteArray expected = replacedOnce(original, "    name: \"Ann Example\"\n", "    name: \"Bo \\\"Q\\\" Example\"\n");
    expected = replacedOnce(expected, "    timezone: \"Europe/Copenhagen\"\n", "    timezone: \"Europe/Oslo\"\n");
    EXPECT_EQ(disk(), expected);
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "identity"}}).toObject().value("name").toString(), "Bo \"Q\" Example");

    EXPECT_TRUE(taskIds().contains("t-milk"));
    const QJsonObject set = configOk(QStringLiteral("set"), {{"section", "paths"}, {"key", "gtd_root"}, {"value", " ~/Client/GTD "}}).toObject();
    EXPECT_EQ(set.value("value").toString(), "~/Client/GTD");
    EXPECT_EQ(taskIds(), QStringList{"c-kickoff"});
    EXPECT_EQ(indexedIds(), QStringList{"c-kickoff"});
    EXPECT_TRUE(disk().contains("    gtd_root: \"~/Client/GTD\"\n"));
    configOk(QStringLiteral("set"), {{"section", "paths"}, {"key", "gtd_root"}, {"value", "~/Documents/GTD"}});
    EXPECT_TRUE(taskIds().contains("t-milk"));

    // With a profile active, its root is the one set; the default's stays.
    configOk(QStringLiteral("profiles"), {{"action", "add"}, {"name", "Home"}, {"description", ""},
                                          {"gtd_root", "~/Documents/GTD"}, {"icon", "house"}});
    configOk(QStringLiteral("switch_profile"), {{"id", "home"}});
    EXPECT_TRUE(taskIds().contains("t-milk"));
    configOk(QStringLiteral("set"), {{"section", "paths"}, {"key", "gtd_root"}, {"value", "~/Client/GTD"}});
    EXPECT_EQ(taskIds(), QStringList{"c-kickoff"});
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "paths"}}).toObject().value("gtd_root").toString(), "~/Client/GTD");
    EXPECT_TRUE(disk().contains("    gtd_root: \"~/Documents/GTD\"\n"));
    configOk(QStringLiteral("switch_profile"), {{"id", "default"}});
    EXPECT_TRUE(taskIds().contains("t-milk"));
}

// A profile switch re-indexes the other root before it answers: the model and
// the SQLite index hold the other tree's tasks right after the reply.
TEST_F(ConfigEndToEnd, ProfileSwitchReindexesTheOtherRoot)
{
    home->writeFile(QStringLiteral("Client/GTD/Inbox.org"), clientInbox);
    start();
    EXPECT_TRUE(taskIds().contains("t-milk"));
    const QJsonObject added = configOk(QStringLiteral("profiles"), {{"action", "add"}, {"name", "Client"},
                                                                    {"description", ""}, {"gtd_root", "~/Client/GTD"},
                                                                    {"icon", "briefcase"}}).toObject();
    EXPECT_EQ(added.value("id").toString(), "client");
    EXPECT_TRUE(taskIds().contains("t-milk")); // adding does not switch

    const QJsonObject switched = configOk(QStringLiteral("switch_profile"), {{"id", "client"}}).toObject();
    EXPECT_TRUE(switched.value("reload_required").toBool());
    EXPECT_EQ(switched.value("active_profile").toString(), "client");
    EXPECT_EQ(indexedIds(), QStringList{"c-kickoff"});
    EXPECT_EQ(taskIds(), QStringList{"c-kickoff"});
    EXPECT_EQ(configOk(QStringLiteral("get"), {{"section", "paths"}}).toObject().value("gtd_root").toString(), "~/Client/GTD");
    EXPECT_TRUE(disk().contains("active_profile: \"client\"\n"));

    // The same profile again: nothing to reload. Back to the default.
    EXPECT_FALSE(configOk(QStringLiteral("switch_profile"), {{"id", "client"}}).toObject().value("reload_required").toBool(true));
    EXPECT_TRUE(configOk(QStringLiteral("switch_profile"), {{"id", "default"}}).toObject().value("reload_required").toBool());
    EXPECT_TRUE(indexedIds().contains("t-milk"));
    EXPECT_FALSE(indexedIds().contains("c-kickoff"));
    EXPECT_EQ(configOk(QStringLiteral("profiles"), {{"action", "list"}}).toObject().value("active_profile").toString(), "");
}

// Bad input: a clear error reply, and config.yaml untouched.
TEST_F(ConfigEndToEnd, BadInputAnswersClearlyAndWritesNothing)
{
    start();
    const QByteArray original = fixture();
    struct Case
    {
        const char *cmd;
        QJsonObject params;
        const char *code;
        const char *error;
    };
    const Case cases[] = {
        {"nope", {}, "unknown_command", "Unknown command: config/nope"},
        {"areas", {{"action", "explode"}}, "unknown_command", "Unknown command: config/areas explode"},
        {"areas", {{"action", "get"}}, "missing_param", "Missing parameter: id"},
        {"areas", {{"action", "get"}, {"id", "ghost"}}, "not_found", "Area not found: ghost"},
        {"areas", {{"action", "update"}, {"id", "work"}, {"new_id", "personal"}}, "conflict", "Area already exists: personal"},
        {"areas", {{"action", "update"}, {"id", "work"}, {"new_id", "../up"}}, "invalid_param", "Invalid area id: ../up"},
        {"areas", {{"action", "add"}, {"name", "Out"}, {"dir", "/etc"}}, "invalid_param", "Invalid area folder: /etc"},
        {"areas", {{"action", "update"}, {"id", "work"}, {"sort_order", 1.5}}, "invalid_param", nullptr},
        {"update_area", {{"area_id", "work"}, {"focus", "maybe"}}, "invalid_param", nullptr},
        {"set", {{"section", "identity"}, {"key", "nickname"}, {"value", "x"}}, "invalid_param", "Unknown setting: identity.nickname"},
        {"set", {{"section", "identity"}, {"key", "name"}, {"value", "Ann\nroot: /"}}, "invalid_param", "identity.name must be one line"},
        {"set", {{"section", "paths"}, {"key", "gtd_root"}, {"value", "Documents/GTD"}}, "invalid_param", "gtd_root must be an absolute path or start with ~/"},
        {"set", {{"section", "paths"}, {"key", "notes_root"}, {"value", ""}}, "invalid_param", nullptr},
        {"set", {{"section", "paths"}, {"key", "gtd_root_expanded"}, {"value", "/tmp"}}, "invalid_param", nullptr},
        {"set", {{"section", "integrations"}, {"key", "reminders.enabled_lists"}}, "missing_param", "Missing parameter: value"},
        {"get", {{"section", "nope"}}, "invalid_param", "Unknown section: nope"},
        {"switch_profile", {{"id", "ghost"}}, "not_found", nullptr},
        {"delegates", {{"action", "rename_area"}, {"old_id", "work"}, {"new_id", ""}}, "invalid_param", nullptr},
        {"delegates", {{"action", "remove"}, {"id", "ghost"}}, "not_found", nullptr},
        {"contexts", {{"action", "remove"}, {"tag", "@ghost"}}, "not_found", nullptr},
        {"set_active_workspaces", {{"workspaces", QJsonArray{"ghost"}}}, "invalid_param", nullptr},
    };
    for (const Case &c : cases) {
        const QJsonObject r = configReply(QString::fromLatin1(c.cmd), c.params);
        const std::string what = std::string(c.cmd) + " " + QJsonDocument(c.params).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_FALSE(r.value("success").toBool(true)) << what;
        EXPECT_TRUE(r.value("data").isNull()) << what;
        EXPECT_EQ(r.value("code").toString(), QString::fromLatin1(c.code)) << what;
        if (c.error)
            EXPECT_EQ(r.value("error").toString(), QString::fromUtf8(c.error)) << what;
        else
            EXPECT_FALSE(r.value("error").toString().isEmpty()) << what;
        EXPECT_EQ(disk(), original) << what;
    }
    EXPECT_FALSE(QFile::exists(home->filePath(QStringLiteral("etc"))));
    EXPECT_TRUE(QDir(home->filePath(QStringLiteral(".config/halvorn"))).entryList(QDir::Files | QDir::Hidden)
                    == QStringList{"config.yaml"});

    // A hand edit that breaks the YAML: the last good configuration stays,
    // nothing is written over the broken file.
    const QByteArray broken = original + "areas: [unclosed\n";
    replaceConfig(broken);
    const QJsonObject refused = configReply(QStringLiteral("update_area"), {{"area_id", "work"}, {"focus", true}});
    EXPECT_EQ(refused.value("code").toString(), "io_error");
    EXPECT_EQ(refused.value("error").toString(), "config.yaml cannot be parsed; not overwriting");
    EXPECT_EQ(configReply(QStringLiteral("save")).value("code").toString(), "io_error");
    EXPECT_EQ(disk(), broken);
    EXPECT_EQ(configOk(QStringLiteral("areas"), {{"action", "list"}}).toArray().size(), 2);
}

// halvornd notices a hand edit of config.yaml by itself (atomic rename, as
// editors save): a new area and a new root show in gtd/tasks within a second
// or two, without any config request.
TEST_F(ConfigEndToEnd, HandEditIsPickedUpWithoutARequest)
{
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Garden/beds.org"), "* TODO Weed beds\n:PROPERTIES:\n:ID: t-weed\n:END:\n");
    home->writeFile(QStringLiteral("Side/GTD/Inbox.org"), "* TODO Side quest\n:PROPERTIES:\n:ID: s-quest\n:END:\n");
    start({});
    EXPECT_EQ(task("t-weed").value("area_id").toString(), "");

    const QByteArray withArea = replacedOnce(fixture(), "delegates:\n",
                                         "    -   id: \"garden\"\n        name: \"Garden\"\n        dir: \"Areas/Garden\"\n"
                                         "delegates:\n");
    replaceConfig(withArea);
    EXPECT_TRUE(within(2500, [&] { return task("t-weed").value("area_id").toString() == "garden"; }));

    const QByteArray withRoot = replacedOnce(replacedOnce(withArea, "workspaces: []\n",
                                                  "workspaces:\n    -   id: \"side\"\n        name: \"Side\"\n"
                                                  "        gtd_root: \"~/Side/GTD\"\n"),
                                         "    - \"default\"\n", "    - \"default\"\n    - \"side\"\n");
    replaceConfig(withRoot);
    EXPECT_TRUE(within(2500, [&] { return taskIds().contains("s-quest"); }));
    EXPECT_TRUE(taskIds().contains("t-milk"));
    EXPECT_EQ(disk(), withRoot); // taking in an edit writes nothing

    // The new root is watched as well: a file saved there reaches the index
    // through the watcher, sooner than the two-second sweep would bring it.
    // (The root is watched before it is scanned, so once its task is listed.)
    home->writeFile(QStringLiteral("Side/GTD/more.org"), "* TODO Second quest\n:PROPERTIES:\n:ID: s-second\n:END:\n");
    EXPECT_TRUE(within(1500, [&] { return indexedIds().contains("s-second"); }));
    EXPECT_TRUE(daemon->log().contains("re-read")) << daemon->log().toStdString();
}
