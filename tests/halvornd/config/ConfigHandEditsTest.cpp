/*
 * Checks that changes made through ConfigStore reach config.yaml as small text edits, not as a
 * fresh dump of the whole configuration. Each test writes a file, loads a store on it, changes
 * values through apply and setPath, and compares the resulting text. ConfigStore::modify writes by
 * itself: the tests read the file back straight after it, with no save between. Because the edits
 * add up in one file, a later edit also works on text that an earlier one has already changed.
 */
#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigYamlWriter.h"

#include "ConfigTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

// config.yaml as a user keeps it: comments everywhere, two-space
// indentation, odd spacing, plain and single-quoted scalars, flow lists and
// keys halvornd does not know. Our writes change the lines of the values
// they change and nothing else.

namespace {

const QByteArray HandWritten = R"(# My halvorn settings - keep these notes!
version: 1

identity:            # who I am
  name: Ann          # plain, no quotes
  email: 'ann@example.org'
  timezone: "Europe/Copenhagen"
  language: en

paths:
  gtd_root: ~/Org/GTD   # synced with Syncthing
  notes_root: ~/Org/Notes

integrations:
  calendar:
    enabled: yes
    enabled_calendars: [Work, "Family"]   # the two I look at
  reminders:
    enabled: true
    sync_interval:   120
    enabled_lists:
      - Inbox
  mail:
    enabled: true
  future_integration:     # a newer halvornd's key
    url: "http://x"

contexts:
  - tag: "@computer"
    name: Computer   # my desk
    icon: "💻"
  # the phone one goes away
  - tag: "@phone"
    name: Phone
    icon: "📞"

areas:
  # health first
  - id: health
    name: Health
    dir: Areas/Health
    sort_order: 10
    custom_note: keep me
  - id: work
    name: Work    # the day job
    dir: Areas/Work
    sort_order: 20

my_own_section:
  answer: 42
)";

// Runs a change that cannot fail through ConfigStore::modify. The inner empty optional means the
// change is accepted; the outer result is empty when the store reports no error, so callers wrap
// the call in ASSERT_FALSE.
template <typename Change>
std::optional<ConfigError> apply(ConfigStore &store, Change change)
{
    return store.modify([&](QJsonObject &config) {
        change(config);
        return std::optional<ConfigError>();
    });
}

// Sets config[a][b]... = value.
void setPath(QJsonObject &config, const QStringList &path, const QJsonValue &value)
{
    // The path must hold at least one key, since first() is called on it without a check. The
    // recursion ends at the last key, the one that takes the value.
    if (path.size() == 1) {
        config[path.first()] = value;
        return;
    }
    // toObject() gives an empty object when the key is missing or holds something else, so absent
    // blocks are created on the way down. It is also a copy, so the changed inner object has to be
    // stored back into its parent or the edit would be lost.
    QJsonObject inner = config[path.first()].toObject();
    setPath(inner, path.mid(1), value);
    config[path.first()] = inner;
}

} // namespace

TEST(ConfigHandEdits, ChangesRewriteOnlyTheirOwnLines)
{
    ConfigHome home;
    home.writeConfig(HandWritten);
    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
    EXPECT_EQ(store.enabledReminderLists(), QStringList{"Inbox"});

    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"identity", "name"}, "Bea"); }));
    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"identity", "email"}, "bea@example.org"); }));
    // The file spells this value yes; the expected text has false in its place, with the line's
    // indentation kept.
    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"integrations", "calendar", "enabled"}, false); }));
    // The list is written in flow form on one line and has to stay there, so that the note after
    // it survives. The remaining item comes out quoted although it was plain before.
    ASSERT_FALSE(apply(store, [](QJsonObject &c) {
        setPath(c, {"integrations", "calendar", "enabled_calendars"}, QJsonArray{"Work"});
    }));
    ASSERT_FALSE(apply(store, [](QJsonObject &c) {
        setPath(c, {"integrations", "reminders", "enabled_lists"}, QJsonArray{"Inbox", "Groceries"});
    }));
    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"integrations", "reminders", "sync_interval"}, 60); }));
    // Removes the "@phone" record. The comment above it is a line of its own and not part of the
    // record, so it stays in the expected text.
    ASSERT_FALSE(apply(store, [](QJsonObject &c) {
        QJsonArray contexts = c["contexts"].toArray();
        contexts.removeAt(1);
        c["contexts"] = contexts;
    }));
    // Mixes three edits in one write: a changed id, a key the record did not have, and a new
    // record. The work area must still be edited in place although its id, the natural way to
    // recognise it, is what changes; its name line keeps its comment.
    ASSERT_FALSE(apply(store, [](QJsonObject &c) {
        QJsonArray areas = c["areas"].toArray();
        QJsonObject work = areas[1].toObject();
        work["id"] = "office";
        work["focus"] = true;
        areas[1] = work;
        // Starting from the schema's defaults is what makes the new item list icon, color, the
        // empty lists and the rest, not just the four values set here.
        QJsonObject errands = ConfigSchema::recordDefaults("areas");
        errands["id"] = "errands";
        errands["name"] = "Errands";
        errands["dir"] = "Areas/Errands";
        errands["sort_order"] = 30;
        areas.append(errands);
        c["areas"] = areas;
    }));

    // The added focus key goes to the end of its record at that record's indentation. The new area
    // follows the last one, before the blank line, in the writer's own style: double-quoted text
    // and keys four columns in from the dash, unlike the two used by hand.
    const QByteArray expected = R"(# My halvorn settings - keep these notes!
version: 1

identity:            # who I am
  name: Bea          # plain, no quotes
  email: 'bea@example.org'
  timezone: "Europe/Copenhagen"
  language: en

paths:
  gtd_root: ~/Org/GTD   # synced with Syncthing
  notes_root: ~/Org/Notes

integrations:
  calendar:
    enabled: false
    enabled_calendars: ["Work"]   # the two I look at
  reminders:
    enabled: true
    sync_interval:   60
    enabled_lists:
      - Inbox
      - Groceries
  mail:
    enabled: true
  future_integration:     # a newer halvornd's key
    url: "http://x"

contexts:
  - tag: "@computer"
    name: Computer   # my desk
    icon: "💻"
  # the phone one goes away

areas:
  # health first
  - id: health
    name: Health
    dir: Areas/Health
    sort_order: 10
    custom_note: keep me
  - id: office
    name: Work    # the day job
    dir: Areas/Work
    sort_order: 20
    focus: true
  -   id: "errands"
      name: "Errands"
      dir: "Areas/Errands"
      icon: "📁"
      color: "#888888"
      sort_order: 30
      focus: false
      description: ""
      calendars: []
      responsibilities: []
      standards: []
      review_questions: []

my_own_section:
  answer: 42
)";
    // Compared as std::string so that a mismatch is printed as readable lines of text.
    EXPECT_EQ(home.readConfig().toStdString(), expected.toStdString());

    // What was written reads back as what was asked.
    ConfigStore again(home.configPath());
    ASSERT_EQ(again.load(), ConfigStore::LoadResult::Loaded);
    // A second store has only the file to go by, so equality here shows that nothing lives just in
    // the first store's memory. The comparison covers the keys halvornd does not know too.
    EXPECT_EQ(again.config(), store.config());
    EXPECT_EQ(again.enabledReminderLists(), (QStringList{"Inbox", "Groceries"}));
    EXPECT_EQ(again.config()["my_own_section"].toObject()["answer"].toInt(), 42);

    // A save with nothing changed leaves the file as it is.
    ASSERT_FALSE(store.save());
    EXPECT_EQ(home.readConfig().toStdString(), expected.toStdString());
}

TEST(ConfigHandEdits, MissingKeysAreAddedAtTheEndOfTheirBlock)
{
    ConfigHome home;
    // The block is indented by three spaces, so a writer that assumed a fixed width would put the
    // new key out of line with its neighbour.
    home.writeConfig("# only what I care about\n"
                     "paths:\n"
                     "   gtd_root: /data/gtd   # three spaces, on purpose\n"
                     "\n"
                     "# trailing note\n");
    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"paths", "notes_root"}, "/data/notes"); }));
    // Neither integrations nor mail exists in this file, so setPath builds both. The new block
    // uses four spaces per level, while notes_root above takes the three of its sibling, and both
    // go in before the blank line and the trailing note.
    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"integrations", "mail", "enabled"}, false); }));
    EXPECT_EQ(home.readConfig().toStdString(),
              std::string("# only what I care about\n"
                          "paths:\n"
                          "   gtd_root: /data/gtd   # three spaces, on purpose\n"
                          "   notes_root: \"/data/notes\"\n"
                          "integrations:\n"
                          "    mail:\n"
                          "        enabled: false\n"
                          "\n"
                          "# trailing note\n"));
    EXPECT_FALSE(store.integrationEnabled("mail"));
    // The file never mentions calendar, so this answer comes from a default; writing mail must not
    // turn its siblings off.
    EXPECT_TRUE(store.integrationEnabled("calendar"));
}

TEST(ConfigHandEdits, CanonicalBlockKeepsItsCommentsAndItsColumnTwelveItems)
{
    ConfigHome home;
    QByteArray text = ConfigHome::fixture();
    // Puts one comment on the line of a parent key and one between the reminder list and the key
    // after it, the two places where rewriting the list could lose them.
    text.replace("integrations:\n", "integrations:   # set from the Integrations tab\n");
    text.replace("    mail:\n", "    # mail comes last\n    mail:\n");
    home.writeConfig(text);
    ConfigStore store(home.configPath());
    ASSERT_EQ(store.load(), ConfigStore::LoadResult::Loaded);
    const QStringList before = store.enabledReminderLists();
    ASSERT_FALSE(before.isEmpty());

    ASSERT_FALSE(apply(store, [](QJsonObject &c) { setPath(c, {"editor", "command"}, "emacsclient"); }));
    // The expected text is the input with one line swapped, so any other changed byte fails the
    // comparison.
    QByteArray expected = text;
    expected.replace("    command: \"nvim\"\n", "    command: \"emacsclient\"\n");
    EXPECT_EQ(home.readConfig().toStdString(), expected.toStdString());

    // Both items are replaced at column twelve. Groceries stays plain, but "Work: Team" needs
    // quotes, since a colon followed by a space would make it a mapping in YAML. The mail comment
    // has to follow the last item directly.
    ASSERT_FALSE(apply(store, [](QJsonObject &c) {
        setPath(c, {"integrations", "reminders", "enabled_lists"}, QJsonArray{"Groceries", "Work: Team"});
    }));
    const QByteArray after = home.readConfig();
    EXPECT_TRUE(after.contains("        enabled_lists:\n            - Groceries\n            - \"Work: Team\"\n"
                               "    # mail comes last\n"))
        << after.toStdString();
    EXPECT_TRUE(after.contains("integrations:   # set from the Integrations tab\n"));
    EXPECT_EQ(store.enabledReminderLists(), (QStringList{"Groceries", "Work: Team"}));
}
