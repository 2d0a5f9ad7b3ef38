#pragma once

#include "bridge/IcsZone.h"
#include "bridge/RecurrenceWalker.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

struct IcsProperty;
class IcsZoneResolver;

// A DATE or DATE-TIME value as written (wall-clock date and time and its
// zone), with the instant it names. A DATE is the user's local day.
struct IcsDateTime
{
    bool valid = false;
    bool isDate = false;
    QDate date;
    QTime time;
    std::shared_ptr<const IcsZone> zone; // none for a DATE

    QDateTime instant() const;
    // The same zone and kind at another wall-clock time.
    IcsDateTime at(const QDate &date, const QTime &time) const;
    // The clock of the value's zone, for a rule with COUNT walked on the
    // wall clock from this value: where the zone skips times, so that an
    // instance moved onto another is counted once. None for a DATE, UTC or
    // a zone whose times name no instant.
    std::optional<RecurrenceWalker::Clock> clock() const;

    // The property's value (the first of a list), its TZID resolved.
    static IcsDateTime read(const IcsProperty &property, IcsZoneResolver &zones);
    // Every value of a comma-separated list (EXDATE, RDATE). A PERIOD gives
    // its start, and its end (an instant, or the start plus a duration) in
    // `periodEnds`, one entry per value (invalid for a plain value).
    static QList<IcsDateTime> readList(const IcsProperty &property, IcsZoneResolver &zones,
                                       QList<QDateTime> *periodEnds = nullptr);
    // "yyyyMMdd" or "yyyyMMddTHHmmss[Z]".
    static bool parseValue(const QByteArray &text, bool *isDate, QDate *date, QTime *time, bool *utc);
};
