/*
 * Converts between org timestamps, instants and the text forms used in replies and in the index.
 * Invalid input yields an empty value or JSON null in the converters that check for it.
 */
#include "halvornd/DateText.h"

#include "halvornd/org/OrgDates.h"

QDateTime DateText::localDateTime(const OrgTimestamp &stamp)
{
    if (!stamp.isValid())
        return {};
    // A stamp without a time counts as local midnight.
    return QDateTime::fromSecsSinceEpoch(OrgDates::localToEpoch(stamp.date(), stamp.time().value_or(QTime(0, 0))));
}

QDateTime DateText::parseLocal(const QString &text)
{
    if (text.isEmpty())
        return {};
    const auto stamp = OrgTimestamp::parse(text.toUtf8());
    if (!stamp)
        return {};
    return localDateTime(*stamp);
}

// Does not check the time itself; replyOrNull() tests validity before calling it.
QString DateText::replyInstant(const QDateTime &time)
{
    return OrgDates::replyForm(time.toSecsSinceEpoch());
}

QJsonValue DateText::replyOrNull(const OrgTimestamp &stamp)
{
    return stamp.isValid() ? QJsonValue(OrgDates::replyForm(stamp)) : QJsonValue(QJsonValue::Null);
}

QJsonValue DateText::replyOrNull(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(replyInstant(time)) : QJsonValue(QJsonValue::Null);
}

// A date alone gives "2024-03-05", with a time "2024-03-05 14:30:00"; as text both sort by time,
// the bare date first within its day.
QString DateText::indexText(const OrgTimestamp &stamp)
{
    if (!stamp.isValid())
        return {};
    if (!stamp.time())
        return stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
    return stamp.date().toString(QStringLiteral("yyyy-MM-dd ")) + stamp.time()->toString(QStringLiteral("HH:mm:ss"));
}

QString DateText::indexText(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return OrgDates::epochToLocal(time.toSecsSinceEpoch()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
