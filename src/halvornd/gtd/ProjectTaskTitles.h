#pragma once

#include "halvornd/store/GtdModel.h"

#include <QJsonObject>

// The reply of `gtd project_task_titles`: for each project with members, the
// titles of the entries that belong to it, in file order, joined by one
// space, under the project's id. The projects view searches a project by
// its tasks' titles; this is all it needs of the task list (at 100,000
// headings about 3 MB instead of the 100 MB of `gtd tasks`).
class ProjectTaskTitles
{
public:
    static QJsonObject of(const GtdModel &model);
};
