/*
 * Checks the inbox logic that needs no daemon or window, mostly with tables of inputs and expected
 * results. For the selection, a key action and the current number of rows go in; moves change the
 * selected index themselves, while opening, deleting and reloading come back as an effect for the
 * caller to carry out. For loading, a reply is first judged by its shape, and the fallback then
 * picks the open tasks of one inbox file out of a longer list. The remaining tests pin down the
 * texts for a task's age and for its state.
 */
#include "clarify/AddedAgoText.h"
#include "clarify/ClarifySheet.h"
#include "clarify/InboxLoader.h"
#include "clarify/InboxSelection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using K = KeybindingAction::Kind;
using Effect = InboxSelection::Effect;

// Passes the count on unchanged, so that zero, negative and huge counts reach handle() as the
// table gives them.
KeybindingAction deleteAction(qint64 count)
{
    return {K::delete_, count, false};
}

// Gives an unset index a text of its own, so a failure message shows "none" and cannot confuse it
// with row 0.
std::string show(std::optional<int> index)
{
    return index ? std::to_string(*index) : std::string("none");
}

// The title also serves as both ids. The file is taken as written, without tidying the path, which
// the tests of path spelling rely on.
TaskItem task(const char *file, const char *state, const char *title = "t")
{
    TaskItem t;
    t.taskId = t.id = QString::fromLatin1(title);
    t.title = QString::fromLatin1(title);
    t.file = QString::fromLatin1(file);
    t.state = QString::fromLatin1(state);
    return t;
}

} // namespace

TEST(InboxSelectionTest, KeyMovesFollowTheTable)
{
    struct Case {
        const char *name;
        std::optional<int> start;
        int count;
        KeybindingAction action;
        std::optional<int> selected;
    };
    // The move is made first and the result is then held within 0 to count - 1. From row 7 of 3,
    // one up gives 6 and so row 2; clamping first would give 1. With nothing selected, down starts
    // just above the first row and up just below the last. The largest qint64 must not be added to
    // the index as it is, since signed overflow is undefined.
    const Case cases[] = {
        {"down from nothing selects the first row", {}, 3, KeybindingAction::moveDown(1), 0},
        {"up from nothing selects the last row", {}, 3, KeybindingAction::moveUp(1), 2},
        {"a long move down stops at the last row", {}, 3, KeybindingAction::moveDown(5), 2},
        {"a long move up stops at the first row", 2, 3, KeybindingAction::moveUp(9), 0},
        {"a counted move", 0, 10, KeybindingAction::moveDown(4), 4},
        {"a huge count does not overflow", 1, 3, KeybindingAction::moveDown(std::numeric_limits<qint64>::max()), 2},
        {"a huge count up does not overflow", 1, 3, KeybindingAction::moveUp(std::numeric_limits<qint64>::max()), 0},
        {"moving on an empty list keeps nothing selected", {}, 0, KeybindingAction::moveDown(1), {}},
        {"a selection past the end is clamped when moving", 7, 3, KeybindingAction::moveUp(1), 2},
        {"top", 2, 3, KeybindingAction::plain(K::moveToTop), 0},
        {"bottom", 0, 3, KeybindingAction::plain(K::moveToBottom), 2},
        {"bottom of an empty list clears the selection", 1, 0, KeybindingAction::plain(K::moveToBottom), {}},
        {"top of an empty list clears the selection", 1, 0, KeybindingAction::plain(K::moveToTop), {}},
        {"a section key changes nothing", 1, 3, KeybindingAction::moveToSection(true), 1},
        {"help changes nothing", 1, 3, KeybindingAction::plain(K::help), 1},
    };
    for (const Case &c : cases) {
        InboxSelection selection;
        selection.setSelectedIndex(c.start);
        // Moves, section keys and help return the empty effect, so the caller has nothing to carry
        // out.
        EXPECT_EQ(selection.handle(c.action, c.count), Effect{}) << c.name;
        EXPECT_EQ(show(selection.selectedIndex()), show(c.selected)) << c.name;
    }
}

TEST(InboxSelectionTest, SelectRefreshAndCountedDeletesFollowTheTable)
{
    struct Case {
        const char *name;
        std::optional<int> start;
        int count;
        KeybindingAction action;
        Effect effect;
    };
    // The two numbers of an effect are its first and last row, both included. Deleting 3 from row
    // 3 of 5 would reach row 5, so it is cut to 3 to 4. Refresh concerns no rows and carries -1
    // for both. A selection beyond the end yields no effect, so the caller is not handed a row
    // that does not exist.
    const Case cases[] = {
        {"select opens the sheet on the selected row", 1, 3, KeybindingAction::plain(K::select),
         {Effect::Kind::clarify, 1, 1}},
        {"select without a selection does nothing", {}, 3, KeybindingAction::plain(K::select), {}},
        {"select past the end of a shrunk list does nothing", 5, 3, KeybindingAction::plain(K::select), {}},
        {"refresh reloads", {}, 0, KeybindingAction::plain(K::refresh), {Effect::Kind::refresh, -1, -1}},
        {"delete one", 0, 3, deleteAction(1), {Effect::Kind::remove, 0, 0}},
        {"delete 3 from the second-to-last row takes the last two", 3, 5, deleteAction(3),
         {Effect::Kind::remove, 3, 4}},
        {"delete all from the top", 0, 4, deleteAction(4), {Effect::Kind::remove, 0, 3}},
        {"a huge count is cut at the end", 1, 4, deleteAction(std::numeric_limits<qint64>::max()),
         {Effect::Kind::remove, 1, 3}},
        {"delete without a selection does nothing", {}, 3, deleteAction(2), {}},
        {"a count of zero deletes nothing", 1, 3, deleteAction(0), {}},
        {"a negative count deletes nothing", 1, 3, deleteAction(-2), {}},
        {"a selection past the end of a shrunk list deletes nothing", 4, 3, deleteAction(1), {}},
        {"delete on an empty list deletes nothing", 0, 0, deleteAction(1), {}},
    };
    for (const Case &c : cases) {
        InboxSelection selection;
        selection.setSelectedIndex(c.start);
        EXPECT_EQ(selection.handle(c.action, c.count), c.effect) << c.name;
        // Deleting leaves the index alone, even one past the end such as 5 of 3 rows. The index
        // can therefore be stale after the list shrinks, and handle() has to check it against the
        // count each time.
        EXPECT_EQ(show(selection.selectedIndex()), show(c.start)) << c.name << ": the selection stays";
    }
}

TEST(InboxLoaderTest, OnlyAListOfObjectsIsAnInboxReply)
{
    EXPECT_FALSE(InboxLoader::tasksFromReply(std::nullopt));
    EXPECT_FALSE(InboxLoader::tasksFromReply(QJsonValue(QJsonObject{{"tasks", QJsonArray{}}})));
    // One element that is not an object spoils the whole reply; it is not skipped, which would
    // pass off a partial list as the inbox.
    EXPECT_FALSE(InboxLoader::tasksFromReply(QJsonValue(QJsonArray{QJsonObject{}, 3})));
    const auto empty = InboxLoader::tasksFromReply(QJsonValue(QJsonArray{}));
    // An empty array is a valid answer, an inbox with no tasks, and must stay distinct from the
    // unset result for an unusable reply.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    const auto two = InboxLoader::tasksFromReply(QJsonDocument::fromJson(
        R"([{"task_id":"b","title":"B","state":"DONE"},{"task_id":"a","title":"A"}])").array());
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2);
    // Taken as they come: no order, no filter.
    EXPECT_EQ(two->at(0).taskId, QStringLiteral("b"));
    EXPECT_EQ(two->at(0).state, QStringLiteral("DONE"));
    EXPECT_EQ(two->at(1).state, QStringLiteral("TODO"));
}

TEST(InboxLoaderTest, TheFallbackKeepsTheOpenTasksOfTheConfiguredRootsInbox)
{
    const QString root = QStringLiteral("/home/ann/Notes/Work");
    // The root may end in a slash; the result still has a single one before Inbox.org.
    const QString inbox = InboxLoader::inboxFile(root + QStringLiteral("/"));
    EXPECT_EQ(inbox, QStringLiteral("/home/ann/Notes/Work/Inbox.org"));
    // A task stays if its file is the inbox and its state is not exactly DONE, CANCELLED or
    // PROJECT. Paths are compared after tidying, so a doubled slash still matches, but upper and
    // lower case differ, and an Inbox.org in a subfolder is another file.
    const QList<TaskItem> all = {
        task("/home/ann/Notes/Work/Inbox.org", "TODO", "todo"),
        task("/home/ann/Notes/Work/Inbox.org", "WAITING", "waiting"),
        task("/home/ann/Notes/Work/Inbox.org", "SOMEDAY", "someday"),
        task("/home/ann/Notes/Work/Inbox.org", "NEXT", "next"),
        task("/home/ann/Notes/Work/Inbox.org", "DONE", "done"),
        task("/home/ann/Notes/Work/Inbox.org", "CANCELLED", "cancelled"),
        task("/home/ann/Notes/Work/Inbox.org", "PROJECT", "project"),
        task("/home/ann/Notes/Work/Inbox.org", "done", "lower-case done is open"),
        task("/home/ann/Notes/Work//Inbox.org", "TODO", "same file, other spelling"),
        // A folder named GTD is not the inbox when the root is elsewhere.
        task("/home/ann/Documents/GTD/Inbox.org", "TODO", "other root"),
        task("/home/ann/Notes/Work/Areas/Inbox.org", "TODO", "inbox of an area"),
        task("/home/ann/Notes/Work/inbox.org", "TODO", "other case"),
        task("", "TODO", "no file"),
    };
    QStringList kept;
    for (const TaskItem &t : InboxLoader::openInboxTasks(all, inbox))
        kept << t.title;
    EXPECT_EQ(kept, (QStringList{"todo", "waiting", "someday", "next", "lower-case done is open",
                                 "same file, other spelling"}));

    // The default root: a lower-case gtd folder is another folder.
    const QString standard = InboxLoader::inboxFile(QStringLiteral("/home/ann/Documents/GTD"));
    kept.clear();
    for (const TaskItem &t : InboxLoader::openInboxTasks(
             {task("/home/ann/Documents/gtd/Inbox.org", "TODO", "lower"),
              task("/home/ann/Documents/GTD/Inbox.org", "TODO", "upper")},
             standard))
        kept << t.title;
    EXPECT_EQ(kept, QStringList{"upper"});
}

TEST(AddedAgoTextTest, SaysHowLongAgoInTheLargestWholeUnit)
{
    // The current time is handed in, so the expected texts do not depend on the day the test runs.
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    struct Case {
        QDateTime created;
        const char *text;
    };
    // Units are rounded down: 20 days are 2 weeks and 6 days, hence 2 weeks. Months and years
    // follow the calendar: February 16 to March 15 is 27 days and still 3 weeks, while October 1
    // to March 15 is 5 months because the sixth ends on April 1.
    const Case cases[] = {
        {now, "Added less than a minute ago"},
        {now.addSecs(59), "Added less than a minute ago"}, // clocks that disagree a little
        {now.addSecs(-59), "Added less than a minute ago"},
        {now.addSecs(-60), "Added 1 minute ago"},
        {now.addSecs(-59 * 60), "Added 59 minutes ago"},
        {now.addSecs(-3600), "Added 1 hour ago"},
        {now.addSecs(-23 * 3600), "Added 23 hours ago"},
        {now.addDays(-1), "Added 1 day ago"},
        {now.addDays(-6), "Added 6 days ago"},
        {now.addDays(-7), "Added 1 week ago"},
        {now.addDays(-20), "Added 2 weeks ago"},
        {QDateTime(QDate(2026, 2, 16), QTime(12, 0)), "Added 3 weeks ago"},
        {QDateTime(QDate(2026, 2, 15), QTime(12, 0)), "Added 1 month ago"}, // a calendar month, 28 days
        {QDateTime(QDate(2026, 1, 31), QTime(12, 0)), "Added 1 month ago"},
        {QDateTime(QDate(2025, 10, 1), QTime(12, 0)), "Added 5 months ago"},
        {QDateTime(QDate(2025, 3, 15), QTime(12, 0)), "Added 1 year ago"},
        {QDateTime(QDate(2023, 1, 2), QTime(12, 0)), "Added 3 years ago"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddedAgoText::text(c.created, now), QString::fromUtf8(c.text)) << c.created.toString().toStdString();
}

TEST(ClarifySheetTest, StatesHaveTheirLabelsSymbolsAndDescriptions)
{
    // The order counts too, as the lists are compared element by element.
    EXPECT_EQ(ClarifySheet::states(), (QStringList{"NEXT", "TODO", "WAITING", "SOMEDAY"}));
    struct Case {
        const char *state;
        const char *label;
        const char *icon;
        const char *description;
    };
    const Case cases[] = {
        {"NEXT", "NEXT", "arrow.right.circle.fill", "The very next physical action to move this forward"},
        {"TODO", "TODO", "circle", "An action that needs to be done, but not the next one"},
        {"WAITING", "WAITING", "clock", "Delegated or waiting on someone/something else"},
        {"SOMEDAY", "SOMEDAY", "moon.stars", "Maybe later - not committed to doing it now"},
        {"PROJECT", "PROJECT", "circle", ""},
        {"DONE", "DONE", "circle", ""},
        {"CANCELLED", "CANCELLED", "circle", ""},
        {"next", "next", "circle", ""}, // compared exactly
        {"CALL", "CALL", "circle", ""},
    };
    for (const Case &c : cases) {
        const QString state = QString::fromLatin1(c.state);
        EXPECT_EQ(ClarifySheet::stateLabel(state), QString::fromLatin1(c.label)) << c.state;
        EXPECT_EQ(ClarifySheet::stateIcon(state), QString::fromLatin1(c.icon)) << c.state;
        EXPECT_EQ(ClarifySheet::stateDescription(state), QString::fromLatin1(c.description)) << c.state;
    }
}
