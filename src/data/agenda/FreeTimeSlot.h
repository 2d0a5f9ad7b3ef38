#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// A free gap in the working day. Every slot gets a fresh identity.
struct FreeTimeSlot {
    QUuid id;
    QDateTime startTime;
    QDateTime endTime;
    qint64 durationMinutes = 0;

    static FreeTimeSlot make(const QDateTime &start, const QDateTime &end);
    // "45 min", "2h", "1h 30m".
    QString durationFormatted() const;
    // "09:00 - 10:30" in local time.
    QString timeRange() const;
};
