#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The completion toggle of task rows and board cards.
class GTDActions
{
public:
    // Completes an open task, or reopens a DONE one (exactly "DONE") as
    // TODO, through GTDOps on a worker thread. A success empties the read
    // cache and announces itself; a failure still posts gtdDataDidChange,
    // so the rows reload and show the task unchanged. `done` then runs on
    // the main thread with the outcome, unless `context` has gone.
    static void completeTask(const QString &taskId, const QString &currentState, QObject *context = nullptr,
                             std::function<void(bool)> done = {});
};
