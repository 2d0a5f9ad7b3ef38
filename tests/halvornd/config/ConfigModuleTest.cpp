/*
 * Exercises ConfigModule the way a client does: a command name and a JSON object go into handle,
 * and the reply is checked together with the bytes of config.yaml and the changes the store
 * announces. The fixture gives each test its own home, a loaded store and a module on it. ok and
 * failCode check the shape of a reply and hand back its data or its error code, so the tests read
 * as a list of requests and results. Refused requests are bracketed by two reads of the file,
 * which must be equal.
 */
#include "halvornd/config/ConfigModule.h"
#include "halvornd/config/ConfigStore.h"

#include "ConfigTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A config module over the canonical fixture in a temporary home.
class ConfigModuleTest : public ::testing::Test
{
protected:
    // The file has to exist before load, and the callback is set only after it, so loading itself
    // leaves no entry in changes.
    void SetUp() override
    {
        home.writeConfig(ConfigHome::fixture());
        ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
        store.setChangeCallback([this](const ConfigChange &change) {
            changes.append(change);
            // Reads the file inside the callback, which lets a test prove that the write came
            // before the announcement.
            diskAtChange = home.readConfig();
        });
    }

    QJsonObject run(const QString &cmd, const QJsonObject &params = {})
    {
        return module.handle(cmd, params);
    }

    // Sends a request that must succeed and returns its data. The checks are EXPECT, not ASSERT,
    // so a failed request is reported with its full reply and the test goes on with whatever data
    // there is.
    QJsonValue ok(const QString &cmd, const QJsonObject &params = {})
    {
        const QJsonObject reply = run(cmd, params);
        EXPECT_TRUE(reply.value("success").toBool())
            << cmd.toStdString() << " " << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(reply.value("error").isNull());
        return reply.value("data");
    }

    // Sends a request that must fail and returns its code for the caller to compare. It also
    // insists on null data and a non-empty message, so each refusal tested through it has to carry
    // a text for the user.
    QString failCode(const QString &cmd, const QJsonObject &params)
    {
        const QJsonObject reply = run(cmd, params);
        EXPECT_FALSE(reply.value("success").toBool()) << cmd.toStdString();
        EXPECT_TRUE(reply.value("data").isNull());
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
        return reply.value("code").toString();
    }

    // Looks the area up through the list command, so it sees what a client would. An unknown id
    // gives an empty object, which the tests use to show that an area is gone.
    QJsonObject area(const QString &id)
    {
        for (const QJsonValue &row : ok("areas", {{"action", "list"}}).toArray())
            if (row.toObject().value("id").toString() == id)
                return row.toObject();
        return {};
    }

    QByteArray disk() const { return home.readConfig(); }

    // Members are built in the order declared: the store needs the path from home, and the module
    // holds on to the store. Reordering them would use an object before it exists.
    ConfigHome home;
    ConfigStore store{home.configPath()};
    ConfigModule module{store};
    QList<ConfigChange> changes;
    QByteArray diskAtChange;
};

// Builds an expected file from a known one. The check matters because QByteArray::replace does
// nothing when the text is not found; a changed fixture would then give a misleading comparison
// later on.
QByteArray replaced(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    return text.replace(from, to);
}

} // namespace

TEST_F(ConfigModuleTest, GetSetSaveCycleChangesOnlyTheIntendedBytes)
{
    const QJsonObject data = ok("get").toObject();
    EXPECT_EQ(data["identity"].toObject()["name"].toString(), QStringLiteral("Ann Example"));
    EXPECT_EQ(data["paths"].toObject()["gtd_root"].toString(), QStringLiteral("~/Documents/GTD"));
    // The same list is served under two names, and both must agree.
    EXPECT_EQ(data["people"], data["delegates"]);
    EXPECT_FALSE(data["people"].toArray().first().toObject().contains("contact_id"));
    EXPECT_EQ(ok("get", {{"section", "paths"}}).toObject()["gtd_root"].toString(), QStringLiteral("~/Documents/GTD"));
    EXPECT_EQ(disk(), ConfigHome::fixture()); // reads write nothing

    // The key is a dotted path inside the section. Set writes at once, so the file is compared
    // before any save.
    ok("set", {{"section", "integrations"}, {"key", "reminders.enabled_lists"},
               {"value", QJsonArray{"Inbox", "Work: Team", "Groceries"}}});
    QByteArray expected = replaced(ConfigHome::fixture(), "            - Inbox\n            - Groceries\n",
                                   "            - Inbox\n            - \"Work: Team\"\n            - Groceries\n");
    EXPECT_EQ(disk().toStdString(), expected.toStdString());

    // A single string is taken as a list of one, so this drops "Family" and leaves "Work" as its
    // only item, with the quotes it already had.
    ok("set", {{"section", "integrations"}, {"key", "calendar.enabled_calendars"}, {"value", "Work"}});
    expected = replaced(expected, "            - \"Work\"\n            - \"Family\"\n", "            - \"Work\"\n");
    EXPECT_EQ(disk().toStdString(), expected.toStdString());

    // Everything is on disk by now, so save has nothing to add: it reports success and the path,
    // and the bytes stay the same.
    const QJsonObject saved = ok("save").toObject();
    EXPECT_TRUE(saved["saved"].toBool());
    EXPECT_EQ(saved["path"].toString(), home.configPath());
    EXPECT_EQ(disk().toStdString(), expected.toStdString());
    EXPECT_EQ(ok("get", {{"section", "integrations"}}).toObject()["reminders"].toObject()["enabled_lists"],
              QJsonArray({"Inbox", "Work: Team", "Groceries"}));
}

TEST_F(ConfigModuleTest, TarselRewriteBetweenTwoRequestsIsKept)
{
    ok("delegates", {{"action", "add"}, {"name", "Bo Berg"}});
    // Changes the list in the file behind the store's back, after the store has already written
    // once. If the next request saved from memory alone, these two names would be lost.
    ASSERT_TRUE(home.tarselRewrite({"Errands", "[Old]"}));
    ok("areas", {{"action", "update_description"}, {"id", "work"}, {"description", "Day job"}});

    const QByteArray text = disk();
    // The match runs from the list's key to mail:, so it also proves that no old item is left
    // over. [Old] stands without quotes, as the outside writer put it, although YAML would read
    // that as a nested list.
    EXPECT_TRUE(text.contains("        enabled_lists:\n            - Errands\n            - [Old]\n    mail:"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("id: \"bo-berg\""));
    EXPECT_TRUE(text.contains("description: \"Day job\""));
    // The reply must give "[Old]" back as text, brackets included.
    EXPECT_EQ(ok("get").toObject()["integrations"].toObject()["reminders"].toObject()["enabled_lists"],
              QJsonArray({"Errands", "[Old]"}));
}

TEST_F(ConfigModuleTest, UnparsableFileIsNotOverwritten)
{
    // Drops the closing quote of the name, which makes the file invalid YAML while the store still
    // holds the configuration loaded in SetUp.
    const QByteArray broken = replaced(ConfigHome::fixture(), "    name: \"Ann Example\"\n", "    name: \"Ann Ex\n");
    home.writeConfig(broken);
    EXPECT_TRUE(ok("get").isObject()); // the last good configuration is still served
    // Saving now would replace the user's text with the older state in memory, so each writing
    // command has to give up with io_error instead.
    EXPECT_EQ(failCode("save", {}), QStringLiteral("io_error"));
    EXPECT_EQ(failCode("set", {{"section", "integrations"}, {"key", "reminders.enabled_lists"}, {"value", "X"}}),
              QStringLiteral("io_error"));
    // Refused even though the default profile is the active one and the switch would change
    // nothing in a readable file.
    EXPECT_EQ(failCode("switch_profile", {{"id", "default"}}), QStringLiteral("io_error"));
    EXPECT_EQ(disk(), broken);
}

TEST_F(ConfigModuleTest, AreaAddUpdateRenameAndReorder)
{
    // add: id from the name, folder created under the root, placed last.
    EXPECT_EQ(ok("areas", {{"action", "add"}, {"id", ""}, {"name", "Home Office"}, {"icon", "🏢"}, {"dir", ""}})
                  .toObject()["id"].toString(),
              QStringLiteral("home-office"));
    // The id is lower case with a hyphen, but the folder keeps the name as typed, under Areas.
    QJsonObject added = area("home-office");
    EXPECT_EQ(added["dir"].toString(), QStringLiteral("Areas/Home Office"));
    EXPECT_EQ(added["sort_order"].toInteger(), 30);
    EXPECT_TRUE(QFileInfo(home.filePath("Documents/GTD/Areas/Home Office")).isDir());
    // An id that is sent explicitly and already taken is an error; it is not replaced by a free
    // one.
    EXPECT_EQ(failCode("areas", {{"action", "add"}, {"id", "work"}, {"name", "Work again"}}), QStringLiteral("conflict"));

    // An absolute folder inside the root is stored relative.
    ok("areas", {{"action", "add"}, {"id", "health"}, {"name", "Health"},
                 {"dir", home.filePath("Documents/GTD/Life/Health")}});
    // The root is Documents/GTD in the test home, so only Life/Health remains of the absolute
    // path.
    EXPECT_EQ(area("health")["dir"].toString(), QStringLiteral("Life/Health"));

    // update changes only the members present.
    ok("areas", {{"action", "update"}, {"id", "health"}, {"name", "Body"}});
    added = area("health");
    EXPECT_EQ(added["name"].toString(), QStringLiteral("Body"));
    // No icon was ever sent for this area, so the default given on adding must still be there
    // after the update.
    EXPECT_EQ(added["icon"].toString(), QStringLiteral("📁"));
    EXPECT_EQ(added["dir"].toString(), QStringLiteral("Life/Health"));

    // A folder outside the root is ignored while the rest applies.
    const QJsonObject reply = ok("areas", {{"action", "update"}, {"id", "health"}, {"name", "Fitness"},
                                           {"dir", "/elsewhere/Health"}, {"calendars", QJsonArray{"Gym"}}})
                                  .toObject();
    // Update and add differ here: an outside folder makes add fail, while update keeps the old
    // folder, applies the name and calendars, and tells the caller through dir_ignored.
    EXPECT_TRUE(reply["dir_ignored"].toBool());
    EXPECT_EQ(area("health")["dir"].toString(), QStringLiteral("Life/Health"));
    EXPECT_EQ(area("health")["calendars"], QJsonArray({"Gym"}));

    // new_id renames; a taken one conflicts; an empty one is ignored.
    QStringList renamed;
    // A second module on the same store, this time with a function to call on a rename. Since the
    // store is shared, the fixture's own module sees the new id right away. renamed is captured by
    // reference and collects the old id, then the new one.
    ConfigModule withHook(store, {[&](const QString &from, const QString &to) { renamed << from << to; }});
    const QJsonObject moved = withHook.handle("areas", {{"action", "update"}, {"id", "health"}, {"new_id", "fitness"},
                                                        {"name", "Fitness"}});
    EXPECT_EQ(moved["data"].toObject()["id"].toString(), QStringLiteral("fitness"));
    EXPECT_EQ(renamed, (QStringList{"health", "fitness"}));
    // The old id must stop working, or the area would exist twice.
    EXPECT_TRUE(area("health").isEmpty());
    EXPECT_EQ(failCode("areas", {{"action", "update"}, {"id", "fitness"}, {"new_id", "work"}}), QStringLiteral("conflict"));
    EXPECT_EQ(ok("areas", {{"action", "update"}, {"id", "fitness"}, {"new_id", ""}, {"icon", "💪"}})
                  .toObject()["id"].toString(),
              QStringLiteral("fitness"));

    // reorder: named first, the rest after in their former order, 10, 20, …
    const QJsonArray order =
        ok("areas", {{"action", "reorder"}, {"order", QJsonArray{"fitness", "nope", "personal"}}}).toObject()["order"].toArray();
    // "nope" is unknown and skipped without an error. Work and home-office were not named, so they
    // follow in the order they had.
    EXPECT_EQ(order, QJsonArray({"fitness", "personal", "work", "home-office"}));
    const QJsonArray rows = ok("areas").toArray(); // no params at all: list
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toObject()["id"].toString(), QStringLiteral("fitness"));
    // Four areas numbered in steps of ten put the last one at 40.
    EXPECT_EQ(rows[3].toObject()["sort_order"].toInteger(), 40);

    // sort_order updates one by one keep the stored order sorted.
    ok("areas", {{"action", "update"}, {"id", "home-office"}, {"sort_order", 5}});
    EXPECT_EQ(ok("areas", {{"action", "list"}}).toArray()[0].toObject()["id"].toString(), QStringLiteral("home-office"));

    // remove takes the area out of the configuration and leaves its folder.
    EXPECT_EQ(ok("areas", {{"action", "remove"}, {"id", "home-office"}}).toObject()["id"].toString(),
              QStringLiteral("home-office"));
    EXPECT_TRUE(area("home-office").isEmpty());
    EXPECT_EQ(ok("areas").toArray().size(), 3);
    EXPECT_TRUE(QFileInfo(home.filePath("Documents/GTD/Areas/Home Office")).isDir());
}

TEST_F(ConfigModuleTest, UnsafeAreaIdsAndFoldersAreRefusedAndWriteNothing)
{
    // Taken before the loop, so one comparison at the end covers all the cases together.
    const QByteArray before = disk();
    // Covers the ways out of the root: a separator or dots in an id, a relative folder that climbs
    // at once, one that climbs from the middle, an absolute folder, and a name of ".." that would
    // become the folder because none is given. The last two try the same through a rename.
    const QJsonObject cases[] = {
        {{"action", "add"}, {"id", "../up"}, {"name", "Up"}},
        {{"action", "add"}, {"id", "a/b"}, {"name", "AB"}},
        {{"action", "add"}, {"id", ".."}, {"name", "Dots"}},
        {{"action", "add"}, {"id", ""}, {"name", "!!!"}}, // nothing left of the name
        {{"action", "add"}, {"id", "up"}, {"name", "Up"}, {"dir", "../outside"}},
        {{"action", "add"}, {"id", "up"}, {"name", "Up"}, {"dir", "Areas/../../outside"}},
        {{"action", "add"}, {"id", "up"}, {"name", "Up"}, {"dir", "/etc"}},
        {{"action", "add"}, {"id", "up"}, {"name", ".."}},
        {{"action", "update"}, {"id", "work"}, {"new_id", "../work"}},
        {{"action", "update"}, {"id", "work"}, {"new_id", "x/y"}},
    };
    for (const QJsonObject &params : cases) {
        EXPECT_EQ(failCode("areas", params), QStringLiteral("invalid_param"))
            << QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_EQ(disk(), before);
    // Documents/outside is where both "../outside" and "Areas/../../outside" would end up, seen
    // from the root Documents/GTD. A refused add must not have created it on the way.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Documents/outside")));
}

TEST_F(ConfigModuleTest, AreaLookupDescriptionAndFocus)
{
    // The folder has Areas in its middle, so that the lookup by a path without that part can be
    // tried.
    ok("areas", {{"action", "add"}, {"id", "sport"}, {"name", "Sport"}, {"dir", "Work/Areas/Sport"}});
    // One area answers to its id, its stored folder, that folder with Areas left out, and its id
    // in another case.
    for (const char *key : {"sport", "Work/Areas/Sport", "Work/Sport", "SPORT"})
        EXPECT_EQ(ok("areas", {{"action", "get"}, {"id", key}}).toObject()["name"].toString(), QStringLiteral("Sport"))
            << key;
    // The reply carries the stored id, not the spelling that was asked for.
    EXPECT_EQ(ok("areas", {{"action", "get"}, {"id", "Personal"}}).toObject()["id"].toString(), QStringLiteral("personal"));
    EXPECT_EQ(failCode("areas", {{"action", "get"}, {"id", "nowhere"}}), QStringLiteral("not_found"));

    ok("areas", {{"action", "update_description"}, {"id", "sport"}, {"description", "Run"}});
    const QJsonObject detail = ok("areas", {{"action", "get"}, {"id", "sport"}}).toObject();
    EXPECT_EQ(detail["description"].toString(), QStringLiteral("Run"));
    // No responsibilities were sent when the area was added, yet the reply holds a list, so a
    // reader need not handle a missing key.
    EXPECT_TRUE(detail["responsibilities"].isArray());

    // This command names the area with area_id, where the areas actions use id.
    EXPECT_EQ(ok("update_area", {{"area_id", "sport"}, {"focus", true}}).toObject()["focus"].toBool(), true);
    EXPECT_TRUE(area("sport")["focus"].toBool());
    EXPECT_EQ(failCode("update_area", {{"area_id", "nope"}, {"focus", true}}), QStringLiteral("not_found"));
}

TEST_F(ConfigModuleTest, DelegatesMergeUpdatesAndRenameArea)
{
    // The settings form sends no id: the name with hyphens, or the contact's id.
    EXPECT_EQ(ok("delegates", {{"action", "add"}, {"name", "Sam Lee"}, {"email", "sam@example.org"}, {"phone", "1"},
                               {"organization", "ACME"}})
                  .toObject()["id"].toString(),
              QStringLiteral("sam-lee"));
    // A contact's id is used as it is: capitals stay, and it wins over the name.
    EXPECT_EQ(ok("delegates", {{"action", "add"}, {"name", "Kim"}, {"contact_id", "ABC-1"}}).toObject()["id"].toString(),
              QStringLiteral("ABC-1"));
    EXPECT_EQ(ok("delegates", {{"action", "add"}, {"id", "pat"}, {"name", "Pat"}, {"area_id", "personal"},
                               {"project_ids", QJsonArray{"p1"}}})
                  .toObject()["id"].toString(),
              QStringLiteral("pat"));
    // The name gives sam-lee again. Delegates get a conflict here, while profiles with the same
    // name get a numbered id.
    EXPECT_EQ(failCode("delegates", {{"action", "add"}, {"name", "Sam Lee"}}), QStringLiteral("conflict"));

    // Only the members present change.
    ok("delegates", {{"action", "update"}, {"id", "sam-lee"}, {"name", "Sam Lee"}, {"imap_folder_ids", QJsonArray{"s:u:INBOX"}},
                     {"project_ids", QJsonArray()}});
    // Stays empty when no row matches, in which case the comparisons below fail.
    QJsonObject sam;
    for (const QJsonValue &d : ok("delegates", {{"action", "list"}}).toArray())
        if (d.toObject()["id"].toString() == u"sam-lee")
            sam = d.toObject();
    // The update sent neither email nor organization, so the values from the add must still be
    // there.
    EXPECT_EQ(sam["email"].toString(), QStringLiteral("sam@example.org"));
    EXPECT_EQ(sam["organization"].toString(), QStringLiteral("ACME"));
    EXPECT_EQ(sam["imap_folder_ids"], QJsonArray({"s:u:INBOX"}));
    EXPECT_EQ(failCode("delegates", {{"action", "update"}, {"id", "ghost"}, {"name", "G"}}), QStringLiteral("not_found"));

    // rename_area is written at once (no save follows it).
    EXPECT_EQ(ok("delegates", {{"action", "rename_area"}, {"old_id", "work"}, {"new_id", "job"}}).toObject()["changed"].toInt(), 1);
    EXPECT_TRUE(disk().contains("area_id: \"job\""));
    // Pat was added with area_id personal and is the one person counted. The request touches
    // people only; no area called home has to exist.
    EXPECT_EQ(ok("delegates", {{"action", "rename_area"}, {"old_id", "personal"}, {"new_id", "home"}}).toObject()["changed"].toInt(), 1);
    const QByteArray before = disk();
    // An empty new id would cut the link between people and their area, so it is refused before
    // anything is written.
    EXPECT_EQ(failCode("delegates", {{"action", "rename_area"}, {"old_id", "job"}, {"new_id", ""}}), QStringLiteral("invalid_param"));
    EXPECT_EQ(disk(), before);

    ok("delegates", {{"action", "remove"}, {"id", "pat"}});
    EXPECT_EQ(failCode("delegates", {{"action", "remove"}, {"id", "pat"}}), QStringLiteral("not_found"));
    // One person from the fixture and three added, less Pat, leaves three.
    EXPECT_EQ(ok("get").toObject()["people"].toArray().size(), 3);
}

TEST_F(ConfigModuleTest, ProfilesAddSwitchAndRemove)
{
    EXPECT_EQ(ok("profiles", {{"action", "add"}, {"name", "Client Work"}, {"description", ""},
                              {"gtd_root", home.filePath("ClientGTD")}, {"icon", "briefcase"}})
                  .toObject(),
              QJsonObject({{"success", true}, {"id", "client-work"}}));
    // Two spaces become two hyphens, so this id differs from client-work and needs no number.
    EXPECT_EQ(ok("profiles", {{"action", "add"}, {"name", "Client  Work"}, {"gtd_root", "~/X"}}).toObject()["id"].toString(),
              QStringLiteral("client--work"));
    // The same name as the first profile gives client-work, which is taken, so -2 is appended
    // instead of reporting a conflict.
    EXPECT_EQ(ok("profiles", {{"action", "add"}, {"name", "Client Work"}, {"gtd_root", "~/Y"}}).toObject()["id"].toString(),
              QStringLiteral("client-work-2"));
    // default counts as taken too, although it comes from no earlier add in this test.
    EXPECT_EQ(ok("profiles", {{"action", "add"}, {"name", "Default"}, {"gtd_root", "~/Z"}}).toObject()["id"].toString(),
              QStringLiteral("default-2"));

    // Switching to the active profile changes nothing and asks for no reload.
    const QByteArray before = disk();
    // Compared as a QJsonValue on purpose: a missing key would turn into false with toBool() and
    // pass, but it is not equal to a stored false.
    EXPECT_EQ(ok("switch_profile", {{"id", "default"}}).toObject()["reload_required"], QJsonValue(false));
    EXPECT_EQ(disk(), before);
    // The adds above may have announced changes, so an empty list is not required; the last entry
    // just must not speak of roots.
    EXPECT_TRUE(changes.isEmpty() || !changes.last().rootsChanged);
    // Cleared so that what is found after the switch can only come from the switch.
    changes.clear();

    // A real switch is on disk, and the daemon told, before the reply.
    const QJsonObject switched = ok("switch_profile", {{"id", "client-work"}}).toObject();
    EXPECT_EQ(switched, QJsonObject({{"reload_required", true}, {"active_profile", "client-work"}}));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(changes.last().rootsChanged);
    // diskAtChange was read inside the callback, so this shows that the new profile was already in
    // the file when the daemon was told.
    EXPECT_TRUE(diskAtChange.contains("active_profile: \"client-work\"\n"));
    EXPECT_EQ(store.writeRoot(), home.filePath("ClientGTD"));
    // The paths section follows the active profile and no longer shows the fixture's root.
    EXPECT_EQ(ok("get", {{"section", "paths"}}).toObject()["gtd_root"].toString(), home.filePath("ClientGTD"));
    EXPECT_EQ(ok("switch_profile", {{"id", "client-work"}}).toObject()["reload_required"], QJsonValue(false));

    const QJsonObject list = ok("profiles", {{"action", "list"}}).toObject();
    EXPECT_EQ(list["active_profile"].toString(), QStringLiteral("client-work"));
    // Four profiles were added and four are listed, so default can be switched to but has no row
    // of its own.
    EXPECT_EQ(list["profiles"].toArray().size(), 4);

    // The active profile cannot be removed, since the configuration would then point at nothing.
    // Below, switching back to default is what makes the same removal succeed.
    EXPECT_EQ(failCode("profiles", {{"action", "remove"}, {"id", "client-work"}}), QStringLiteral("invalid_param"));
    EXPECT_EQ(failCode("switch_profile", {{"id", "ghost"}}), QStringLiteral("not_found"));
    changes.clear();
    // The active id stays the same here, but its folder moves, and that has to be announced as a
    // change of roots as well.
    ok("profiles", {{"action", "update"}, {"id", "client-work"}, {"gtd_root", home.filePath("Moved")}});
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(changes.last().rootsChanged);
    EXPECT_EQ(ok("switch_profile", {{"id", "default"}}).toObject()["reload_required"], QJsonValue(true));
    EXPECT_EQ(ok("profiles", {{"action", "remove"}, {"id", "client-work"}}).toObject()["success"], QJsonValue(true));
    EXPECT_EQ(failCode("profiles", {{"action", "update"}, {"id", "client-work"}, {"name", "x"}}), QStringLiteral("not_found"));
}

TEST_F(ConfigModuleTest, WorkspacesListAndActiveSet)
{
    // Puts the workspace in through the store because this test uses commands only for listing and
    // activating.
    ASSERT_FALSE(store.modify([&](QJsonObject &config) {
        config["workspaces"] = QJsonArray{QJsonObject{{"id", "team"}, {"name", "Team"}, {"icon", "person.3"},
                                                      {"color", "#00AA00"}, {"gtd_root", "~/TeamGTD"}}};
        return std::optional<ConfigError>();
    }));
    QJsonObject list = ok("workspaces", {{"action", "list"}}).toObject();
    // One workspace was stored and two are listed: default is put in front, with the main GTD root
    // as its folder.
    ASSERT_EQ(list["workspaces"].toArray().size(), 2);
    EXPECT_EQ(list["workspaces"].toArray()[0].toObject(),
              QJsonObject({{"id", "default"}, {"name", "Personal"}, {"icon", "person"}, {"color", "#4A90D9"},
                           {"gtd_root", "~/Documents/GTD"}}));
    // Nothing has been activated yet, so default alone is active.
    EXPECT_EQ(list["active"], QJsonArray({"default"}));

    changes.clear();
    // The unknown ghost is dropped, and the rest keep the order of the request, not that of the
    // list.
    EXPECT_EQ(ok("set_active_workspaces", {{"workspaces", QJsonArray{"team", "ghost", "default"}}}).toObject()["active"],
              QJsonArray({"team", "default"}));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(changes.last().rootsChanged);
    ASSERT_EQ(changes.last().roots.size(), 2);
    // The announced roots follow the active order, so team would be expected first by name alone;
    // the default root nevertheless stays at index 0 and TeamGTD comes second, with its ~ expanded
    // to the test home.
    EXPECT_EQ(changes.last().roots[1].path, home.filePath("TeamGTD"));

    const QByteArray before = disk();
    // When dropping unknown names leaves nothing, or nothing was sent, the request is refused, so
    // there is never an empty active set.
    EXPECT_EQ(failCode("set_active_workspaces", {{"workspaces", QJsonArray{"ghost"}}}), QStringLiteral("invalid_param"));
    EXPECT_EQ(failCode("set_active_workspaces", {{"workspaces", QJsonArray()}}), QStringLiteral("invalid_param"));
    EXPECT_EQ(disk(), before);
}

TEST_F(ConfigModuleTest, ContextsAreSanitisedAddedAndRemoved)
{
    EXPECT_EQ(ok("contexts", {{"action", "add"}, {"tag", "@two words"}, {"name", "Two"}, {"icon", "x"}}).toObject()["tag"].toString(),
              QStringLiteral("@two_words"));
    // The tag is compared in its cleaned form, so it meets the one stored by the add above.
    EXPECT_EQ(failCode("contexts", {{"action", "add"}, {"tag", "@two_words"}, {"name", "Again"}}), QStringLiteral("conflict"));
    // Remove cleans the tag in the same way, so the spelling used for adding also finds the
    // record.
    EXPECT_EQ(ok("contexts", {{"action", "remove"}, {"tag", "@two words"}}).toObject()["tag"].toString(),
              QStringLiteral("@two_words"));
    EXPECT_EQ(failCode("contexts", {{"action", "remove"}, {"tag", "@two words"}}), QStringLiteral("not_found"));
    EXPECT_EQ(ok("get").toObject()["contexts"].toArray().size(), 1);
}

// One Reminders list on or off: only that list changes, on what the file
// holds at that moment (an outside edit of the block included), and only its
// item line is written.
TEST_F(ConfigModuleTest, ReminderListsAddAndRemoveOneListOnTheFileAsItIs)
{
    // Taken before the outside rewrite, which changes only the list, so the text around the list
    // can be compared with it at the end.
    const QByteArray original = disk();
    ASSERT_TRUE(home.tarselRewrite({"Inbox", "Groceries", "Work: Team"}));
    const auto lists = [](const QJsonValue &data) {
        QStringList names;
        for (const QJsonValue &name : data.toObject().value("enabled_lists").toArray())
            names << name.toString();
        return names;
    };
    // after holds the whole expected list, so a step also proves that the other names and their
    // order are untouched.
    struct Step { const char *action; const char *name; QStringList after; };
    // Adding a name twice and removing one that is not there both succeed and change nothing, so a
    // client may repeat a request. The last name holds brackets and a #, which YAML would read as
    // a list and a comment without quotes.
    const Step steps[] = {
        {"add", "Errands", {"Inbox", "Groceries", "Work: Team", "Errands"}},
        {"add", "Errands", {"Inbox", "Groceries", "Work: Team", "Errands"}},
        {"remove", "Groceries", {"Inbox", "Work: Team", "Errands"}},
        {"remove", "Never there", {"Inbox", "Work: Team", "Errands"}},
        {"add", "[Old] # x", {"Inbox", "Work: Team", "Errands", "[Old] # x"}},
    };
    for (const Step &step : steps) {
        const QJsonValue data = ok("reminder_lists", {{"action", step.action}, {"name", step.name}});
        EXPECT_EQ(lists(data), step.after) << step.action << " " << step.name;
        // enabled tells the state of the named list after the step: true for add, even when it was
        // already there, and false for remove, even when it never was.
        EXPECT_EQ(data.toObject().value("enabled").toBool(), QByteArray(step.action) == "add");
        // Asks again with a separate request, so that the reply to the change is not the only
        // evidence.
        EXPECT_EQ(lists(ok("reminder_lists", {{"action", "list"}})), step.after);
    }
    EXPECT_TRUE(changes.last().enabledListsChanged);
    // Everything but the block is as it was; the names read back as sent.
    ConfigStore again(home.configPath());
    ASSERT_EQ(again.load(), ConfigStore::LoadResult::Loaded);
    EXPECT_EQ(again.enabledReminderLists(), (QStringList{"Inbox", "Work: Team", "Errands", "[Old] # x"}));
    const qsizetype blockEnd = original.indexOf("    mail:");
    // indexOf gives -1 when the marker is missing, and the slices below would then compare the
    // wrong parts.
    ASSERT_GT(blockEnd, 0);
    // Compares what comes after the list, and the next line what comes before it. The positions
    // are looked up separately in each text because the list differs in length.
    EXPECT_EQ(disk().mid(disk().indexOf("    mail:")), original.mid(blockEnd));
    EXPECT_EQ(disk().left(disk().indexOf("enabled_lists:")), original.left(original.indexOf("enabled_lists:")));

    const QByteArray before = disk();
    // A blank name and one with a line break are invalid, while a name left out altogether is
    // reported as missing.
    EXPECT_EQ(failCode("reminder_lists", {{"action", "add"}, {"name", " "}}), QStringLiteral("invalid_param"));
    EXPECT_EQ(failCode("reminder_lists", {{"action", "add"}, {"name", "a\nb"}}), QStringLiteral("invalid_param"));
    EXPECT_EQ(failCode("reminder_lists", {{"action", "remove"}}), QStringLiteral("missing_param"));
    EXPECT_EQ(failCode("reminder_lists", {{"action", "toggle"}, {"name", "x"}}), QStringLiteral("unknown_command"));
    EXPECT_EQ(disk(), before);
}

TEST_F(ConfigModuleTest, BadParametersGiveClearErrorsAndWriteNothing)
{
    struct Case { const char *cmd; QJsonObject params; const char *code; };
    // The codes follow one scheme: an unknown command or action gives unknown_command, an absent
    // key missing_param, a key with a wrong type or value invalid_param, and a well-formed id
    // without a record not_found. So an absent gtd_root is missing but an empty one invalid, and a
    // sort_order of 1.5 fails for not being whole. An empty delegate id is simply looked up and
    // not found.
    const Case cases[] = {
        {"frobnicate", {}, "unknown_command"},
        {"areas", {{"action", "explode"}}, "unknown_command"},
        {"areas", {{"action", 7}}, "invalid_param"},
        {"areas", {{"action", "update"}, {"name", "No id"}}, "missing_param"},
        {"areas", {{"action", "update"}, {"id", "work"}, {"sort_order", 1.5}}, "invalid_param"},
        {"areas", {{"action", "update"}, {"id", "work"}, {"calendars", QJsonArray{1, 2}}}, "invalid_param"},
        {"areas", {{"action", "update"}, {"id", "ghost"}, {"name", "G"}}, "not_found"},
        {"areas", {{"action", "reorder"}}, "missing_param"},
        {"areas", {{"action", "remove"}, {"id", "ghost"}}, "not_found"},
        {"areas", {{"action", "remove"}}, "missing_param"},
        {"set", {{"section", "integrations"}, {"key", "reminders.enabled_lists"}}, "missing_param"},
        {"set", {{"section", "integrations"}, {"key", "mail.enabled"}, {"value", "x"}}, "invalid_param"},
        {"set", {{"section", "identity"}, {"key", "reminders.enabled_lists"}, {"value", "x"}}, "invalid_param"},
        {"set", {{"section", "integrations"}, {"key", "reminders.enabled_lists"}, {"value", QJsonArray{true}}}, "invalid_param"},
        {"update_area", {{"area_id", "work"}, {"focus", "maybe"}}, "invalid_param"},
        {"update_area", {{"area_id", "work"}}, "missing_param"},
        {"delegates", {{"action", "add"}, {"name", 5}}, "invalid_param"},
        {"delegates", {{"action", "add"}}, "missing_param"},
        {"delegates", {{"action", "update"}, {"id", ""}, {"name", "x"}}, "not_found"},
        {"get", {{"section", "nope"}}, "invalid_param"},
        {"switch_profile", {}, "missing_param"},
        {"profiles", {{"action", "add"}, {"name", "P"}}, "missing_param"},
        {"profiles", {{"action", "add"}, {"name", "P"}, {"gtd_root", ""}}, "invalid_param"},
        {"profiles", {{"action", "remove"}, {"id", "default"}}, "invalid_param"},
        {"contexts", {{"action", "add"}, {"tag", ""}, {"name", "x"}}, "invalid_param"},
        {"set_active_workspaces", {{"workspaces", 3}}, "invalid_param"},
    };
    const QByteArray before = disk();
    for (const Case &c : cases) {
        EXPECT_EQ(failCode(QString::fromLatin1(c.cmd), c.params).toStdString(), std::string(c.code))
            << c.cmd << " " << QJsonDocument(c.params).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_EQ(disk(), before);
    // A refused request must not announce a change either, or the daemon would react to something
    // that never happened.
    EXPECT_TRUE(changes.isEmpty());
}

// Every key the settings records and the models read has the JSON type they
// require: a mistyped value would silently fall back to their default.
TEST_F(ConfigModuleTest, RepliesHaveTheTypesTarselReads)
{
    // Default has no row in the profile list, so without this profile the loop over profiles below
    // could run over nothing and check nothing.
    ok("profiles", {{"action", "add"}, {"name", "Side"}, {"gtd_root", "~/Side"}});
    const QJsonObject data = ok("get", QJsonObject{}).toObject();
    // Checks the keys of one object by type. A missing key reads as undefined, which is neither a
    // string, a list nor a flag, so absence fails as well. Lists must also hold strings
    // throughout; an empty list passes.
    const auto expectTypes = [](const QJsonObject &object, const char *what, std::initializer_list<const char *> texts,
                                std::initializer_list<const char *> lists = {}, std::initializer_list<const char *> flags = {}) {
        for (const char *key : texts)
            EXPECT_TRUE(object.value(QLatin1String(key)).isString()) << what << "." << key;
        for (const char *key : lists) {
            EXPECT_TRUE(object.value(QLatin1String(key)).isArray()) << what << "." << key;
            for (const QJsonValue &item : object.value(QLatin1String(key)).toArray())
                EXPECT_TRUE(item.isString()) << what << "." << key;
        }
        for (const char *key : flags)
            EXPECT_TRUE(object.value(QLatin1String(key)).isBool()) << what << "." << key;
    };
    expectTypes(data["identity"].toObject(), "identity", {"name", "email", "timezone", "language"});
    expectTypes(data["paths"].toObject(), "paths", {"gtd_root", "notes_root"});
    expectTypes(data["editor"].toObject(), "editor", {"terminal", "command", "window_title"});
    const QJsonObject integrations = data["integrations"].toObject();
    expectTypes(integrations["calendar"].toObject(), "calendar", {}, {"enabled_calendars"}, {"enabled"});
    expectTypes(integrations["reminders"].toObject(), "reminders", {}, {"enabled_lists"}, {"enabled"});
    expectTypes(integrations["mail"].toObject(), "mail", {}, {}, {"enabled"});
    for (const QJsonValue &context : data["contexts"].toArray())
        expectTypes(context.toObject(), "context", {"tag", "name", "icon"});
    // Runs over the people of the fixture. Lists nobody filled in must still be there as lists,
    // not as null.
    for (const QJsonValue &person : data["people"].toArray())
        expectTypes(person.toObject(), "person", {"id", "name", "email", "phone", "organization", "job_title", "notes", "area_id"},
                    {"email_addresses", "phone_numbers", "addresses", "social_profiles", "project_ids", "email_folder_ids",
                     "imap_folder_ids"});
    for (const QJsonValue &row : ok("areas", {{"action", "list"}}).toArray()) {
        expectTypes(row.toObject(), "area", {"id", "name", "dir", "icon", "color", "description"},
                    {"calendars", "responsibilities", "standards", "review_questions"}, {"focus"});
        // Qt counts every JSON number as a double, so whole numbers pass here too.
        EXPECT_TRUE(row.toObject()["sort_order"].isDouble());
    }
    // A single area is answered by another action than the list, so its types are checked on their
    // own.
    expectTypes(ok("areas", {{"action", "get"}, {"id", "work"}}).toObject(), "detail", {"name", "description"},
                {"responsibilities", "standards", "review_questions"});
    const QJsonObject profiles = ok("profiles", {{"action", "list"}}).toObject();
    EXPECT_TRUE(profiles["active_profile"].isString());
    for (const QJsonValue &profile : profiles["profiles"].toArray())
        expectTypes(profile.toObject(), "profile", {"id", "name", "description", "icon", "color", "gtd_root"});
    const QJsonObject workspaces = ok("workspaces", {{"action", "list"}}).toObject();
    for (const QJsonValue &workspace : workspaces["workspaces"].toArray())
        expectTypes(workspace.toObject(), "workspace", {"id", "name", "icon", "color", "gtd_root"});
    expectTypes(workspaces, "workspaces", {}, {"active"});
}

// A GTD root that cannot be a folder (a file, or a missing folder under a
// file) is refused with the reason and config.yaml is left alone; a missing
// folder under a folder is taken (the rescan creates it).
TEST_F(ConfigModuleTest, GtdRootThatCannotBeAFolderIsRefusedWithTheReason)
{
    const QString file = home.filePath(QStringLiteral("notes.txt"));
    QFile plain(file);
    // Has to be ASSERT: all three cases rest on this file being there, and without it the paths
    // would merely be missing folders, which are allowed.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain text\n");
    plain.close();
    const struct
    {
        const char *name;
        QString root;
        QString reason;
    } cases[] = {
        {"a file", file, file + QStringLiteral(" is not a folder")},
        {"under a file", file + QStringLiteral("/GTD"),
         QStringLiteral("Cannot create %1/GTD: %1 is not a folder").arg(file)},
        {"deep under a file, home notation", QStringLiteral("~/notes.txt/a/b"),
         QStringLiteral("Cannot create %1/a/b: %1 is not a folder").arg(file)},
    };
    const QByteArray before = disk();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Uses run instead of failCode because the exact message matters here, not just the code.
        const QJsonObject reply = run(QStringLiteral("set"), {{"section", "paths"}, {"key", "gtd_root"}, {"value", c.root}});
        EXPECT_FALSE(reply.value("success").toBool());
        EXPECT_EQ(reply.value("error").toString(), c.reason);
        EXPECT_EQ(reply.value("code").toString(), QStringLiteral("invalid_param"));
    }
    EXPECT_EQ(disk(), before);
    EXPECT_TRUE(changes.isEmpty());

    // No part of this path is blocked by a file, so the missing folders are no obstacle. The value
    // comes back with its ~, as it was sent.
    ok(QStringLiteral("set"), {{"section", "paths"}, {"key", "gtd_root"}, {"value", "~/Docs/New/GTD"}});
    EXPECT_EQ(ok(QStringLiteral("get"), {{"section", "paths"}}).toObject()["gtd_root"].toString(),
              QStringLiteral("~/Docs/New/GTD"));
}
