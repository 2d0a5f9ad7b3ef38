/*
 * Runs ConfigStore against a real config.yaml in a temporary home, checking both the getters and
 * the bytes left on disk. Each case puts a file in place or lets load() create one, and calls
 * load() before anything else on the store. Changes go through modify(), whose callback edits a
 * QJsonObject and returns an empty optional to accept or a ConfigError to refuse. Edits by another
 * program are played by ConfigHome::tarselRewrite, which replaces the file without telling the
 * store, so the store has to find out by itself.
 */
#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigYamlWriter.h"

#include "ConfigTestSupport.h"
#include "support/UserAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The mask drops the file type bits, so the result compares directly with an octal such as 0600.
// If stat fails, the zeroed struct gives 0. A link is followed, so the mode is that of its target.
int modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

// Works on its own copy and activates nothing: a test picks the profile or workspace itself. One
// root is absolute and the other starts with ~, so expansion shows: "~/Shared/GTD" comes back
// under the temporary home, "/srv/work-gtd" unchanged.
QJsonObject withProfiles(QJsonObject config)
{
    config["profiles"] = QJsonArray{QJsonObject{{"id", "work"}, {"name", "Work"}, {"description", ""},
                                                {"icon", "briefcase"}, {"color", ""}, {"gtd_root", "/srv/work-gtd"}}};
    config["workspaces"] = QJsonArray{QJsonObject{{"id", "shared"}, {"name", "Shared"}, {"icon", "person"},
                                                  {"color", "#123456"}, {"gtd_root", "~/Shared/GTD"}}};
    return config;
}

} // namespace

TEST(ConfigStore, MissingFileIsCreatedWithDefaultsMode0600)
{
    ConfigHome home;
    ConfigStore store(home.configPath());
    EXPECT_EQ(store.load(), ConfigStore::LoadResult::Created);
    EXPECT_EQ(home.readConfig(), ConfigYamlWriter::write(ConfigSchema::defaults()));
    EXPECT_EQ(modeOf(home.configPath()), 0600);
    EXPECT_EQ(modeOf(QFileInfo(home.configPath()).absolutePath()), 0700);

    const QList<ConfigArea> areas = store.areas();
    // An ASSERT, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0].id, QStringLiteral("personal"));
    EXPECT_EQ(areas[0].dir, QStringLiteral("Areas/Personal"));
    EXPECT_EQ(areas[1].sortOrder, 20);

    const QList<ConfigWorkspaceRoot> roots = store.activeRoots();
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0].id, QStringLiteral("default"));
    // The schema default is "~/Documents/GTD"; the store hands out the path with the home already
    // filled in.
    EXPECT_EQ(roots[0].path, home.path() + QStringLiteral("/Documents/GTD"));
    EXPECT_EQ(store.writeRoot(), roots[0].path);
}

// What the user set on config.yaml besides its bytes (an extended
// attribute, an ACL naming another user, the mode the ACL gives) stays
// through a settings change, which goes through the one file writer.
TEST(ConfigStore, ASettingsChangeKeepsTheFilesAttributesAndACL)
{
    ConfigHome home;
    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Created);
    ASSERT_TRUE(UserAttributes::set(home.configPath(), "origin", "dotfiles")) << std::strerror(errno);
    // Both values are taken after the attributes are set, because an ACL can alter the group bits
    // of the mode. The test then asks only that they are the same after the change.
    const QByteArray acl = UserAttributes::xattr(home.configPath(), "system.posix_acl_access");
    const int mode = modeOf(home.configPath());
    const auto error = store.modify([](QJsonObject &config) {
        // toObject() returns a copy, so the edited object must be put back under its key or the
        // change is lost.
        QJsonObject identity = config["identity"].toObject();
        identity["name"] = "Ann";
        config["identity"] = identity;
        return std::optional<ConfigError>();
    });
    ASSERT_FALSE(error.has_value());
    EXPECT_TRUE(home.readConfig().contains("Ann"));
    EXPECT_EQ(UserAttributes::xattr(home.configPath(), "user.origin"), QByteArray("dotfiles"));
    // Compared as hex so that a mismatch in this binary value prints readably.
    EXPECT_EQ(UserAttributes::xattr(home.configPath(), "system.posix_acl_access").toHex(), acl.toHex());
    EXPECT_EQ(modeOf(home.configPath()), mode);
}

// A config.yaml kept in a dotfiles repository and linked into place stays a
// link: a settings change is written into the file it leads to.
TEST(ConfigStore, ALinkedFileIsWrittenThroughTheLink)
{
    ConfigHome home;
    const QString real = home.path() + QStringLiteral("/dotfiles/halvorn/config.yaml");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home.configPath()).absolutePath()));
    {
        // The inner scope closes the file, which flushes it before the store reads it.
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ConfigYamlWriter::write(ConfigSchema::defaults()));
    }
    // The target comes first and the link's own name second. Both folders must exist by now.
    ASSERT_TRUE(QFile::link(real, home.configPath()));
    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
    const auto error = store.modify([](QJsonObject &config) {
        QJsonObject identity = config["identity"].toObject();
        identity["name"] = "Ann";
        config["identity"] = identity;
        return std::optional<ConfigError>();
    });
    ASSERT_FALSE(error.has_value());
    // A rename onto the link's own path would have put a plain file here and left the repository's
    // copy stale.
    EXPECT_TRUE(QFileInfo(home.configPath()).isSymLink());
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("    name: \"Ann\"\n"));
    // Hidden entries are listed too, so a temporary file left beside the target would show up even
    // with a leading dot.
    EXPECT_EQ(QDir(QFileInfo(real).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList({"config.yaml"}));
}

TEST(ConfigStore, EffectiveRootFollowsProfileWorkspacesAndOverride)
{
    ConfigHome home;
    QJsonObject config = withProfiles(ConfigSchema::defaults());
    config["active_profile"] = "work";
    // Of these three ids, "unknown" names no workspace and is dropped. "default" takes the active
    // profile's root and moves ahead of "shared", which leaves two roots.
    config["active_workspaces"] = QJsonArray{"shared", "default", "unknown"};
    home.writeConfig(ConfigYamlWriter::write(config));

    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
    EXPECT_EQ(store.effectiveGtdRoot(), QStringLiteral("/srv/work-gtd"));
    QList<ConfigWorkspaceRoot> roots = store.activeRoots();
    ASSERT_EQ(roots.size(), 2);
    EXPECT_EQ(roots[0].path, QStringLiteral("/srv/work-gtd")); // default first, whatever the stored order
    EXPECT_EQ(roots[1].path, home.path() + QStringLiteral("/Shared/GTD"));

    // The override wins over the active profile, and its trailing slash is removed.
    store.setRootOverride(QStringLiteral("/tmp/override/"));
    EXPECT_EQ(store.writeRoot(), QStringLiteral("/tmp/override"));

    // A profile id naming no profile falls back to paths.gtd_root; an active
    // set naming nothing known falls back to the default workspace.
    config["active_profile"] = "gone";
    config["active_workspaces"] = QJsonArray{"nothing"};
    // The static forms work on the object passed in, here the local copy and not what the store
    // loaded. The path comes back with its ~ unexpanded.
    EXPECT_EQ(ConfigStore::effectiveGtdRoot(config), QStringLiteral("~/Documents/GTD"));
    roots = ConfigStore::activeRoots(config, {});
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0].id, QStringLiteral("default"));
}

TEST(ConfigStore, UnparsableFileIsNeverOverwrittenUntilItParsesAgain)
{
    ConfigHome home;
    // The quote after gtd_root is never closed and neither is the bracket after areas, as in a
    // file saved halfway through an edit.
    const QByteArray broken = "paths:\n    gtd_root: \"/half typed\nareas: [\n";
    home.writeConfig(broken);
    ConfigStore store(home.configPath());
    EXPECT_EQ(store.load(), ConfigStore::LoadResult::Unparsable);
    EXPECT_FALSE(store.isParsable());
    EXPECT_EQ(store.areas().size(), 2); // defaults in effect

    const auto error = store.modify([](QJsonObject &config) {
        config["active_profile"] = "x";
        return std::optional<ConfigError>();
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("io_error"));
    EXPECT_EQ(error->message, QStringLiteral("config.yaml cannot be parsed; not overwriting"));
    // Saving directly is refused as well as modify(), so neither way can replace the user's text
    // with the defaults now in effect.
    EXPECT_TRUE(store.save().has_value());
    EXPECT_EQ(home.readConfig(), broken);

    // The user finishes the edit: it is read and writes work again.
    QJsonObject fixed = ConfigSchema::defaults();
    fixed["paths"] = QJsonObject{{"gtd_root", "/half typed"}, {"notes_root", "~/Notes"}};
    home.writeConfig(ConfigYamlWriter::write(fixed));
    // The refresh reads the file again and clears the unparsable state, after which save() is
    // allowed.
    EXPECT_TRUE(store.refreshIfChanged());
    EXPECT_TRUE(store.isParsable());
    EXPECT_EQ(store.writeRoot(), QStringLiteral("/half typed"));
    EXPECT_FALSE(store.save().has_value());
}

TEST(ConfigStore, OutsideRewriteIsReadBeforeOurNextWrite)
{
    ConfigHome home;
    ConfigStore store(home.configPath());
    store.load();
    int calls = 0;
    ConfigChange last;
    // Set after load(), so the count starts with the first change made later.
    store.setChangeCallback([&](const ConfigChange &change) {
        ++calls;
        last = change;
    });

    ASSERT_TRUE(home.tarselRewrite({QStringLiteral("Groceries"), QStringLiteral("Work: Team")}));
    // Our change to another key, without an explicit refresh first.
    const auto error = store.modify([](QJsonObject &config) {
        QJsonObject identity = config["identity"].toObject();
        identity["name"] = "Ann";
        config["identity"] = identity;
        return std::optional<ConfigError>();
    });
    ASSERT_FALSE(error.has_value());
    // The name "Work: Team" stands unquoted in the file, although a colon and a blank usually mark
    // a YAML key. It must still be read as one plain name.
    EXPECT_EQ(store.enabledReminderLists(), (QStringList{"Groceries", "Work: Team"}));
    const QByteArray text = home.readConfig();
    // The block stays as the other writer left it (the names read back the same).
    EXPECT_TRUE(text.contains("            - Groceries\n            - Work: Team\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("    name: \"Ann\"\n"));
    EXPECT_EQ(calls, 2); // the outside edit, then ours
    EXPECT_FALSE(last.external);

    // A plain refresh sees the next outside edit and reports it.
    ASSERT_TRUE(home.tarselRewrite({}));
    EXPECT_TRUE(store.refreshIfChanged());
    EXPECT_TRUE(last.external);
    EXPECT_TRUE(last.enabledListsChanged);
    // Only the lists differ, so a listener has no cause to reopen the roots.
    EXPECT_FALSE(last.rootsChanged);
    EXPECT_TRUE(store.enabledReminderLists().isEmpty());
    // The refresh above remembered what it read, so an untouched file counts as unchanged.
    EXPECT_FALSE(store.refreshIfChanged());
}

TEST(ConfigStore, RootChangeIsReportedBeforeModifyReturns)
{
    ConfigHome home;
    home.writeConfig(ConfigYamlWriter::write(withProfiles(ConfigSchema::defaults())));
    ConfigStore store(home.configPath());
    store.load();
    QList<ConfigWorkspaceRoot> seen;
    store.setChangeCallback([&](const ConfigChange &change) {
        if (change.rootsChanged)
            seen = change.roots;
    });
    store.modify([](QJsonObject &config) {
        config["active_profile"] = "work";
        return std::optional<ConfigError>();
    });
    // Nothing waits between modify() and this check, so the callback must have run inside the
    // call. The shared workspace is defined but not active, hence one root.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].path, QStringLiteral("/srv/work-gtd"));
    EXPECT_TRUE(home.readConfig().contains("active_profile: \"work\"\n"));
}

TEST(ConfigStore, FailedMutationWritesNothing)
{
    ConfigHome home;
    home.writeConfig(ConfigHome::fixture());
    ConfigStore store(home.configPath());
    store.load();
    // The object is edited before the error is returned, so the checks below show that the edit
    // reaches neither the file nor the store's own copy.
    const auto error = store.modify([](QJsonObject &config) -> std::optional<ConfigError> {
        config["active_profile"] = "changed";
        return ConfigError::notFound(QStringLiteral("Profile not found: x"));
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("not_found"));
    EXPECT_EQ(home.readConfig(), ConfigHome::fixture());
    EXPECT_EQ(store.config()["active_profile"].toString(), QString());
}

TEST(ConfigStore, EditArrivingDuringOurWriteIsNotOverwritten)
{
    ConfigHome home;
    ConfigStore store(home.configPath());
    store.load();
    int calls = 0;
    // The callback can run more than once, so it must give a right result from whatever content it
    // is handed. The outside edit is made on the first run only; repeating it would disturb the
    // second attempt too.
    const auto error = store.modify([&](QJsonObject &config) {
        // Tarsel rewrites the block while we are between reading and renaming.
        if (++calls == 1)
            home.tarselRewrite({QStringLiteral("Late")});
        config["active_profile"] = "";
        QJsonObject editor = config["editor"].toObject();
        editor["terminal"] = "Kitty";
        config["editor"] = editor;
        return std::optional<ConfigError>();
    });
    ASSERT_FALSE(error.has_value());
    EXPECT_EQ(calls, 2); // applied again to the new content
    const QByteArray text = home.readConfig();
    EXPECT_TRUE(text.contains("            - Late\n"));
    EXPECT_TRUE(text.contains("    terminal: \"Kitty\"\n"));
}

TEST(ConfigStore, ParallelChangesAreAllKept)
{
    ConfigHome home;
    ConfigStore store(home.configPath());
    store.load();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The store is shared by reference, but t is copied because the loop goes on changing it.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 5; ++i) {
                // Reading the array and appending to it both happen inside modify(). Read outside,
                // two threads could start from the same array and one tag would be lost.
                store.modify([&](QJsonObject &config) {
                    QJsonArray contexts = config["contexts"].toArray();
                    contexts.append(QJsonObject{{"tag", QStringLiteral("@t%1-%2").arg(t).arg(i)}, {"name", ""}, {"icon", ""}});
                    config["contexts"] = contexts;
                    return std::optional<ConfigError>();
                });
                EXPECT_GE(store.contexts().size(), 1); // reads run alongside
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Eight threads add five tags each, every tag unique by thread and index, which makes 40.
    EXPECT_EQ(store.contexts().size(), 40);
    // A second store reads the file afresh, so the count also holds on disk and not just in
    // memory.
    ConfigStore reread(home.configPath());
    reread.load();
    EXPECT_EQ(reread.contexts().size(), 40);
}

TEST(ConfigStore, SettingsTheGtdStoreReads)
{
    ConfigHome home;
    home.writeConfig(ConfigHome::fixture());
    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
    EXPECT_EQ(store.todoKeywords(),
              (QStringList{"TODO", "NEXT", "WAITING", "SOMEDAY", "PROJECT", "CALL", "EMAIL"}));
    EXPECT_EQ(store.doneKeywords(), (QStringList{"DONE", "CANCELLED"}));
    EXPECT_EQ(store.contextTags(), QStringList{"@computer"});
    EXPECT_EQ(store.staleDays(), 14);
    // One flag is on and the next is off, so a getter that gave the same answer for both would
    // fail.
    EXPECT_TRUE(store.orgFlag("inbox_plain_headings"));
    EXPECT_FALSE(store.orgFlag("assign_ids_on_scan"));
    EXPECT_EQ(store.propertyIndent(), QStringLiteral("auto"));
    EXPECT_TRUE(store.integrationEnabled("reminders"));
    EXPECT_EQ(store.enabledReminderLists(), (QStringList{"Inbox", "Groceries"}));
    EXPECT_EQ(store.delegates().size(), 1);
    const QList<ConfigArea> areas = store.areas();
    ASSERT_EQ(areas.size(), 2);
    // This icon takes two UTF-16 units in a QString, and both must survive the reading.
    EXPECT_EQ(areas[1].icon, QStringLiteral("💼"));
    EXPECT_EQ(areas[1].color, QStringLiteral("#E67E22"));
}
