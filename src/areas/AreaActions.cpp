/*
 * Builds the jobs that change tasks, projects and areas, and runs them off the GUI thread.
 * Building a job sends nothing: its lambda holds copies of the arguments, and the requests leave
 * only when it is called. The writes on a list of tasks go through areaEachTask(), which opens one
 * HalvornActionScope around the whole selection, while those on a single item make one call. run()
 * calls the job under HalvornActionScope::track() on a worker and posts the result back to the GUI
 * thread.
 */
#include "areas/AreaActions.h"

#include "areas/AreaRequest.h"
#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "platform/Dispatch.h"

#include <QPointer>
#include <QTime>

namespace {

// One action on every task of a selection, named as GTDOps names it for one
// task: tried again on the same selection after a time-out, it repeats the
// request ids of the first try (a selection of one, those of the row's).
AreaActions::Job areaEachTask(const char *action, const QStringList &taskIds,
                              std::function<bool(const QString &)> one)
{
    // Captured by value, since the job runs later and on another thread. Of `action` only the
    // pointer is copied, so it has to be a string literal or something else that outlives the job.
    return [action, taskIds, one] {
        const HalvornActionScope scope(QLatin1String(action), taskIds);
        // If the second of three ids is refused, `ok` goes true, false, false. An empty selection
        // sends nothing and counts as success.
        bool ok = true;
        for (const QString &id : taskIds)
            ok = one(id) && ok; // the rest are sent even after a refusal
        return ok;
    };
}

} // namespace

void AreaActions::run(QObject *context, Job job, std::function<void(HalvornActionScope::Result)> done)
{
    // `guard` is tested only in the closure on the main thread, where widgets are destroyed, so
    // `context` cannot vanish between the test and done(). The job itself runs on the worker and
    // must not touch widgets.
    QPointer<QObject> guard(context);
    runInBackground([guard, job, done] {
        const HalvornActionScope::Result result = HalvornActionScope::track(job);
        runOnMain(guard, [guard, result, done] {
            if (guard && done) // the view may have closed meanwhile
                done(result);
        });
    });
}

AreaActions::Job AreaActions::complete(const QStringList &taskIds)
{
    return areaEachTask("completeTask", taskIds, [](const QString &id) { return GTDOps::shared().completeTask(id); });
}

AreaActions::Job AreaActions::archive(const QStringList &taskIds)
{
    return areaEachTask("archiveTask", taskIds, [](const QString &id) { return GTDOps::shared().archiveTask(id); });
}

AreaActions::Job AreaActions::removeForGood(const QStringList &taskIds)
{
    return areaEachTask("deleteTask", taskIds,
                        [](const QString &id) { return GTDOps::shared().deleteTask(id, true); });
}

AreaActions::Job AreaActions::setState(const QStringList &taskIds, const QString &state)
{
    return areaEachTask("setTaskState", taskIds,
                        [state](const QString &id) { return GTDOps::shared().setTaskState(id, state); });
}

AreaActions::Job AreaActions::setFocus(const QStringList &taskIds, bool focus)
{
    return areaEachTask("setTaskFocus", taskIds,
                        [focus](const QString &id) { return GTDOps::shared().setTaskFocus(id, focus); });
}

AreaActions::Job AreaActions::toggleComplete(const QString &taskId, const QString &state)
{
    // Decides by the state the caller saw when it built the job, not by one read at the time of
    // sending.
    return [taskId, state] {
        return state == u"DONE" ? GTDOps::shared().uncompleteTask(taskId) : GTDOps::shared().completeTask(taskId);
    };
}

AreaActions::Job AreaActions::schedule(const QString &taskId, const QDate &day, bool deadline)
{
    return [taskId, day, deadline] {
        GTDOps::TaskUpdate update;
        // Noon local time stays clear of midnight, so a shift of a few hours keeps the date: 12:00
        // at UTC+2 is 10:00 UTC on the same day.
        const QDateTime at(day, QTime(12, 0));
        if (deadline)
            update.deadline = at;
        else
            update.scheduled = at;
        return GTDOps::shared().updateTask(taskId, update);
    };
}

AreaActions::Job AreaActions::clearSchedule(const QString &taskId)
{
    return [taskId] {
        GTDOps::TaskUpdate update;
        // Both are cleared because schedule() may have written either one.
        update.clearScheduled = true;
        update.clearDeadline = true;
        return GTDOps::shared().updateTask(taskId, update);
    };
}

AreaActions::Job AreaActions::moveToArea(const QStringList &taskIds, const QString &areaId)
{
    return areaEachTask("moveTaskToArea", taskIds,
                        [areaId](const QString &id) { return GTDOps::shared().moveTaskToArea(id, areaId); });
}

AreaActions::Job AreaActions::moveToProject(const QStringList &taskIds, const QString &projectId)
{
    return areaEachTask("moveTaskToProject", taskIds,
                        [projectId](const QString &id) { return GTDOps::shared().moveTaskToProject(id, projectId); });
}

AreaActions::Job AreaActions::setProjectFocus(const QString &projectId, bool focus)
{
    return [projectId, focus] { return GTDOps::shared().setProjectFocus(projectId, focus); };
}

AreaActions::Job AreaActions::completeProject(const QString &projectId)
{
    return [projectId] { return GTDOps::shared().completeProject(projectId); };
}

AreaActions::Job AreaActions::setAreaFocus(const QString &areaId, bool focus)
{
    return [areaId, focus] {
        const AreaRequest::Reply reply = AreaRequest::send(
            QStringLiteral("config"), QStringLiteral("update_area"),
            QJsonObject{{QStringLiteral("area_id"), areaId}, {QStringLiteral("focus"), focus}});
        // The configured areas are cached too: empty it and tell the screens.
        GTDOps::shared().notifyBulkChange();
        // The notice has gone out by now whatever the reply was, so a refused change is announced
        // too.
        return reply.ok;
    };
}
