#pragma once

#include "data/TaskItem.h"

#include <QJsonArray>
#include <QList>

#include <optional>

// The task records of one "tasks" reply, built once and shared by every
// screen that reads the same reply (the home page and the task list each
// asked for 100,000 records of the same list at start). The last list built
// is kept with its reply: a call with that reply, or with one equal to it,
// gets the same records back (an implicitly shared list, copied only by a
// caller that changes it). Any thread may call.
class SharedTaskItems
{
public:
    static QList<TaskItem> of(const QJsonArray &rows);

    // The records of halvornd's task list, read in the compact form
    // (TaskListReader) and kept 10 s, as the cached task list is; any write
    // that empties the cached task list drops them too. One read at a time:
    // a call that finds the read on its way waits for it and shares its
    // records, forced or not. Nothing when halvornd did not answer.
    static std::optional<QList<TaskItem>> load(bool forceRefresh = false);
    // Forgets the kept lists (tests).
    static void clear();
};
