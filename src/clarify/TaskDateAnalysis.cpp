/*
 * Condenses a project's tasks into counts and two outer dates: tasksOfProject picks one project's
 * tasks out of a reply's rows, and analyze goes over such a list once.
 */
#include "clarify/TaskDateAnalysis.h"

TaskDateAnalysis TaskDateAnalysis::analyze(const QList<ProjectTaskInfo> &tasks)
{
    TaskDateAnalysis a;
    a.totalTasks = int(tasks.size());
    for (const ProjectTaskInfo &task : tasks) {
        const QString state = task.state.toUpper();
        if (state == QLatin1String("NEXT"))
            ++a.nextCount;
        else if (state == QLatin1String("TODO"))
            ++a.todoCount;
        else if (state == QLatin1String("WAITING"))
            ++a.waitingCount;
        else if (state == QLatin1String("SOMEDAY"))
            ++a.somedayCount;
        if (task.scheduled) {
            ++a.scheduledCount;
            // The first date found is taken as it is and a later one replaces it only when
            // strictly earlier; with no scheduled task the value stays unset.
            if (!a.earliestDefer || *task.scheduled < *a.earliestDefer)
                a.earliestDefer = task.scheduled;
        }
        if (task.deadline) {
            ++a.dueCount;
            if (!a.latestDue || *task.deadline > *a.latestDue)
                a.latestDue = task.deadline;
        }
    }
    return a;
}

QList<ProjectTaskInfo> TaskDateAnalysis::tasksOfProject(const QJsonArray &rows, const QString &projectId)
{
    QList<ProjectTaskInfo> tasks;
    for (const QJsonValue &row : rows) {
        // The project is checked first, so only rows of the wanted project reach fromRow.
        if (!row.isObject() || ProjectTaskInfo::projectOfRow(row.toObject()) != projectId)
            continue;
        if (const auto info = ProjectTaskInfo::fromRow(row.toObject()))
            tasks.append(*info);
    }
    return tasks;
}
