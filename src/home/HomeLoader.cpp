#include "home/HomeLoader.h"

#include "data/BridgeClient.h"
#include "data/CachedHalvornClient.h"
#include "data/SharedTaskItems.h"
#include "data/mail/IMAPService.h"
#include "data/sections/GTDRootLocator.h"
#include "home/HomeCalendarQuery.h"
#include "home/HomeSelection.h"
#include "platform/ReplyReader.h"

#include <QDir>
#include <QJsonArray>

#include <future>

QList<QJsonObject> HomeLoader::rows(const std::optional<QJsonArray> &data)
{
    QList<QJsonObject> result;
    if (!data)
        return result;
    const QJsonArray &array = *data;
    result.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            return {};
        result.append(value.toObject());
    }
    return result;
}

qint64 HomeLoader::gtdInboxCount(const QList<TaskItem> &tasks, const QString &gtdRoot)
{
    const QString inboxPath = QDir::cleanPath(gtdRoot + QStringLiteral("/Inbox.org"));
    qint64 count = 0;
    QString lastFile;
    bool lastIsInbox = false;
    for (const TaskItem &task : tasks) {
        // The rows of one file share one path text: compared once per file.
        if (!task.file.isSharedWith(lastFile)) {
            lastFile = task.file;
            lastIsInbox = QDir::cleanPath(task.file) == inboxPath;
        }
        if (!lastIsInbox)
            continue;
        const QString &s = task.state;
        if (s == QLatin1String("DONE") || s == QLatin1String("CANCELLED") || s == QLatin1String("PROJECT"))
            continue;
        ++count;
    }
    return count;
}

std::optional<qint64> HomeLoader::openReminders(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return std::nullopt;
    const QJsonValue data = reply->value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(QStringLiteral("reminders"));
    if (!list.isArray())
        return std::nullopt;
    qint64 open = 0;
    for (const QJsonValue &value : list.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        if (value.toObject().value(QStringLiteral("is_completed")) != QJsonValue(true))
            ++open;
    }
    return open;
}

std::optional<qint64> HomeLoader::unreadCount(const HomeInboxSource &source)
{
    if (!source.imapServer || !source.imapUsername)
        return 0;
    IMAPAccount account;
    account.server = *source.imapServer;
    account.port = source.imapPort.value_or(993);
    account.username = *source.imapUsername;
    account.useSSL = source.imapUseSSL.value_or(true);
    account.keychainServer = source.imapKeychainServer;
    const QString mailboxName = source.imapMailbox.value_or(QStringLiteral("INBOX"));
    const auto mailboxes = IMAPService::fetchMailboxes(account);
    if (!mailboxes)
        return std::nullopt;
    for (const IMAPMailbox &mailbox : *mailboxes)
        if (mailbox.name == mailboxName)
            return static_cast<qint64>(mailbox.unreadCount);
    return 0;
}

HomeSnapshot HomeLoader::load(const QList<HomeInboxSource> &sources, const CalendarFilterSettings &calendarFilter,
                              QDate today)
{
    HomeSnapshot snapshot;
    snapshot.sources = sources;
    // Every request is asked at once, not one after the other behind the
    // long task list: the project rows, the GTD root, the calendar and the
    // inbox sources' counts (a mailbox's count waits on a mail server).
    auto projectsAsked = std::async(std::launch::async, [] { return CachedHalvornClient::projectSummaries(true); });
    auto rootAsked = std::async(std::launch::async, [] { return GTDRootLocator::configured(); });
    // The bridge's requests: the events, then the calendars, and the
    // reminder lists' counts beside them. A bridge that does not answer (a
    // stopped process, a stalled calendar mount) costs the load one time
    // limit, not one per request.
    std::atomic<bool> bridgeSilent{false};
    auto eventsAsked = std::async(std::launch::async, [&calendarFilter, &bridgeSilent] {
        std::pair<std::optional<QList<CalendarEvent>>, QList<CalendarInfo>> result;
        if (bridgeSilent.load())
            return result;
        const HomeCalendarQuery::Request request = HomeCalendarQuery::eventsRequest(calendarFilter);
        const auto reply = BridgeClient::query(QStringLiteral("calendar"), request.command, request.params);
        if (!reply) {
            bridgeSilent.store(true);
            return result;
        }
        result.first = HomeCalendarQuery::eventsFromReply(reply, calendarFilter);
        if (bridgeSilent.load())
            return result;
        const auto calendars = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars"));
        if (!calendars)
            bridgeSilent.store(true);
        result.second = HomeCalendarQuery::calendarsFromReply(calendars);
        return result;
    });
    auto countsAsked = std::async(std::launch::async, [&sources, &snapshot, &bridgeSilent] {
        readInboxCounts(sources, snapshot, bridgeSilent);
    });
    // Fresh from halvornd (never an older cached copy), but shared with any
    // page asking for the same list at the same moment.
    // The task records are those the task list shares.
    const std::optional<QList<TaskItem>> loaded = SharedTaskItems::load();
    snapshot.gtdInboxFailed = !loaded;
    const QList<TaskItem> tasks = loaded.value_or(QList<TaskItem>());
    const QList<QJsonObject> projectRows = rows(projectsAsked.get());
    snapshot.gtdInboxCount = gtdInboxCount(tasks, rootAsked.get().value_or(GTDRootLocator::fallback()));

    // The three selections read the same lists and are independent: made at
    // the same time, a large tree's page waits for the longest only.
    auto stuckPicked = std::async(std::launch::async,
                                  [&tasks, &projectRows] { return HomeSelection::stuckProjects(tasks, projectRows); });
    auto activePicked = std::async(std::launch::async, [&tasks, &projectRows, today] {
        return HomeSelection::activeProjects(tasks, projectRows, today);
    });
    snapshot.todayTasks = HomeSelection::todaysTasks(tasks, today);
    snapshot.stuckProjects = stuckPicked.get();
    snapshot.activeProjects = activePicked.get();
    auto [events, calendars] = eventsAsked.get();
    snapshot.calendarFailed = !events;
    snapshot.calendarEvents = std::move(events).value_or(QList<CalendarEvent>());
    snapshot.availableCalendars = std::move(calendars);
    countsAsked.get();
    return snapshot;
}

void HomeLoader::readInboxCounts(const QList<HomeInboxSource> &sources, HomeSnapshot &snapshot,
                                 std::atomic<bool> &bridgeSilent)
{
    for (const HomeInboxSource &source : sources) {
        if (source.type != HomeInboxSource::Type::Reminders || bridgeSilent.load())
            continue;
        const QString list = source.listName.value_or(QStringLiteral("Inbox"));
        const auto reply =
            BridgeClient::query(QStringLiteral("reminders"), QStringLiteral("list"), QJsonObject{{QStringLiteral("list"), list}});
        if (!reply)
            bridgeSilent.store(true);
        if (const auto open = openReminders(reply))
            snapshot.reminderCounts.insert(list, *open);
    }
    for (const HomeInboxSource &source : sources)
        if (source.type == HomeInboxSource::Type::Email && source.imapServer && source.imapUsername)
            if (const auto unread = unreadCount(source))
                snapshot.mailboxCounts.insert(source.id, *unread);
}
