#pragma once

#include "data/CalendarInfo.h"
#include "data/TaskItem.h"
#include "data/agenda/CalendarEvent.h"
#include "data/agenda/ProjectInfo.h"
#include "home/ActiveProject.h"
#include "home/HomeInboxSource.h"

#include <QHash>
#include <QList>
#include <QString>

// Everything one full load of the home page found. A load replaces the
// whole snapshot; nothing is merged with an earlier one.
struct HomeSnapshot {
    QList<HomeInboxSource> sources;
    qint64 gtdInboxCount = 0;
    // Open reminders per list name; a list the bridge did not answer for
    // has no entry.
    QHash<QString, qint64> reminderCounts;
    // Unread messages per e-mail source id.
    QHash<QString, qint64> mailboxCounts;
    QList<TaskItem> todayTasks;
    QList<ProjectInfo> stuckProjects;
    QList<ActiveProject> activeProjects;
    QList<CalendarEvent> calendarEvents;
    QList<CalendarInfo> availableCalendars;

    qint64 countForSource(const HomeInboxSource &source) const;
    qint64 totalInboxItems() const;
    qint64 inboxesNeedingAttention() const;
};
