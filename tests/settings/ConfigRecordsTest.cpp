/*
 * Checks how the settings records are read from JSON, without a running halvornd. Literals go
 * through parse() into each record's fromJson(), and the results are compared with expected
 * members. For ConfigData, describe() first flattens the whole record into one string, so a table
 * of cases can compare it in one step. Much of the input is incomplete or of the wrong type on
 * purpose, because the rule under test is that such members fall back to a default. The last test
 * checks the default icons against an installed font.
 */
#include "settings/AreaDetail.h"
#include "settings/CalendarItem.h"
#include "settings/ConfigAreaItem.h"
#include "settings/ConfigData.h"
#include "settings/ContactResult.h"
#include "settings/ContextsSettingsTab.h"
#include "settings/DelegateItem.h"
#include "settings/ProfileData.h"
#include "settings/ReminderListItem.h"

#include <QFont>
#include <QJsonArray>
#include <QRawFont>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A malformed
// literal is reported with its text, and the test goes on with an empty object.
QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Every member except the rows' fresh ids.
std::string describe(const ConfigData &c)
{
    // The order here is the order in the expected strings below: eleven fixed parts, then the
    // contexts, the people and three editor parts. Booleans print as 1 or 0, and an empty list
    // leaves an empty part. A new member needs a place in each of those strings.
    QStringList parts{c.name, c.email, c.timezone, c.language, c.gtdRoot, c.notesRoot,
                      QString::number(c.calendarEnabled), QString::number(c.remindersEnabled),
                      QString::number(c.mailEnabled), c.enabledCalendars.join('|'), c.enabledReminderLists.join('|')};
    for (const ContextItem &context : c.contexts)
        parts << QStringLiteral("ctx:%1/%2/%3").arg(context.tag, context.name, context.icon);
    for (const DelegateItem &delegate : c.delegates)
        parts << QStringLiteral("person:%1/%2").arg(delegate.personId, delegate.name);
    parts << c.editorTerminal << c.editorCommand << c.editorWindowTitle;
    return parts.join(QStringLiteral(" ; ")).toStdString();
}

// The length of 36 admits only the form without braces, which QUuid would also accept. Malformed
// text parses to a null id and is refused.
bool isUuidText(const QString &text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

// The configuration record from config/get's data: each group read only when
// it is an object, each member only when of the right type.
TEST(ConfigRecords, ConfigDataFromReplyObjects)
{
    const std::string defaults = describe(ConfigData());
    // Spelled out once, so the rows that expect the defaults are compared with known values and
    // not merely with whatever the constructor sets.
    EXPECT_EQ(defaults, " ;  ; Europe/Copenhagen ; en ; ~/Documents/GTD ; ~/Documents/Notes ; 1 ; 1 ; 1 ;  ;  ; "
                        "Ghostty ; nvim ; ");

    struct Case
    {
        const char *what;
        const char *json;
        const char *expected; // nullptr: the defaults
    };
    // A wrong type affects only its own member: "enabled":"no" leaves mail at 1, while reminders
    // in the same object are switched off. Lists are taken whole or not at all, so the 3 beside
    // "Inbox" empties the reminder lists. People come from "people" even when "delegates" is
    // present, and the tag "@pc" without name or icon gives "ctx:@pc//".
    const Case cases[] = {
        {"empty object", "{}", nullptr},
        {"identity is a list", R"({"identity":["Ann"]})", nullptr},
        {"members of another type", R"({"identity":{"name":5,"language":null},"paths":{"gtd_root":false}})", nullptr},
        {"identity and paths",
         R"({"identity":{"name":"Ann","email":"a@x.org","timezone":"UTC","language":"da"},
             "paths":{"gtd_root":"~/Org","notes_root":"/n"}})",
         "Ann ; a@x.org ; UTC ; da ; ~/Org ; /n ; 1 ; 1 ; 1 ;  ;  ; Ghostty ; nvim ; "},
        {"calendar off, reminders missing",
         R"({"integrations":{"calendar":{"enabled":false}}})",
         " ;  ; Europe/Copenhagen ; en ; ~/Documents/GTD ; ~/Documents/Notes ; 0 ; 1 ; 1 ;  ;  ; Ghostty ; nvim ; "},
        {"enabled lists; a list with a number counts as missing",
         R"({"integrations":{"calendar":{"enabled_calendars":["Work","Home"]},
             "reminders":{"enabled":false,"enabled_lists":["Inbox",3]},"mail":{"enabled":"no"}}})",
         " ;  ; Europe/Copenhagen ; en ; ~/Documents/GTD ; ~/Documents/Notes ; 1 ; 0 ; 1 ; Work|Home ;  ; Ghostty ; "
         "nvim ; "},
        {"editor terminal only", R"({"editor":{"terminal":"Kitty"}})",
         " ;  ; Europe/Copenhagen ; en ; ~/Documents/GTD ; ~/Documents/Notes ; 1 ; 1 ; 1 ;  ;  ; Kitty ; nvim ; "},
        {"people, not delegates",
         R"({"people":[{"id":"ann","name":"Ann"},{"id":"bo","name":"Bo"}],"delegates":[{"id":"cy","name":"Cy"}],
             "contexts":[{"tag":"@home","name":"Home","icon":"h"},{"tag":"@pc"}]})",
         " ;  ; Europe/Copenhagen ; en ; ~/Documents/GTD ; ~/Documents/Notes ; 1 ; 1 ; 1 ;  ;  ; ctx:@home/Home/h ; "
         "ctx:@pc// ; person:ann/Ann ; person:bo/Bo ; Ghostty ; nvim ; "},
        {"a list with one entry that is not an object counts as missing",
         R"({"people":[{"id":"ann"},"bo"],"contexts":"@home"})", nullptr},
    };
    for (const Case &c : cases) {
        // Adds the row's description to a failure, since all rows share one EXPECT line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(ConfigData::fromJson(parse(c.json))), c.expected ? std::string(c.expected) : defaults);
    }
}

TEST(ConfigRecords, DelegateItemFromConfigEntry)
{
    const DelegateItem full = DelegateItem::fromJson(parse(
        R"({"id":"ann","name":"Ann","email":"a@x.org","email_addresses":["a@x.org","ann@y.org"],"phone":"1",
            "organization":"Org","job_title":"Boss","addresses":["Street 1"],"birthday":"1990-05-04T00:00:00Z",
            "social_profiles":["@ann"],"notes":"n","contact_id":"c-1"})"));
    EXPECT_EQ(full.personId, "ann");
    EXPECT_EQ(full.emailAddresses, (QStringList{"a@x.org", "ann@y.org"}));
    EXPECT_EQ(full.phoneNumbers, QStringList{"1"}); // from "phone"
    EXPECT_EQ(full.jobTitle, "Boss");
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(full.birthday.has_value());
    EXPECT_EQ(full.birthday->toUTC(), QDateTime(QDate(1990, 5, 4), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(full.contactId, std::optional<QString>("c-1"));

    // A contact_id that is a number counts as absent, and a missing phone gives an empty list, not
    // a list holding one empty string.
    const DelegateItem sparse = DelegateItem::fromJson(parse(R"({"id":"bo","birthday":"1990-05-04","contact_id":7})"));
    EXPECT_TRUE(sparse.emailAddresses.isEmpty());
    EXPECT_TRUE(sparse.phoneNumbers.isEmpty());
    EXPECT_FALSE(sparse.birthday.has_value()) << "a date without a time is no internet date-time";
    EXPECT_FALSE(sparse.contactId.has_value());

    // Equality and hashing follow the person, not the row id.
    const DelegateItem again = DelegateItem::fromJson(parse(R"({"id":"ann","name":"Ann Other"})"));
    // Each parse makes a fresh row id, even for the same person.
    EXPECT_NE(full.id, again.id);
    EXPECT_EQ(full, again);
    // Three records go in and two remain, because both with the id "ann" collapse into one. This
    // works only while equal records also have equal hashes.
    EXPECT_EQ(QSet<DelegateItem>({full, again, sparse}).size(), 2);
}

TEST(ConfigRecords, ProfileCalendarReminderAreaAndContactRecords)
{
    // The second argument is compared with the profile's id to set isActive: "work" equals "work"
    // here.
    const ProfileData work = ProfileData::fromJson(
        parse(R"({"id":"work","name":"Work","description":"d","icon":"briefcase","color":"#fff","gtd_root":"~/W"})"),
        "work");
    EXPECT_EQ(work.icon, "briefcase");
    EXPECT_EQ(work.gtdRoot, "~/W");
    EXPECT_TRUE(work.isActive);
    // Without an id a UUID is generated. It cannot equal the empty second argument, so the profile
    // is not active. The numeric icon falls back to "folder".
    const ProfileData noId = ProfileData::fromJson(parse(R"({"name":"X","icon":3})"), "");
    EXPECT_TRUE(isUuidText(noId.id)) << noId.id.toStdString();
    EXPECT_FALSE(noId.isActive);
    EXPECT_EQ(noId.icon, "folder");

    struct ColorCase
    {
        const char *json;
        QColor calendar;
        QColor reminders;
    };
    // A missing and an empty colour both give the record's own standard, blue for calendars and
    // orange for reminder lists. With eight digits Qt reads the alpha first: 80 is 128, which the
    // QColor constructor takes as its last argument.
    const ColorCase colors[] = {
        {R"({"color":""})", CalendarItem::standardBlue(), ReminderListItem::standardOrange()},
        {R"({})", CalendarItem::standardBlue(), ReminderListItem::standardOrange()},
        {R"({"color":"#FF0000"})", QColor(255, 0, 0), QColor(255, 0, 0)},
        {R"({"color":"#80FF0000"})", QColor(255, 0, 0, 128), QColor(255, 0, 0, 128)},
    };
    for (const ColorCase &c : colors) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(CalendarItem::fromJson(parse(c.json)).color, c.calendar);
        EXPECT_EQ(ReminderListItem::fromJson(parse(c.json)).color, c.reminders);
    }
    // A calendar's title is not filled from "name", unlike that of the reminder list below.
    const CalendarItem calendar = CalendarItem::fromJson(parse(R"({"id":"c1","name":"Only a name"})"));
    EXPECT_EQ(calendar.id, "c1");
    EXPECT_EQ(calendar.title, "");
    EXPECT_FALSE(calendar.enabled);
    // The numeric id is not converted to text but replaced by a new UUID.
    const ReminderListItem list = ReminderListItem::fromJson(parse(R"({"id":7,"name":"Groceries","count":3})"));
    EXPECT_TRUE(isUuidText(list.id));
    EXPECT_EQ(list.title, "Groceries");
    EXPECT_EQ(list.count, 3);
    // When both keys are present, "title" wins over "name".
    EXPECT_EQ(ReminderListItem::fromJson(parse(R"({"title":"T","name":"N","count":2.5})")).title, "T");
    // A fractional count is dropped to 0, not rounded.
    EXPECT_EQ(ReminderListItem::fromJson(parse(R"({"count":2.5})")).count, 0);

    // A missing id stays empty here; no UUID is made up for an area.
    const ConfigAreaItem area = ConfigAreaItem::fromJson(parse(R"({"name":"Work","sort_order":20,"calendars":["A"]})"));
    EXPECT_EQ(area.id, "");
    EXPECT_EQ(area.icon, QString::fromUcs4(U"\U0001F4C1", 1));
    EXPECT_EQ(area.sortOrder, 20);
    ConfigAreaItem other = area;
    EXPECT_EQ(area, other);
    // Areas compare by content, so one changed list makes them differ, whereas a DelegateItem
    // compares by person.
    other.calendars = {"B"};
    EXPECT_NE(area, other);

    // The count and the folder in this JSON are ignored; AreaDetailBuilder supplies them from
    // other data. The number in "standards" makes that list empty.
    const AreaDetail detail = AreaDetail::fromJson(parse(
        R"({"name":"Health","description":"Body","responsibilities":["Run"],"review_questions":["Slept?"],
            "standards":[1],"project_count":5,"dir":"Areas/Health"})"));
    EXPECT_EQ(detail.responsibilities, QStringList{"Run"});
    EXPECT_EQ(detail.reviewQuestions, QStringList{"Slept?"});
    EXPECT_TRUE(detail.standards.isEmpty());
    EXPECT_EQ(detail.projectCount, 0);
    EXPECT_EQ(detail.directory, "");

    // A missing address and an empty one are kept apart, in equality as well as in the hash.
    const ContactResult absent = ContactResult::fromJson(parse(R"({"id":"p","full_name":"Pia"})"));
    const ContactResult empty = ContactResult::fromJson(parse(R"({"id":"p","full_name":"Pia","primary_email":""})"));
    EXPECT_FALSE(absent.primaryEmail.has_value());
    EXPECT_NE(absent, empty);
    EXPECT_NE(qHash(absent), qHash(empty));
    EXPECT_EQ(absent, ContactResult::fromJson(parse(R"({"id":"p","full_name":"Pia"})")));
}

// A new area's and a new context's icon are drawn by a font the desktop has
// (the colour emoji font installed with Tarsel), not left as an empty box.
TEST(ConfigAreaItemIcon, DefaultIconsAreGlyphsOfTheInstalledEmojiFont)
{
    // A QRawFont stands for one font without fallback, so supportsCharacter() cannot be satisfied
    // by a glyph from another family.
    const QRawFont emoji = QRawFont::fromFont(QFont(QStringLiteral("Noto Color Emoji")));
    ASSERT_TRUE(emoji.isValid());
    const std::pair<const char *, QString> icons[] = {
        {"area", ConfigAreaItem::defaultIcon()},
        {"context", ContextsSettingsTab::defaultIcon()},
    };
    for (const auto &[name, icon] : icons) {
        SCOPED_TRACE(name);
        // Counts code points, not UTF-16 units: a character above U+FFFF has a QString size of 2
        // but counts as 1 here. An icon made of several code points would fail, and an empty one
        // must not reach first().
        ASSERT_EQ(icon.toUcs4().size(), 1);
        EXPECT_TRUE(emoji.supportsCharacter(icon.toUcs4().first()));
        // Not in a private-use plane, whose glyphs only a patched font draws.
        EXPECT_LT(icon.toUcs4().first(), 0xF0000u);
    }
}
