#include "kit/TaskMenuData.h"

#include "data/TaskItem.h"

TaskMenuData TaskMenuData::forTask(const TaskItem &task)
{
    TaskMenuData data;
    data.id = task.id;
    data.title = task.title;
    data.state = task.state;
    data.areaId = task.areaId;
    data.projectId = task.projectId;
    data.file = task.file;
    data.line = task.line;
    data.isFocus = task.isFocus;
    return data;
}
