#pragma once

#include "clarify/ProjectTaskInfo.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>

#include <optional>

// The summary of a project's tasks the scheduling popover shows: counts by
// state (case ignored; done and cancelled tasks count in the total only),
// how many have dates, the earliest scheduled date and the latest deadline.
struct TaskDateAnalysis {
    int totalTasks = 0;
    int nextCount = 0;
    int todoCount = 0;
    int waitingCount = 0;
    int somedayCount = 0;
    int scheduledCount = 0;
    int dueCount = 0;
    std::optional<QDateTime> earliestDefer;
    std::optional<QDateTime> latestDue;

    static TaskDateAnalysis analyze(const QList<ProjectTaskInfo> &tasks);
    // The tasks of one project from a "gtd"/"tasks" reply, in reply order;
    // rows that cannot be read are dropped.
    static QList<ProjectTaskInfo> tasksOfProject(const QJsonArray &rows, const QString &projectId);

    bool operator==(const TaskDateAnalysis &other) const = default;
};
