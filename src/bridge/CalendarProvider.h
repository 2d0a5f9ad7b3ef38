#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/EventExpander.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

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

private:
    BridgeResponse getCalendars(const IcsFolderStore &store) const;
    BridgeResponse getEvents(const IcsFolderStore &store, qint64 daysAhead, qint64 daysBack,
                             const std::optional<QString> &calendarName, const QStringList &userEmails) const;
    BridgeResponse getEvent(const IcsFolderStore &store, const QString &id, const QStringList &userEmails) const;
    BridgeResponse createEvent(const IcsFolderStore &store, const ParamReader &params,
                               const QStringList &userEmails) const;
    BridgeResponse deleteEvent(const IcsFolderStore &store, const QString &id) const;
};
