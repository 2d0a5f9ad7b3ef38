/*
 * Adds up and tests the lists of one loaded agenda day.
 */
#include "review/AgendaDay.h"

qint64 AgendaDay::totalInboxUnread() const
{
    qint64 total = 0;
    for (const AgendaMailAccount &a : mailAccounts)
        total += a.inboxUnread;
    return total;
}

// `failures` is not looked at, so a day whose parts all failed counts as empty too.
bool AgendaDay::isEmpty() const
{
    return calendarEvents.isEmpty() && freeTimeSlots.isEmpty() && focusProjects.isEmpty() && mailAccounts.isEmpty()
           && callsToMake.isEmpty() && scheduledTasks.isEmpty() && dueTasks.isEmpty() && overdueTasks.isEmpty()
           && nextActions.isEmpty() && waitingFor.isEmpty() && stuckProjects.isEmpty();
}
