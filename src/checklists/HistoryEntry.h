#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One finished run of a checklist, as the history list gives it.
struct HistoryEntry {
    QString id;
    QString sessionId;
    QDateTime startedAt;
    QDateTime completedAt;
    qint64 durationMinutes = 0;
    double completionRate = 0.0;
    bool archived = false;

    static HistoryEntry fromJson(const QJsonObject &object);
    // The run's length: "45m", "2h 5m", "3h".
    QString formattedDuration() const;
    static QString formatDuration(qint64 minutes);
    // The whole percentage of items done (0.999 gives 99); none when the rate
    // is not a number that fits.
    std::optional<qint64> completionPercent() const;
};
