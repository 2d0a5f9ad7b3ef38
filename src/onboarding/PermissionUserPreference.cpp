/*
 * Decides from a permission's prompt record whether the user may be asked again, and turns that
 * record into JSON and back. In memory the date is a QDateTime, in the JSON a number of seconds
 * from another epoch, so writing and reading shift it by the same offset in opposite directions.
 * Reading is strict: one bad field rejects the whole record.
 */
#include "onboarding/PermissionUserPreference.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <climits>

namespace {
// The stored dates count from 00:00:00 UTC on 1 January 2001.
constexpr qint64 referenceDateOffsetSeconds = 978307200;

// Whole days from `from` to `to` on the local calendar (a day is from a clock
// time to the same clock time the next day, also across a change of summer
// time), any remainder dropped towards zero.
qint64 wholeCalendarDays(const QDateTime &from, const QDateTime &to)
{
    // From 10 March 15:00 to 17 March 14:00 the dates are 7 days apart, but 10 March 15:00 plus 7
    // days lies past the end, so the result is 6.
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    qint64 days = start.date().daysTo(end.date());
    if (days > 0 && start.addDays(days) > end)
        --days;
    else if (days < 0 && start.addDays(days) < end)
        ++days;
    return days;
}
} // namespace

PermissionUserPreference PermissionUserPreference::fresh(const QString &permissionId)
{
    PermissionUserPreference preference;
    preference.permissionId = permissionId;
    return preference;
}

bool PermissionUserPreference::shouldPrompt() const
{
    return shouldPrompt(QDateTime::currentDateTime());
}

bool PermissionUserPreference::shouldPrompt(const QDateTime &now) const
{
    if (userSkipped)
        return false;
    if (lastPromptDate) {
        // A future date gives zero or negative days, which is below 7 as well, and an invalid date
        // refuses too.
        if (!lastPromptDate->isValid() || wholeCalendarDays(*lastPromptDate, now) < 7)
            return false;
    }
    return promptCount < 3;
}

QByteArray PermissionUserPreference::toJson() const
{
    QJsonObject object{
        {QStringLiteral("permissionId"), permissionId},
        {QStringLiteral("hasBeenPrompted"), hasBeenPrompted},
        {QStringLiteral("userSkipped"), userSkipped},
        {QStringLiteral("promptCount"), promptCount},
    };
    if (lastPromptDate) {
        // Midnight UTC on 2 January 2001 is 978393600 seconds in Unix time and is written as
        // 86400.
        const double seconds = double(lastPromptDate->toMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds;
        object.insert(QStringLiteral("lastPromptDate"), seconds);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PermissionUserPreference> PermissionUserPreference::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("permissionId"));
    const QJsonValue prompted = object.value(QStringLiteral("hasBeenPrompted"));
    const QJsonValue skipped = object.value(QStringLiteral("userSkipped"));
    const QJsonValue count = object.value(QStringLiteral("promptCount"));
    const QJsonValue date = object.value(QStringLiteral("lastPromptDate"));
    if (!id.isString() || !prompted.isBool() || !skipped.isBool() || !count.isDouble())
        return std::nullopt;
    // The count is a whole number; 2.5 is no count.
    const double countValue = count.toDouble();
    if (countValue != double(qint64(countValue)) || countValue < INT_MIN || countValue > INT_MAX)
        return std::nullopt;
    // A record without a date is whole, but a null or a text in its place rejects it.
    if (!date.isUndefined() && !date.isDouble())
        return std::nullopt;
    PermissionUserPreference preference;
    preference.permissionId = id.toString();
    preference.hasBeenPrompted = prompted.toBool();
    preference.userSkipped = skipped.toBool();
    preference.promptCount = int(countValue);
    if (date.isDouble()) {
        // The way back from toJson(): 86400 becomes 978393600000 ms, read as UTC.
        const qint64 msecs = qint64((date.toDouble() + referenceDateOffsetSeconds) * 1000.0);
        preference.lastPromptDate = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    return preference;
}
