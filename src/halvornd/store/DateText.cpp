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

namespace {

void appendDigits(char *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

void DateText::appendJsonInstantOrNull(QByteArray &out, const QDateTime &time)
{
    if (!time.isValid()) {
        out += QByteArrayView("null");
        return;
    }
    out += '"';
    appendReplyInstant(out, time);
    out += '"';
}

void DateText::appendJsonStampOrNull(QByteArray &out, const OrgTimestamp &stamp, bool dateOnly)
{
    if (!stamp.isValid()) {
        out += QByteArrayView("null");
        return;
    }
    out += '"';
    if (dateOnly)
        appendIsoDate(out, stamp.date());
    else
        appendReplyInstant(out, localDateTime(stamp));
    out += '"';
}

void DateText::appendIsoDate(QByteArray &out, const QDate &date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        out += date.toString(Qt::ISODate).toUtf8();
        return;
    }
    char text[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
    appendDigits(text, date.year(), 4);
    appendDigits(text + 5, date.month(), 2);
    appendDigits(text + 8, date.day(), 2);
    out.append(text, 10);
}

void DateText::appendReplyInstant(QByteArray &out, const QDateTime &time)
{
    const qint64 secs = time.toSecsSinceEpoch();
    const qint64 days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    const int rest = int(secs - days * 86400);
    const QDate date = QDate::fromJulianDay(2440588 + days);
    if (!time.isValid() || !date.isValid() || date.year() < 1 || date.year() > 9999) {
        out += replyInstant(time).toUtf8();
        return;
    }
    appendIsoDate(out, date);
    char text[10] = {'T', 0, 0, ':', 0, 0, ':', 0, 0, 'Z'};
    appendDigits(text + 1, rest / 3600, 2);
    appendDigits(text + 4, rest / 60 % 60, 2);
    appendDigits(text + 7, rest % 60, 2);
    out.append(text, 10);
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
