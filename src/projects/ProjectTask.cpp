#include "projects/ProjectTask.h"

#include "data/ReplyDates.h"
#include "data/TaskItem.h"

ProjectTask ProjectTask::fromRow(const QJsonObject &row)
{
    const TaskItem item = TaskItem::fromJson(row);
    ProjectTask task;
    task.id = item.id;
    task.taskId = item.taskId;
    task.title = item.title;
    task.state = item.state;
    task.isFocus = item.isFocus;
    task.scheduled = item.scheduled;
    task.deadline = item.deadline;
    task.completedAt = ReplyDates::lenient(row, QStringLiteral("closed"));
    if (!task.completedAt)
        task.completedAt = ReplyDates::lenient(row, QStringLiteral("completed_at"));
    task.file = item.file;
    task.line = item.line;
    task.areaId = item.areaId;
    task.projectId = item.projectId;
    const QJsonObject properties = row.value(QStringLiteral("properties")).toObject();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.value().isString())
            task.properties.insert(it.key(), it.value().toString());
    }
    return task;
}

GTDTaskRowDataProtocol ProjectTask::rowData() const
{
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
    card.waitingFor = properties.value(QStringLiteral("WAITING_FOR"));
    card.file = file;
    card.line = line;
    return card;
}
