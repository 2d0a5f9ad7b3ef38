#pragma once

#include "data/TaskItem.h"
#include "data/agenda/AgendaMailAccount.h"
#include "data/agenda/CalendarEvent.h"
#include "data/agenda/FocusProject.h"
#include "data/agenda/FreeTimeSlot.h"
#include "data/agenda/ProjectInfo.h"

#include <QDate>
#include <QList>
#include <QStringList>

// Everything the agenda shows for one day, as one loading pass found it.
// A part whose request failed is empty and named in `failures`, so the
// screen never shows another day's data in its place.
struct AgendaDay {
    QDate date;
    QList<CalendarEvent> calendarEvents;
    QList<FreeTimeSlot> freeTimeSlots;
    QList<FocusProject> focusProjects;
    QList<AgendaMailAccount> mailAccounts;
    QList<TaskItem> callsToMake;
    QList<TaskItem> scheduledTasks;
    QList<TaskItem> dueTasks;
    QList<TaskItem> overdueTasks;
    QList<TaskItem> nextActions;
    QList<TaskItem> waitingFor;
    QList<ProjectInfo> stuckProjects;
    // One line per part that could not be loaded, with the reason.
    QStringList failures;

    qint64 totalInboxUnread() const;
    bool isEmpty() const;
};
