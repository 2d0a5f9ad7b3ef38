#pragma once

#include "halvornd/org/OrgTimestamp.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

// Date texts of replies (UTC instants, through OrgDates) and of the index
// (local wall-clock text: "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss").
class DateText
{
public:
    static QString replyInstant(const QDateTime &time);
    // replyInstant() appended as UTF-8, and a date as yyyy-MM-dd, without
    // going through QDateTime's formatter (the same text).
    static void appendReplyInstant(QByteArray &out, const QDateTime &time);
    static void appendIsoDate(QByteArray &out, const QDate &date);
    // The same as JSON: the text in quotes, or null when invalid; a stamp as
    // its date alone when `dateOnly`.
    static void appendJsonInstantOrNull(QByteArray &out, const QDateTime &time);
    static void appendJsonStampOrNull(QByteArray &out, const OrgTimestamp &stamp, bool dateOnly);
    static QJsonValue replyOrNull(const OrgTimestamp &stamp);
    static QJsonValue replyOrNull(const QDateTime &time);

    static QString indexText(const OrgTimestamp &stamp);
    static QString indexText(const QDateTime &time);

    // The local date-time of a timestamp (midnight when it has no time).
    static QDateTime localDateTime(const OrgTimestamp &stamp);
    // A timestamp text from a file, e.g. a CREATED property; invalid when none.
    static QDateTime parseLocal(const QString &text);

    // Local wall clock -> seconds since 1970, and the reverse, the same as
    // the C library's; memoised per day and forgotten when the zone changes
    // (LocalZone).
    static qint64 localToEpoch(const QDate &date, const QTime &time);
    static QDateTime wallClockOf(qint64 secondsSinceEpoch); // date/time fields are the local wall clock
};
