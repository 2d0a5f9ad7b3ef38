#pragma once

#include "data/HalvornActionScope.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The writes of the area dashboard. Each returns a job that sends its
// requests (through GTDOps, which empties the read cache and announces the
// change) and is true only when every request went through; run() carries a
// job off the GUI thread and hands its result back on it.
class AreaActions
{
public:
    using Job = std::function<bool()>;

    // Runs `job` on the worker pool; `done` gets its result on the GUI
    // thread while `context` lives, with whether a request of it went
    // unanswered (halvornd may still make that change).
    static void run(QObject *context, Job job, std::function<void(HalvornActionScope::Result)> done);

    static Job complete(const QStringList &taskIds);
    static Job archive(const QStringList &taskIds);
    static Job removeForGood(const QStringList &taskIds);
    static Job setState(const QStringList &taskIds, const QString &state);
    static Job setFocus(const QStringList &taskIds, bool focus);
    // Reopens a DONE task, completes any other.
    static Job toggleComplete(const QString &taskId, const QString &state);
    // Writes the day as the scheduled date, or as the deadline.
    static Job schedule(const QString &taskId, const QDate &day, bool deadline);
    static Job clearSchedule(const QString &taskId);
    static Job moveToArea(const QStringList &taskIds, const QString &areaId);
    static Job moveToProject(const QStringList &taskIds, const QString &projectId);
    static Job setProjectFocus(const QString &projectId, bool focus);
    static Job completeProject(const QString &projectId);
    // Flips the area's focus in halvornd's configuration.
    static Job setAreaFocus(const QString &areaId, bool focus);

    // The quick-schedule days counted from `today`.
    static QDate tomorrow(const QDate &today) { return today.addDays(1); }
    static QDate inOneWeek(const QDate &today) { return today.addDays(7); }
    static QDate inOneMonth(const QDate &today) { return today.addMonths(1); }
};
