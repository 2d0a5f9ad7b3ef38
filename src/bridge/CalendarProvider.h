#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/EventExpander.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class IcsFolderStore;
class ParamReader;

// Module "calendar": the user's calendars are folders of .ics files under
// the calendars root of bridge.json. Queries answer occurrences, with
// recurring events expanded inside the range.
class CalendarProvider
{
public:
    BridgeResponse handle(const QString &cmd, const std::optional<QJsonObject> &params) const;

    static QJsonObject eventToDict(const EventOccurrence &occurrence, const QStringList &userEmails);

    // The records of one events request, kept for the next same request. The
    // files are held, so a file that changed (a new snapshot) never matches.
    struct EventsReply
    {
        QDateTime rangeStart;
        QDateTime rangeEnd;
        QStringList collections;
        QStringList userEmails;
        std::vector<std::shared_ptr<const IcsFileSnapshot>> files;
        QJsonArray events;
        QJsonArray skippedEvents;
        bool sameQuestion(const EventsReply &other) const;
    };

private:
    static bool recentReply(const EventsReply &question, QJsonArray *events, QJsonArray *skippedEvents);
    static void keepReply(EventsReply reply);
    BridgeResponse getCalendars(const IcsFolderStore &store) const;
    BridgeResponse getEvents(const IcsFolderStore &store, qint64 daysAhead, qint64 daysBack,
                             const std::optional<QString> &calendarName, const QStringList &userEmails) const;
    BridgeResponse getEvent(const IcsFolderStore &store, const QString &id, const QStringList &userEmails) const;
    BridgeResponse createEvent(const IcsFolderStore &store, const ParamReader &params,
                               const QStringList &userEmails) const;
    BridgeResponse deleteEvent(const IcsFolderStore &store, const QString &id) const;
};
