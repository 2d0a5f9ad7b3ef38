/*
 * Builds the menu's snapshot of a task; forTask goes through the task's board card, so both entry
 * points share the copying in forCard.
 */
#include "kit/TaskMenuData.h"

#include "data/KanbanTask.h"
#include "data/MemberCount.h"
#include "data/TaskItem.h"

TaskMenuData TaskMenuData::forTask(const TaskItem &task)
{
    return forCard(task.kanbanTask());
}

TaskMenuData TaskMenuData::forCard(const KanbanTask &card)
{
    // Eight members are copied below and the two lists stay empty, which makes ten.
    static_assert(MemberCount::of<TaskMenuData>() == 10, "a new member of TaskMenuData: fill it here");
    TaskMenuData data;
    data.id = card.taskId;
    data.title = card.title;
    data.state = card.state;
    data.areaId = card.areaId;
    data.projectId = card.projectId;
    data.file = card.file;
    data.line = card.line;
    data.isFocus = card.isFocus;
    return data;
}
