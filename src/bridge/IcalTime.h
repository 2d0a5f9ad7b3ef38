#pragma once

#include <QDate>
#include <QDateTime>
#include <libical/ical.h>

// Conversions between libical's times and QDateTime. A DATE value is local
// midnight of that day; a floating time (no zone, or a zone nobody defines)
// is local time; a zoned time is converted through its zone.
class IcalTime
{
public:
    static QDateTime toDateTime(const icaltimetype &time);

    // A UTC DATE-TIME value of the instant.
    static icaltimetype utc(const QDateTime &dateTime);
    // A floating DATE-TIME value of the local wall time (minutes kept, seconds dropped).
    static icaltimetype floatingLocal(const QDateTime &dateTime);
    // A DATE value.
    static icaltimetype date(const QDate &date);
};
