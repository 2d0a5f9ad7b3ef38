#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Date members of reply objects, read the ways the records need them.
class ReplyDates
{
public:
    // ISO 8601 by SafeDateParser, and when that finds nothing, as an org
    // timestamp.
    static std::optional<QDateTime> lenient(const QJsonObject &object, const QString &key);
    static std::optional<QDateTime> lenient(const std::optional<QString> &text);
    // SafeDateParser only.
    static std::optional<QDateTime> iso(const QJsonObject &object, const QString &key);
    static std::optional<QDateTime> iso(const std::optional<QString> &text);
    // Only the internet date-time form with a zone and without a fraction
    // ("2025-03-14T09:30:00Z", "2025-03-14T09:30:00+01:00"); anything else,
    // a plain date included, is no date.
    static std::optional<QDateTime> internet(const QJsonObject &object, const QString &key);
    static std::optional<QDateTime> internet(const std::optional<QString> &text);
    static std::optional<QDateTime> parseInternetDateTime(const QString &text);
    // The same rule on UTF-8 bytes, without a regular expression (the task
    // list reads three dates per row).
    static std::optional<QDateTime> parseInternetDateTime(QByteArrayView text);
};
