#pragma once

#include "data/TaskItem.h"
#include "data/agenda/ProjectInfo.h"
#include "data/filters/TaskFilterSettings.h"
#include "home/ActiveProject.h"

#include <QDate>
#include <QJsonObject>
#include <QList>

#include <functional>

// How the home page picks its work and its projects from halvornd's task and
// project rows. Pure functions: `today` is the current local day, passed in
// so the rules can be tried on any day.
class HomeSelection
{
public:
    // Open tasks (not DONE, CANCELLED or PROJECT) that are NEXT or are due
    // or scheduled on or before today + 30 days, in halvornd's order.
    static QList<TaskItem> todaysTasks(const QList<QJsonObject> &taskRows, QDate today);
    // PROJECT rows with no NEXT task counted under their id or their name
    // and not evergreen, in reply order. A mirrored reminder list (area
    // "reminders") is such a row and is stuck by the same rule, as the
    // Lists page and the agenda count it.
    static QList<ProjectInfo> stuckProjects(const QList<QJsonObject> &taskRows, const QList<QJsonObject> &projectRows);
    // PROJECT rows with open tasks that are NEXT or dated within 30 days,
    // each with those tasks (NEXT first, then by deadline), most tasks first.
    static QList<ActiveProject> activeProjects(const QList<QJsonObject> &taskRows,
                                               const QList<QJsonObject> &projectRows, QDate today);

    // The same rules over tasks already built from the rows, so a load
    // reads every row once.
    static QList<TaskItem> taskItems(const QList<QJsonObject> &taskRows);
    static QList<TaskItem> todaysTasks(const QList<TaskItem> &tasks, QDate today);
    static QList<ProjectInfo> stuckProjects(const QList<TaskItem> &tasks, const QList<QJsonObject> &projectRows);
    static QList<ActiveProject> activeProjects(const QList<TaskItem> &tasks, const QList<QJsonObject> &projectRows,
                                               QDate today);

    // The time window, overdue and focus filter as a test of one task.
    static std::function<bool(const TaskItem &)> taskFilter(const TaskFilterSettings &filter, QDate today);
    // The same filter over a list, order kept.
    static QList<TaskItem> filterTasks(const QList<TaskItem> &tasks, const TaskFilterSettings &filter, QDate today);
    // Each project with its filtered tasks; projects left without tasks drop.
    static QList<ActiveProject> filterProjects(const QList<ActiveProject> &projects, const TaskFilterSettings &filter,
                                               QDate today);

    // The orderings, as "goes before" predicates for a stable sort.
    static bool taskGoesBefore(const TaskItem &a, const TaskItem &b);
    static bool projectGoesBefore(const ActiveProject &a, const ActiveProject &b);

    // The start of a local day as an instant.
    static QDateTime startOf(QDate day);
};
