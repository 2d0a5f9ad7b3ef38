#pragma once

#include "data/TaskItem.h"
#include "data/sections/OrgSectionScanner.h"

#include <QDateTime>
#include <QList>

// The sections panel's lists made from halvornd's task list (the one list
// every screen shares), with the rules the panel's index queries had:
// open entries only (every state but DONE and CANCELLED), mirrored
// reminders (files under a Reminders folder) left out except from the
// inbox; overdue: a deadline on a day before today, by deadline; inbox: the
// open entries of Inbox.org, by line; NEXT, WAITING and SOMEDAY: the first
// 15 by scheduled date, else deadline, else the time of reading; projects:
// the first 15 by title; finished: the last 20 DONE entries by their CLOSED
// stamp, Archive.org left out.
class TaskListSections
{
public:
    static OrgSectionScanner::Sections of(const QList<TaskItem> &tasks, const QDateTime &now);
    // The panel's record of one task.
    static GTDTask record(const TaskItem &task);
};
