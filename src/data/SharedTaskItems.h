#pragma once

#include "data/TaskItem.h"

#include <QJsonArray>
#include <QList>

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
    // Forgets the kept list (tests).
    static void clear();
};
