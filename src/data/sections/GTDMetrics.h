#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// The counts behind the section headers, in the form of halvornd's metrics
// file: one JSON object with these eleven integer members.
struct GTDMetrics
{
    qint64 total = 0;
    qint64 next = 0;
    qint64 todo = 0;
    qint64 waiting = 0;
    qint64 someday = 0;
    qint64 projects = 0;
    qint64 overdue = 0;
    qint64 recurring = 0;
    qint64 inbox = 0;
    qint64 reminders = 0;
    qint64 updatedAt = 0;   // seconds since 1970 ("updated_at")

    // All eleven keys are required, each holding a whole number; otherwise
    // nothing, with the reason in `error` when given. Other keys are ignored.
    static std::optional<GTDMetrics> fromJson(const QJsonObject &object, QString *error = nullptr);
    // Decodes a whole document (the metrics file's bytes).
    static std::optional<GTDMetrics> fromJsonBytes(const QByteArray &bytes, QString *error = nullptr);
    QJsonObject toJson() const;

    bool operator==(const GTDMetrics &other) const = default;
};
