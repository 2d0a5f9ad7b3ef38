/*
 * Converts a task from the row it arrives in to the record the project views work on, and from
 * there to the two shapes that shared rows and board cards read. Data runs one way: JSON becomes a
 * TaskRow, fromRow makes a ProjectTask of it with defaults for absent values, and rowData and
 * kanbanTask copy from that. The asserted member counts stop the build when one of these records
 * gains a member, so that it is not silently left unfilled.
 */
#include "projects/ProjectTask.h"

#include "data/MemberCount.h"
#include "data/ReplyDates.h"

ProjectTask ProjectTask::fromRow(const QJsonObject &row)
{
    return fromRow(TaskRow::fromJson(row));
}

ProjectTask ProjectTask::fromRow(const TaskRow &row)
{
    static_assert(MemberCount::of<ProjectTask>() == 13, "a new member of ProjectTask: fill it here");
    // The members of the row this reading was written against: a new one
    // fails here until it is carried or left out on purpose (and the table
    // test of this record says which).
    static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this record carries it");
    ProjectTask task;
    task.id = row.taskIdOrNew();
    // Stays empty when the row has no task id, whereas id is then supplied by taskIdOrNew, so the
    // two can differ.
    task.taskId = row.taskId.value_or(QString());
    task.title = row.title.value_or(QString());
    task.state = row.state.value_or(QStringLiteral("TODO"));
    task.isFocus = row.propertyFlag(QStringLiteral("FOCUS"));
    task.scheduled = ReplyDates::internet(row.scheduled);
    task.deadline = ReplyDates::internet(row.deadline);
    task.completedAt = ReplyDates::lenient(row.closed);
    // The CLOSED stamp wins; the row's own completedAt is read only if that stamp gave no date.
    if (!task.completedAt)
        task.completedAt = ReplyDates::lenient(row.completedAt);
    task.file = row.file.value_or(QString());
    task.line = row.line.value_or(0);
    task.areaId = row.areaId.value_or(QString());
    task.projectId = row.projectReference();
    const QJsonObject properties = row.propertyDrawer();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        // Values that are not strings are skipped, not converted to text.
        if (it.value().isString())
            task.properties.insert(it.key(), it.value().toString());
    }
    return task;
}

GTDTaskRowDataProtocol ProjectTask::rowData() const
{
    static_assert(MemberCount::of<GTDTaskRowDataProtocol>() == 12,
                  "a new member of GTDTaskRowDataProtocol: fill it here");
    // Eight of the twelve members are set below; the other four keep their defaults.
    GTDTaskRowDataProtocol row;
    row.id = id;
    row.title = title;
    row.state = state;
    row.isFocus = isFocus;
    row.deadline = deadline;
    row.file = file;
    row.line = line;
    row.areaId = areaId;
    return row;
}

KanbanTask ProjectTask::kanbanTask() const
{
    static_assert(MemberCount::of<KanbanTask>() == 14, "a new member of KanbanTask: fill it here");
    KanbanTask card;
    card.id = id;
    card.taskId = taskId;
    card.title = title;
    card.state = state;
    card.projectId = projectId;
    card.areaId = areaId;
    card.scheduled = scheduled;
    card.deadline = deadline;
    card.isFocus = isFocus;
    // Gives an empty text when the entry has no WAITING_FOR property.
    card.waitingFor = properties.value(QStringLiteral("WAITING_FOR"));
    card.file = file;
    card.line = line;
    return card;
}
