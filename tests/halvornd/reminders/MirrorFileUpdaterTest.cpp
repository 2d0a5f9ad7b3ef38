/*
 * Checks how a list of reminders becomes an Org mirror file and how a refresh merges the list into
 * a file the user may have edited. MirrorNames gives the file name and the heading IDs,
 * ReminderRecord turns JSON and UTC times into records with local due dates, and MirrorFileUpdater
 * writes a new file with created or merges into a parsed one with updated. The updater tests
 * compare whole files byte for byte, so spacing and the order of lines count as part of the
 * result.
 */
#include "halvornd/org/OrgDocument.h"
#include "orgtext/ReminderMirrorMark.h"
#include "halvornd/reminders/MirrorFileUpdater.h"
#include "halvornd/reminders/MirrorNames.h"
#include "halvornd/reminders/ReminderRecord.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Builds a record in memory. hasDueDate follows due, so these records are never in the state where
// a date exists but could not be read.
ReminderRecord reminder(const QString &id, const QString &title, const QString &notes = {},
                        std::optional<OrgTimestamp> due = std::nullopt)
{
    ReminderRecord r;
    r.id = id;
    r.title = title;
    r.notes = notes;
    r.due = due;
    r.hasDueDate = due.has_value();
    return r;
}

// Compared as std::string, a mismatch is printed by GoogleTest as readable text.
std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

} // namespace

TEST(MirrorNamesTest, ListTitlesBecomeOneSafeFileName)
{
    // Slashes and control characters become hyphens, and a leading dot becomes an underscore. So
    // ../../etc/passwd first gives ..-..-etc-passwd, then _.-..-etc-passwd, and the suffix is
    // added last. The title .. turns into _. and with the suffix into _..org, while an empty title
    // gives a lone underscore.
    const struct
    {
        QString title;
        QString file;
    } cases[] = {
        {"Groceries", "Groceries.org"},
        {"Work Tasks", "Work Tasks.org"},
        {"a/b", "a-b.org"},
        {"../../etc/passwd", "_.-..-etc-passwd.org"},
        {"..", "_..org"},
        {".", "_.org"},
        {".hidden", "_hidden.org"},
        {"/", "-.org"},
        {"", "_.org"},
        {"tab\there\nnewline", "tab-here-newline.org"},
        {"Ärger ☂", "Ärger ☂.org"},
    };
    for (const auto &c : cases) {
        const QString name = MirrorNames::fileName(c.title);
        EXPECT_EQ(name.toStdString(), c.file.toStdString()) << c.title.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
    }
    // Long titles are cut to what a file system takes, never inside a character.
    const QString longName = MirrorNames::fileName(QString(300, QChar(0x00e9)));
    // 300 letters of two bytes are 600 bytes. With four bytes for the suffix, 251 remain, which
    // hold at most 125 whole letters.
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QStringLiteral("\u00e9.org")));
}

TEST(MirrorNamesTest, OnlyAMarkBeforeTheFirstHeadingMakesAMirror)
{
    EXPECT_TRUE(ReminderMirrorMark::isIn(OrgDocument("#+TITLE: X\n#+HALVORN_MIRROR: reminders\n* PROJECT X\n").bytes()));
    EXPECT_FALSE(ReminderMirrorMark::isIn(OrgDocument("#+TITLE: X\n* PROJECT X\n").bytes()));
    EXPECT_FALSE(ReminderMirrorMark::isIn(OrgDocument("* PROJECT X\n#+HALVORN_MIRROR: reminders\n").bytes()));
    // The keyword alone is not enough: its value has to be reminders.
    EXPECT_FALSE(ReminderMirrorMark::isIn(OrgDocument("#+HALVORN_MIRROR: calendar\n").bytes()));
}

TEST(MirrorNamesTest, HeadingIdsFromListAndReminderIds)
{
    EXPECT_EQ(MirrorNames::projectId("6C3B-11"), "rl-6c3b-11");
    EXPECT_EQ(MirrorNames::reminderHeadingId("milk"), "rm-milk");
    // This ID has characters such as colon and slash, so 16 others stand in for it after the
    // prefix, where milk was kept as it is. The second call gives the same result, which a heading
    // needs to be found again at the next refresh.
    const QString odd = MirrorNames::reminderHeadingId("x-apple-reminder://1F9E");
    EXPECT_TRUE(odd.startsWith("rm-"));
    EXPECT_EQ(odd.size(), 3 + 16);
    EXPECT_EQ(odd, MirrorNames::reminderHeadingId("x-apple-reminder://1F9E"));
}

TEST(ReminderRecordTest, DueDatesBecomeLocalDaysWithTimeUnlessMidnight)
{
    // tzset makes the C library read the changed variable. Copenhagen is one hour ahead of UTC in
    // early March, so 23:00Z on the 5th is midnight on the 6th, which counts as a day without a
    // time, and 08:30Z is 09:30.
    qputenv("TZ", "Europe/Copenhagen");
    tzset();
    const auto midnight = ReminderRecord::dueFromText("2030-03-05T23:00:00Z");
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->format(), "<2030-03-06 Wed>");
    const auto timed = ReminderRecord::dueFromText("2030-03-06T08:30:00Z");
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->format(), "<2030-03-06 Wed 09:30>");
    EXPECT_FALSE(ReminderRecord::dueFromText("soon"));
    EXPECT_EQ(ReminderRecord::dueText(*midnight), "2030-03-06");
    EXPECT_EQ(ReminderRecord::dueText(*timed), "2030-03-06 09:30");
    // The zone belongs to the whole process, so tests that run later in it see UTC.
    qputenv("TZ", "UTC");
    tzset();

    // The object says there is a due date but gives none: hasDueDate stays true while due is
    // empty, which keeps an unknown date apart from no date.
    const auto record = ReminderRecord::fromJson(
        QJsonObject{{"id", "a"}, {"title", "T"}, {"has_due_date", true}, {"notes", "n"}});
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->hasDueDate);
    EXPECT_FALSE(record->due);
    EXPECT_FALSE(ReminderRecord::fromJson(QJsonObject{{"id", 7}}));
}

TEST(MirrorFileUpdaterTest, NewFileInTheMirrorFormat)
{
    const MirrorFileUpdater updater("Groceries", "6C3B");
    const QByteArray bytes = updater.created(
        {reminder("milk", "Oat milk", "Two litres\n* not a heading", OrgTimestamp(QDate(2030, 3, 6))),
         reminder("bread", "Bread")});
    // The list ID keeps its case in the file keyword but is lower-cased in the heading's ID.
    // DEADLINE stands right below its heading, before the drawer, where org looks for it, and
    // Bread, which has no due date, gets no such line. The second line of the note gets a leading
    // blank so that it does not start a heading.
    EXPECT_EQ(text(bytes), "#+TITLE: Groceries\n"
                           "#+HALVORN_MIRROR: reminders\n"
                           "#+HALVORN_LIST_ID: 6C3B\n"
                           "* PROJECT Groceries\n"
                           ":PROPERTIES:\n"
                           ":ID: rl-6c3b\n"
                           ":END:\n"
                           "** TODO Oat milk\n"
                           "DEADLINE: <2030-03-06 Wed>\n"
                           ":PROPERTIES:\n"
                           ":ID: rm-milk\n"
                           ":REMINDER_ID: milk\n"
                           ":END:\n"
                           "Two litres\n"
                           " * not a heading\n"
                           "** TODO Bread\n"
                           ":PROPERTIES:\n"
                           ":ID: rm-bread\n"
                           ":REMINDER_ID: bread\n"
                           ":END:\n");
    // The same reminders again: not one byte changes.
    const OrgDocument doc(bytes);
    // The stored note has that extra blank and the incoming one does not, so the two must still
    // count as equal for the file to stay unchanged.
    EXPECT_EQ(text(updater.updated(doc, {reminder("milk", "Oat milk", "Two litres\n* not a heading",
                                                  OrgTimestamp(QDate(2030, 3, 6))),
                                         reminder("bread", "Bread")})),
              text(bytes));
}

TEST(MirrorFileUpdaterTest, RefreshKeepsTheUsersEditsAndFollowsTheList)
{
    // The user's own touches are the comment, NEXT, the priority, the tag, the repeater, the
    // Effort property, the uneven spacing, the note under Bread and the WAITING heading, which has
    // no REMINDER_ID.
    const QByteArray before = "#+TITLE: Groceries\n"
                              "#+HALVORN_MIRROR: reminders\n"
                              "#+HALVORN_LIST_ID: 6C3B\n"
                              "# my comment\n"
                              "* PROJECT Groceries\n"
                              ":PROPERTIES:\n"
                              ":ID: rl-6c3b\n"
                              ":END:\n"
                              "** NEXT [#A] Oat milk     :errand:\n"
                              "DEADLINE: <2030-03-06 Wed +1w>\n"
                              ":PROPERTIES:\n"
                              ":ID:          rm-milk\n"
                              ":REMINDER_ID: milk\n"
                              ":Effort:      0:30\n"
                              ":END:\n"
                              "Two litres\n"
                              "** TODO Bread\n"
                              ":PROPERTIES:\n"
                              ":ID: rm-bread\n"
                              ":REMINDER_ID: bread\n"
                              ":END:\n"
                              "*** TODO a note of mine under bread\n"
                              "** WAITING My own heading\n";
    const MirrorFileUpdater updater("Groceries", "6C3B");
    // Against the file, milk has a new title and a date two days later, bread has left the list
    // and eggs is new.
    const QByteArray after = updater.updated(
        OrgDocument(before),
        {reminder("milk", "Oat milk 2l", "Two litres", OrgTimestamp(QDate(2030, 3, 8))), reminder("eggs", "Eggs")});
    // Only the title text and the date change on the milk heading: keyword, priority, tag, spacing
    // and the +1w repeater stay. Bread goes with its whole subtree, the user's note under it
    // included. The WAITING heading stays because it belongs to no reminder, and Eggs is added
    // after it at the end of the project.
    EXPECT_EQ(text(after), "#+TITLE: Groceries\n"
                           "#+HALVORN_MIRROR: reminders\n"
                           "#+HALVORN_LIST_ID: 6C3B\n"
                           "# my comment\n"
                           "* PROJECT Groceries\n"
                           ":PROPERTIES:\n"
                           ":ID: rl-6c3b\n"
                           ":END:\n"
                           "** NEXT [#A] Oat milk 2l     :errand:\n"
                           "DEADLINE: <2030-03-08 Fri +1w>\n"
                           ":PROPERTIES:\n"
                           ":ID:          rm-milk\n"
                           ":REMINDER_ID: milk\n"
                           ":Effort:      0:30\n"
                           ":END:\n"
                           "Two litres\n"
                           "** WAITING My own heading\n"
                           "** TODO Eggs\n"
                           ":PROPERTIES:\n"
                           ":ID: rm-eggs\n"
                           ":REMINDER_ID: eggs\n"
                           ":END:\n");
}

TEST(MirrorFileUpdaterTest, AMissingProjectHeadingIsAddedAndTitlesCannotBreakTheFile)
{
    const MirrorFileUpdater updater("Trip :plans:", "t");
    // The file holds nothing but the mark, so the project heading has to be made before a reminder
    // can go under it.
    const QByteArray after = updater.updated(OrgDocument("#+HALVORN_MIRROR: reminders\n"),
                                             {reminder("r1", "Pack\n* DONE fake :tag:", "#+end_src\n:END:")});
    // The title and list ID keywords are not added to a file that already exists. Both titles end
    // like tags, so their last colon becomes U+A789, and the break in the reminder's title becomes
    // a blank, which keeps the star off the start of a line. The commas keep the note from ending
    // a block or a drawer.
    EXPECT_EQ(text(after), "#+HALVORN_MIRROR: reminders\n"
                           "* PROJECT Trip :plans\uA789\n"
                           ":PROPERTIES:\n"
                           ":ID: rl-t\n"
                           ":END:\n"
                           "** TODO Pack * DONE fake :tag\uA789\n"
                           ":PROPERTIES:\n"
                           ":ID: rm-r1\n"
                           ":REMINDER_ID: r1\n"
                           ":END:\n"
                           ",#+end_src\n"
                           ",:END:\n");
}
