/*
 * Converts the counts to and from JSON, with one table of keys and member pointers driving both
 * directions. fromJsonBytes() parses the text and hands the object to fromJson(), which stops at
 * the first key that fails; toJson() walks the same table, so it writes exactly the keys
 * fromJson() demands.
 */
#include "data/sections/GTDMetrics.h"

#include "platform/ReplyReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <array>
#include <utility>

namespace {

using Member = qint64 GTDMetrics::*;

// A count added to the struct must be entered here too, with the array size raised, or it is
// neither read nor written.
const std::array<std::pair<const char *, Member>, 11> &members()
{
    static const std::array<std::pair<const char *, Member>, 11> list{{
        {"total", &GTDMetrics::total},
        {"next", &GTDMetrics::next},
        {"todo", &GTDMetrics::todo},
        {"waiting", &GTDMetrics::waiting},
        {"someday", &GTDMetrics::someday},
        {"projects", &GTDMetrics::projects},
        {"overdue", &GTDMetrics::overdue},
        {"recurring", &GTDMetrics::recurring},
        {"inbox", &GTDMetrics::inbox},
        {"reminders", &GTDMetrics::reminders},
        {"updated_at", &GTDMetrics::updatedAt},
    }};
    return list;
}

} // namespace

std::optional<GTDMetrics> GTDMetrics::fromJson(const QJsonObject &object, QString *error)
{
    GTDMetrics metrics;
    // With {"total": 5} alone, total passes, then "next" is reported as keyNotFound and the
    // half-filled struct is dropped.
    for (const auto &[key, member] : members()) {
        const QString name = QString::fromLatin1(key);
        if (!object.contains(name)) {
            if (error)
                *error = QStringLiteral("keyNotFound: \"%1\"").arg(name);
            return std::nullopt;
        }
        const std::optional<qint64> value = ReplyReader::wholeNumber(object.value(name));
        if (!value) {
            if (error)
                *error = QStringLiteral("typeMismatch: \"%1\" is not an integer").arg(name);
            return std::nullopt;
        }
        metrics.*member = *value;
    }
    return metrics;
}

std::optional<GTDMetrics> GTDMetrics::fromJsonBytes(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("dataCorrupted: ") + parseError.errorString();
        return std::nullopt;
    }
    // Valid JSON may still be an array such as [1, 2], which has no keys to look up.
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("typeMismatch: expected an object");
        return std::nullopt;
    }
    return fromJson(document.object(), error);
}

QJsonObject GTDMetrics::toJson() const
{
    QJsonObject object;
    for (const auto &[key, member] : members())
        object.insert(QString::fromLatin1(key), this->*member);
    return object;
}
