/*
 * Checks that the records built from one JSON task row lose no member on the way. The first test
 * holds the member list of TaskRow against the keys of fullRow(), and the later ones rest on that
 * list being complete. Each record type then has a table of fields, which expectCarried gets
 * together with a function that builds the record from a row and the names of the row members the
 * record leaves out. TaskItem runs one table through two routes, the whole object and the compact
 * reply, while KanbanTask is built by way of TaskItem. A new row member therefore has to be placed
 * in these tables or lists as well as in TaskRow.
 */
#include "data/GTDTaskModel.h"
#include "data/KanbanTask.h"
#include "data/TaskItem.h"
#include "data/TaskListReader.h"
#include "support/QtPrinters.h"
#include "support/TaskRowTable.h"

#include <gtest/gtest.h>

namespace {

using namespace TaskRowTable;

// Each record of the data layer built from one task row carries every field
// it holds, and gives each field's default for a row without the member.

template<typename T>
bool isSet(const std::optional<T> &member)
{
    // Only presence counts here: a member holding false, 0 or an empty text is still set.
    return member.has_value();
}

// A string list has no separate unset state, so an empty one counts as unset. The full row must
// therefore hold at least one entry in such a member for it to be noted as filled.
bool isSet(const QStringList &member)
{
    return !member.isEmpty();
}

// The reader's list of members is the row's: the full row of the tables
// holds every member and nothing else, the reader fills each member from
// it, and a row of mistyped members leaves each one unset.
TEST(TaskRowRecords, TheReaderFillsEveryMemberItLists)
{
    // Both lists are sorted so that the comparison is about names alone, not about the order in
    // which TaskRow lists its members.
    QStringList rowKeys = fullRow().keys();
    QStringList members = TaskRow::keys();
    rowKeys.sort();
    members.sort();
    EXPECT_EQ(members, rowKeys);
    // The count must be taken before the next check, because removeDuplicates() shortens the list
    // in place. It returns how many entries it removed, so 0 means that no key is listed twice.
    EXPECT_EQ(qsizetype(TaskRow::replyMemberCount()), members.size());
    EXPECT_EQ(members.removeDuplicates(), 0);

    const TaskRow full = TaskRow::fromJson(fullRow());
    const TaskRow mistyped = TaskRow::fromJson(mistypedRow());
    QStringList setFromFull, setFromMistyped;
    // Keys are collected in two lists instead of being checked one by one, so a failed comparison
    // below prints the names of the members at fault.
    const auto note = [&](const char *key, bool fromFull, bool fromMistyped) {
        if (!key)
            return;   // a member of the index only
        if (fromFull)
            setFromFull.append(QString::fromLatin1(key));
        if (fromMistyped)
            setFromMistyped.append(QString::fromLatin1(key));
    };
    // std::apply unpacks the tuple of member descriptions, and the comma fold calls note once for
    // each, in tuple order. The type behind m.field picks the isSet overload at compile time, so a
    // member that is neither an optional nor a string list needs an overload of its own.
    std::apply([&](auto... m) { (note(m.key, isSet(full.*(m.field)), isSet(mistyped.*(m.field))), ...); },
               TaskRow::members());
    setFromFull.sort();
    EXPECT_EQ(setFromFull, members);
    EXPECT_EQ(setFromMistyped, QStringList());
}

// Each entry holds a name, a getter, the value expected from the full row and the value expected
// when the member is absent. Both TaskItem tests use this table, so the whole object and the
// compact form are held to the same values.
std::vector<Field<TaskItem>> taskItemFields()
{
    using F = Field<TaskItem>;
    // The id has std::nullopt in place of a default, since a row without an id gets a newly made
    // one that no table can name. The deadline is converted by its offset: the row's 05:06:07
    // becomes 03:06:07 UTC here, while GTDTaskModel below keeps 05:06:07.
    return {
        F{"id", [](const TaskItem &t) { return QVariant(t.id); }, "task-7", std::nullopt},
        F{"taskId", [](const TaskItem &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const TaskItem &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"description", [](const TaskItem &t) { return QVariant(t.description); }, "About the proofs", QString()},
        F{"links", [](const TaskItem &t) { return QVariant(t.links); }, "https://links.example", QString()},
        F{"state", [](const TaskItem &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"file", [](const TaskItem &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const TaskItem &t) { return whole(t.line); }, whole(42), whole(0)},
        F{"project", [](const TaskItem &t) { return QVariant(t.project); }, "Launch", QString()},
        F{"projectId", [](const TaskItem &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"area", [](const TaskItem &t) { return QVariant(t.area); }, "Work", QString()},
        F{"areaId", [](const TaskItem &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"scheduled", [](const TaskItem &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        F{"deadline", [](const TaskItem &t) { return value(t.deadline); }, utc(2031, 3, 4, 3, 6, 7), QVariant()},
        F{"createdAt", [](const TaskItem &t) { return value(t.createdAt); }, utc(2030, 1, 2, 3, 4, 5), QVariant()},
        F{"updatedAt", [](const TaskItem &t) { return value(t.updatedAt); }, utc(2030, 5, 6, 7, 8, 9), QVariant()},
        F{"closedAt", [](const TaskItem &t) { return value(t.closedAt); }, utc(2031, 4, 5, 6, 7, 8), QVariant()},
        F{"isFocus", [](const TaskItem &t) { return QVariant(t.isFocus); }, true, false},
        F{"isDone", [](const TaskItem &t) { return QVariant(t.isDone); }, true, false},
        F{"tags", [](const TaskItem &t) { return QVariant(t.tags); }, QStringList{"phone", "errand"}, QStringList()},
    };
}

// The members of the row the task list's record does not carry.
QStringList taskItemIgnores()
{
    // The row's own "id" belongs here although the record has an id: both id and taskId come from
    // task_id, so they are "task-7" and not "id-7". Likewise isFocus is not filled from "focus" or
    // "is_focus".
    return QStringList{
        "id", "project_name", "area_name", "waiting_for", "outcome", "body", "completed_at", "archived_at",
        "focus", "scheduled_has_time", "deadline_has_time", "is_focus", "recurring"};
}

TEST(TaskRowRecords, TaskItemCarriesEveryField)
{
    expectCarried<TaskItem>([](const QJsonObject &row) { return TaskItem::fromJson(row); }, taskItemFields(),
                            taskItemIgnores());
}

// The task list's compact form, with the members it asks for taken from the
// same row, gives the same records.
TEST(TaskRowRecords, TaskItemFromTheCompactListCarriesEveryField)
{
    expectCarried<TaskItem>(
        [](const QJsonObject &row) {
            // The row is wrapped in a reply with just the fields the task list requests, so a
            // field missing from that request shows up as a value not carried. A failed read, or
            // one without exactly one record, gives an empty TaskItem, which fails against the
            // full row's values and avoids reading an empty optional.
            const auto read = TaskListReader::read(compactReply(row, TaskListReader::fields()));
            return read && read->size() == 1 ? read->first() : TaskItem();
        },
        taskItemFields(), taskItemIgnores());
}

// The compact form is read through the row's member list: each field the
// task list asks for is a member of the row or a text of the drawer, so
// none of them is skipped when read.
TEST(TaskRowRecords, TheCompactListAsksOnlyForMembersOfTheRow)
{
    const QStringList members = TaskRow::keys();
    // The reader passes over names it does not know, so a misspelt field would leave its member at
    // the default without an error. For drawer texts only the prefix is checked:
    // "properties.FOCUS" passes whatever follows the dot.
    for (const QString &field : TaskListReader::fields())
        EXPECT_TRUE(members.contains(field) || field.startsWith(QLatin1String("properties.")))
            << field.toStdString();
}

// The card is made from a TaskItem and not from the row, so it can hold only what TaskItem kept.
TEST(TaskRowRecords, KanbanTaskOfATaskItemCarriesEveryField)
{
    using F = Field<KanbanTask>;
    const std::vector<F> fields{
        F{"id", [](const KanbanTask &t) { return QVariant(t.id); }, "task-7", std::nullopt},
        F{"taskId", [](const KanbanTask &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const KanbanTask &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const KanbanTask &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"project", [](const KanbanTask &t) { return QVariant(t.project); }, "Launch", QString()},
        F{"projectId", [](const KanbanTask &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"area", [](const KanbanTask &t) { return QVariant(t.area); }, "Work", QString()},
        F{"areaId", [](const KanbanTask &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"scheduled", [](const KanbanTask &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        F{"deadline", [](const KanbanTask &t) { return value(t.deadline); }, utc(2031, 3, 4, 3, 6, 7), QVariant()},
        F{"isFocus", [](const KanbanTask &t) { return QVariant(t.isFocus); }, true, false},
        // The task list's record does not hold whom a task waits on.
        F{"waitingFor", [](const KanbanTask &t) { return QVariant(t.waitingFor); }, QString(), QString()},
        F{"file", [](const KanbanTask &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const KanbanTask &t) { return whole(t.line); }, whole(42), whole(0)},
    };
    // These are the names in taskItemIgnores() and seven more that TaskItem carries but the card
    // drops: description, links, tags, created_at, updated_at, closed and is_done.
    expectCarried<KanbanTask>(
        [](const QJsonObject &row) { return TaskItem::fromJson(row).kanbanTask(); }, fields,
        QStringList{
            "id", "description", "links", "project_name", "area_name", "waiting_for", "outcome", "body", "tags",
            "created_at", "updated_at", "closed", "completed_at", "archived_at", "focus", "scheduled_has_time",
            "deadline_has_time", "is_done", "is_focus", "recurring"});
}

// This record reads the row by rules of its own, so values from the TaskItem table cannot be
// copied here. Its id is the row's "id", giving "id-7" beside the taskId "task-7", and a row
// without a line gives 1 instead of 0.
TEST(TaskRowRecords, GTDTaskModelCarriesEveryField)
{
    using F = Field<GTDTaskModel>;
    using T = GTDTaskModel;
    // An empty QVariant() as default means the optional is unset, which differs from the empty
    // QString() of the plain text fields. The full row has different texts for a name and its
    // plain counterpart, so "Launch by name" proves that projectName came from project_name and
    // not from project, which holds "Launch".
    const std::vector<F> fields{
        F{"id", [](const T &t) { return QVariant(t.id); }, "id-7", std::nullopt},
        F{"taskId", [](const T &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"areaId", [](const T &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"areaName", [](const T &t) { return value(t.areaName); }, "Work by name", QVariant()},
        F{"projectId", [](const T &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"projectName", [](const T &t) { return value(t.projectName); }, "Launch by name", QVariant()},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(1)},
        F{"isFocus", [](const T &t) { return QVariant(t.isFocus); }, true, false},
        F{"tags", [](const T &t) { return QVariant(t.tags); }, QStringList{"phone", "errand"}, QStringList()},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        // Read as UTC: this record's date reader ignores an offset.
        F{"deadline", [](const T &t) { return value(t.deadline); }, utc(2031, 3, 4, 5, 6, 7), QVariant()},
        F{"waitingFor", [](const T &t) { return value(t.waitingFor); }, "Bob", QVariant()},
        F{"outcome", [](const T &t) { return value(t.outcome); }, "Proofs approved", QVariant()},
        F{"description", [](const T &t) { return value(t.description); }, "About the proofs", QVariant()},
        F{"links", [](const T &t) { return value(t.links); }, "https://links.example", QVariant()},
        F{"body", [](const T &t) { return value(t.body); }, "Body text", QVariant()},
        F{"effort", [](const T &t) { return value(t.effort); }, "1:30", QVariant()},
        F{"createdAt", [](const T &t) { return value(t.createdAt); }, utc(2030, 1, 2, 3, 4, 5), QVariant()},
        F{"completedAt", [](const T &t) { return value(t.completedAt); }, utc(2031, 4, 6, 9, 10, 11), QVariant()},
        F{"isRecurring", [](const T &t) { return QVariant(t.isRecurring); }, true, false},
    };
    expectCarried<T>(
        [](const QJsonObject &row) { return GTDTaskModel::fromJson(row); }, fields,
        QStringList{
            "project", "updated_at", "archived_at", "scheduled_has_time", "deadline_has_time", "is_done"});
}

} // namespace
