/*
 * Toggles a task's completion on a worker thread, then returns to the main thread to report the
 * outcome.
 */
#include "clarify/GTDActions.h"

#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

void GTDActions::completeTask(const QString &taskId, const QString &currentState, QObject *context,
                              std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    // A null guard can mean no context was given or that it was destroyed; this flag tells them
    // apart, so `done` is dropped only in the second case.
    const bool guarded = context != nullptr;
    runInBackground([taskId, currentState, guard, guarded, done = std::move(done)] {
        const bool ok = GTDOps::shared().toggleTaskComplete(taskId, currentState);
        if (!ok)
            NotificationCenter::instance().postOnMain(gtdDataDidChange);
        runOnMain(guard, [guard, guarded, ok, done] {
            if (guarded && !guard)
                return;
            if (done)
                done(ok);
        });
    });
}
