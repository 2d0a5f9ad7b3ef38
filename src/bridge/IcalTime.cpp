/*
 * Converts libical times to Qt's and back. On the way in, the kinds are told apart in a fixed
 * order: null or invalid, date only, UTC, zoned, and what remains is floating.
 */
#include "bridge/IcalTime.h"

#include <QTimeZone>

QDateTime IcalTime::toDateTime(const icaltimetype &time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return {};
    const QDate date(time.year, time.month, time.day);
    if (time.is_date)
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    // QTime accepts seconds only up to 59, so a leap second such as 23:59:60 is read as 23:59:59
    // instead of giving an invalid time.
    const QTime clock(time.hour, time.minute, qBound(0, time.second, 59));
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, Qt::UTC);
    // The result names the same instant but is expressed in UTC; the zone itself is not carried
    // over.
    if (time.zone) {
        const time_t seconds = icaltime_as_timet_with_zone(time, time.zone);
        return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    }
    return QDateTime(date, clock, Qt::LocalTime);
}

icaltimetype IcalTime::utc(const QDateTime &dateTime)
{
    return icaltime_from_timet_with_zone(time_t(dateTime.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

icaltimetype IcalTime::floatingLocal(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    icaltimetype time = icaltime_null_time();
    time.year = local.date().year();
    time.month = local.date().month();
    time.day = local.date().day();
    time.hour = local.time().hour();
    time.minute = local.time().minute();
    time.second = 0;
    time.is_date = 0;
    time.zone = nullptr;
    return time;
}

icaltimetype IcalTime::date(const QDate &day)
{
    icaltimetype time = icaltime_null_date();
    time.year = day.year();
    time.month = day.month();
    time.day = day.day();
    time.is_date = 1;
    return time;
}
