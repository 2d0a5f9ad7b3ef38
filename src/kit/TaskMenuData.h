#pragma once

#include "kit/TaskMenuArea.h"
#include "kit/TaskMenuProject.h"

#include <QList>
#include <QString>

struct KanbanTask;
struct TaskItem;

// Everything the task context menu shows and sends for one task, built by
// the row that attaches the menu. The menu loads nothing itself.
struct TaskMenuData {
    QString id; // halvornd's task id, sent as "task_id"
    QString title;
    QString state;
    QString areaId;
    QString projectId;
    QString file;
    qint64 line = 0;
    bool isFocus = false;
    QList<TaskMenuProject> availableProjects;
    QList<TaskMenuArea> availableAreas;

    // A task's id, title, state, area, project, place and focus; no lists to
    // move it to. The id is halvornd's (`taskId`), never the record's own
    // identity, which is made up for a row that came without one: the
    // menu's requests name the task to halvornd.
    static TaskMenuData forTask(const TaskItem &task);
    // The same for a board card.
    static TaskMenuData forCard(const KanbanTask &card);
};
