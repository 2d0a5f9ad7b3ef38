/*
 * Makes free time slots with a precomputed length and formats them for display.
 */
#include "data/agenda/FreeTimeSlot.h"

FreeTimeSlot FreeTimeSlot::make(const QDateTime &start, const QDateTime &end)
{
    // The values follow the declared field order. Seconds are cut to whole minutes, so a gap of
    // 5430 s is stored as 90.
    return FreeTimeSlot{QUuid::createUuid(), start, end, start.secsTo(end) / 60};
}

QString FreeTimeSlot::durationFormatted() const
{
    const qint64 m = durationMinutes;
    if (m < 60)
        return QStringLiteral("%1 min").arg(m);
    if (m % 60 == 0)
        return QStringLiteral("%1h").arg(m / 60);
    return QStringLiteral("%1h %2m").arg(m / 60).arg(m % 60);
}

QString FreeTimeSlot::timeRange() const
{
    const QString pattern = QStringLiteral("HH:mm");
    return startTime.toLocalTime().toString(pattern) + QStringLiteral(" - ") + endTime.toLocalTime().toString(pattern);
}
