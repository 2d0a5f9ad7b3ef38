#pragma once

#include "halvornd/org/OrgTimestamp.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// Date forms at halvornd's edges, in the process time zone (`TZ`, else the
// system zone): the date texts requests carry, the one UTC form of replies,
// and local/UTC conversion.
class OrgDates
{
public:
    // A request date value.
    struct RequestDate
    {
        enum Kind { Clear, Date, Invalid };
        Kind kind = Invalid;
        OrgTimestamp timestamp; // for Date: active timestamp to store (repeater as given for org input)
    };

    // "" and "-" clear; "yyyy-MM-dd"; "yyyy-MM-dd HH:mm"; ISO date-time with
    // `Z` or an offset (→ the local calendar day, no time); "yyyy-MM-ddTHH:mm[:ss]"
    // without zone (local, with time); an org timestamp (as given, day name
    // normalised). Anything else (also impossible dates) is Invalid.
    static RequestDate parseRequestDate(const QString &text);

    // `yyyy-MM-ddTHH:mm:ssZ` of the instant: a date without time is local midnight.
    static QString replyForm(QDate date, std::optional<QTime> time = std::nullopt);
    static QString replyForm(const OrgTimestamp &timestamp);
    static QString replyForm(qint64 secondsSinceEpoch);

    // Local wall clock ↔ seconds since 1970 under the current TZ. A local time
    // that does not exist (DST gap) is moved forward like mktime does.
    static qint64 localToEpoch(QDate date, QTime time = QTime(0, 0));
    static QDateTime epochToLocal(qint64 secondsSinceEpoch); // a QDateTime whose date/time are the local wall clock
    static QDate localDate(qint64 secondsSinceEpoch);
    static qint64 now();

    // An inactive timestamp of the local time now (`[2026-03-05 Thu 10:00]`).
    static QByteArray inactiveNow();
    static QByteArray inactiveStamp(qint64 secondsSinceEpoch);
};
