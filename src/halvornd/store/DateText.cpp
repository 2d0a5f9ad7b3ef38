#include "halvornd/store/DateText.h"

#include "halvornd/org/OrgDates.h"

#include <QHash>

qint64 DateText::localToEpoch(const QDate &date, const QTime &time)
{
    thread_local QHash<qint64, qint64> memo;
    const qint64 key = date.toJulianDay() * 1440 + time.hour() * 60 + time.minute();
    auto it = memo.constFind(key);
    if (it != memo.constEnd())
        return *it + time.second();
    if (memo.size() > 100000)
        memo.clear();
    const qint64 epoch = OrgDates::localToEpoch(date, QTime(time.hour(), time.minute()));
    memo.insert(key, epoch);
    return epoch + time.second();
}

QDateTime DateText::wallClockOf(qint64 secondsSinceEpoch)
{
    // The zone's offset is the same through each hour.
    thread_local QHash<qint64, qint64> offsets;
    const qint64 hour = secondsSinceEpoch / 3600;
    auto it = offsets.constFind(hour);
    qint64 offset;
    if (it != offsets.constEnd()) {
        offset = *it;
    } else {
        if (offsets.size() > 100000)
            offsets.clear();
        const QDateTime wall = OrgDates::epochToLocal(hour * 3600);
        offset = QDateTime(wall.date(), wall.time(), Qt::UTC).toSecsSinceEpoch() - hour * 3600;
        offsets.insert(hour, offset);
    }
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch + offset, Qt::UTC);
}

QDateTime DateText::localDateTime(const OrgTimestamp &stamp)
{
    if (!stamp.isValid())
        return {};
    return QDateTime::fromSecsSinceEpoch(localToEpoch(stamp.date(), stamp.time().value_or(QTime(0, 0))), Qt::UTC);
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

QString DateText::replyInstant(const QDateTime &time)
{
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QLatin1Char('Z');
}

QJsonValue DateText::replyOrNull(const OrgTimestamp &stamp)
{
    return stamp.isValid() ? QJsonValue(replyInstant(localDateTime(stamp))) : QJsonValue(QJsonValue::Null);
}

QJsonValue DateText::replyOrNull(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(replyInstant(time)) : QJsonValue(QJsonValue::Null);
}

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
    return wallClockOf(time.toSecsSinceEpoch()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
