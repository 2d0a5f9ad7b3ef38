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

#include <optional>

// Everything one full load of the home page found. A load replaces the
// whole snapshot; nothing is merged with an earlier one.
struct HomeSnapshot {
    QList<HomeInboxSource> sources;
    qint64 gtdInboxCount = 0;
    // The task list could not be read: the GTD inbox's count, today's work
    // and the projects are not known.
    bool gtdInboxFailed = false;
    // The calendar's events could not be read: not known, not "no events".
    bool calendarFailed = false;
    // Open reminders per list name; a list the bridge did not answer for
    // has no entry.
    QHash<QString, qint64> reminderCounts;
    // Unread messages per e-mail source id; a mailbox that could not be
    // read has no entry.
    QHash<QString, qint64> mailboxCounts;
    QList<TaskItem> todayTasks;
    QList<ProjectInfo> stuckProjects;
    QList<ActiveProject> activeProjects;
    QList<CalendarEvent> calendarEvents;
    QList<CalendarInfo> availableCalendars;

    // Nothing when the source could not be read: its count is not known,
    // and a 0 would tell an empty inbox.
    std::optional<qint64> countForSource(const HomeInboxSource &source) const;
    // Whether every source's count is known: an inbox that could not be
    // read is never reported as clear.
    bool everySourceRead() const;
    qint64 totalInboxItems() const;
    qint64 inboxesNeedingAttention() const;
};
