/*
 * Turns one row of a halvornd reply into a TaskItem, and a TaskItem into the records for task rows
 * and kanban cards. JSON first becomes a TaskRow, so fromRow() is where absent members get their
 * defaults and where drawer properties stand in for empty members. The two conversions at the end
 * only copy what fromRow() settled.
 */
#include "data/TaskItem.h"

#include "data/MemberCount.h"
#include "data/ReplyDates.h"

TaskItem TaskItem::fromJson(const QJsonObject &row)
{
    return fromRow(TaskRow::fromJson(row));
}

TaskItem TaskItem::fromRow(const TaskRow &row)
{
    static_assert(MemberCount::of<TaskItem>() == 20, "a new member of TaskItem: fill it here");
    // The members of the row this reading was written against: a new one
    // fails here until it is carried or left out on purpose (and the table
    // test of this record says which).
    static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this record carries it");
    TaskItem t;
    // A row without "task_id" gets a new id here while taskId stays empty. A "task_id" that came
    // as an empty text leaves both empty.
    t.id = row.taskIdOrNew();
    t.taskId = row.taskId.value_or(QString());
    t.title = row.title.value_or(QString());
    t.description = row.description.value_or(QString());
    t.links = row.links.value_or(QString());
    // Tests the text, not its presence: a "links" that came empty also gives way to the LINKS
    // property.
    if (t.links.isEmpty())
        t.links = row.property(QStringLiteral("LINKS")).value_or(QString());
    t.state = row.state.value_or(QStringLiteral("TODO"));
    t.file = row.file.value_or(QString());
    t.line = row.line.value_or(0);
    t.project = row.project.value_or(QString());
    t.area = row.area.value_or(QString());
    t.areaId = row.areaId.value_or(QString());
    t.tags = row.tags;
    t.projectId = row.projectReference();
    t.isFocus = row.propertyFlag(QStringLiteral("FOCUS"));
    // Needs t.state from above. A sent is_done wins, so state DONE with is_done false stays open;
    // without it only these two keywords count as done.
    t.isDone = row.isDone.value_or(t.state == QLatin1String("DONE") || t.state == QLatin1String("CANCELLED"));
    t.scheduled = ReplyDates::internet(row.scheduled);
    t.deadline = ReplyDates::internet(row.deadline);
    t.createdAt = ReplyDates::internet(row.createdAt);
    t.updatedAt = ReplyDates::internet(row.updatedAt);
    // From "closed", since the row's own closedAt has no reply key and fromJson() leaves it
    // absent.
    t.closedAt = ReplyDates::internet(row.closed);
    return t;
}

GTDTaskRowDataProtocol TaskItem::rowData() const
{
    static_assert(MemberCount::of<GTDTaskRowDataProtocol>() == 12,
                  "a new member of GTDTaskRowDataProtocol: fill it here");
    GTDTaskRowDataProtocol row;
    row.id = id;
    row.title = title;
    row.state = state;
    row.isFocus = isFocus;
    row.deadline = deadline;
    row.file = file;
    row.line = line;
    row.areaId = areaId;
    row.projectId = projectId;
    // An empty name is not copied, so projectName keeps its own default; areaName likewise.
    if (!project.isEmpty())
        row.projectName = project;
    if (!area.isEmpty())
        row.areaName = area;
    // TaskItem holds no recurrence, so this is fixed and says nothing about the task.
    row.isRecurring = false;
    return row;
}

// Unlike rowData(), hands on taskId beside id, and copies project and area even when they are
// empty.
KanbanTask TaskItem::kanbanTask() const
{
    static_assert(MemberCount::of<KanbanTask>() == 14, "a new member of KanbanTask: fill it here");
    KanbanTask card;
    card.id = id;
    card.taskId = taskId;
    card.title = title;
    card.state = state;
    card.project = project;
    card.projectId = projectId;
    card.area = area;
    card.areaId = areaId;
    card.scheduled = scheduled;
    card.deadline = deadline;
    card.isFocus = isFocus;
    card.file = file;
    card.line = line;
    return card;
}
