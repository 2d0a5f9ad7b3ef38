#pragma once

#include "data/TaskItem.h"
#include "data/filters/CalendarFilterSettings.h"
#include "home/HomeSnapshot.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <atomic>
#include <optional>

// The home page's full load: halvornd's tasks and projects, the open
// reminders of each reminders source, the unread count of each e-mail
// source's mailbox, the calendar events and the calendars. Blocking; run it
// off the main thread. halvorn-bridge is waited for at most one of its time
// limits in all: once one of the load's requests to it went unanswered, the
// load asks it nothing more, and what it would have told is not known.
class HomeLoader
{
public:
    static HomeSnapshot load(const QList<HomeInboxSource> &sources, const CalendarFilterSettings &calendarFilter,
                             QDate today);

    // The open entries of the Inbox.org in the GTD root (the root halvornd
    // is configured with) among the tasks.
    static qint64 gtdInboxCount(const QList<TaskItem> &tasks, const QString &gtdRoot);
    // The open reminders of a "reminders"/"list" reply; nothing when the
    // reply does not have the expected shape.
    static std::optional<qint64> openReminders(const std::optional<QJsonObject> &reply);
    // The unread count of the source's mailbox (the mailbox's own count,
    // not the length of a list of fetched messages); 0 without a server and
    // a user name or when the account has no such mailbox; nothing when the
    // mailboxes could not be read.
    static std::optional<qint64> unreadCount(const HomeInboxSource &source);

private:
    static QList<QJsonObject> rows(const std::optional<QJsonArray> &data);
    // The open reminders and unread mail of the inbox sources, into the
    // snapshot's counts (which nothing else touches meanwhile).
    // `bridgeSilent` is shared by the load's requests to the bridge: set by
    // the first that got no answer, it keeps the others from asking.
    static void readInboxCounts(const QList<HomeInboxSource> &sources, HomeSnapshot &snapshot,
                                std::atomic<bool> &bridgeSilent);
};
