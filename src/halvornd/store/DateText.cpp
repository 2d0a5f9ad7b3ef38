#include "halvornd/store/DateText.h"

#include "halvornd/org/OrgDates.h"

#include <QHash>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

namespace {

// Values that follow from the time zone, remembered for the zone the TZ
// variable names (none: the system's). The C library takes a process-wide
// lock and looks at the zone file again on each conversion, so the scan's
// threads queued there: each value is worked out once, shared by the
// threads, and each thread keeps its own copy of those it used.
struct ThreadMemo
{
    QHash<qint64, qint64> values;
    QByteArray zone;
};
struct SharedMemo
{
    std::mutex mutex;
    QHash<qint64, qint64> values;
    QByteArray zone;
};

constexpr qint64 offsetChanges = std::numeric_limits<qint64>::min();
constexpr qint64 memoLimit = 100000;

template<typename Compute>
qint64 remembered(ThreadMemo &mine, SharedMemo &shared, qint64 key, Compute compute)
{
    const char *tz = ::getenv("TZ");
    const QByteArrayView zone = tz ? QByteArrayView(tz) : QByteArrayView("-");
    if (mine.zone != zone || mine.values.size() > memoLimit) {
        mine.values.clear();
        mine.zone = zone.toByteArray();
    }
    if (const auto it = mine.values.constFind(key); it != mine.values.constEnd())
        return *it;
    std::optional<qint64> known;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.zone != zone || shared.values.size() > memoLimit) {
            shared.values.clear();
            shared.zone = zone.toByteArray();
        }
        if (const auto it = shared.values.constFind(key); it != shared.values.constEnd())
            known = *it;
    }
    if (!known) {
        known = compute();
        std::lock_guard lock(shared.mutex);
        if (shared.zone == zone)
            shared.values.insert(key, *known);
    }
    mine.values.insert(key, *known);
    return *known;
}

// The offset from UTC of the local wall clock at an instant.
qint64 offsetAt(qint64 secondsSinceEpoch)
{
    const QDateTime wall = OrgDates::epochToLocal(secondsSinceEpoch);
    return QDateTime(wall.date(), wall.time(), Qt::UTC).toSecsSinceEpoch() - secondsSinceEpoch;
}

} // namespace

qint64 DateText::localToEpoch(const QDate &date, const QTime &time)
{
    // A day whose first and last minute are a whole day's span apart in
    // UTC has one offset all day: every wall clock time of it is that far
    // from UTC. Two conversions per day, not one per minute that occurs.
    thread_local ThreadMemo days;
    static SharedMemo sharedDays;
    constexpr qint64 lastMinute = 23 * 3600 + 59 * 60;
    const qint64 start = remembered(days, sharedDays, date.toJulianDay(), [&date] {
        const qint64 first = OrgDates::localToEpoch(date, QTime(0, 0));
        const qint64 last = OrgDates::localToEpoch(date, QTime(23, 59));
        return last - first == lastMinute ? first : offsetChanges;
    });
    if (start != offsetChanges && time.isValid())
        return start + time.hour() * 3600 + time.minute() * 60 + time.second();

    // A day with a change of offset: each minute on its own, as the C library reads it.
    thread_local QHash<qint64, qint64> memo;
    const qint64 key = date.toJulianDay() * 1440 + time.hour() * 60 + time.minute();
    auto it = memo.constFind(key);
    if (it != memo.constEnd())
        return *it + time.second();
    if (memo.size() > memoLimit)
        memo.clear();
    const qint64 epoch = OrgDates::localToEpoch(date, QTime(time.hour(), time.minute()));
    memo.insert(key, epoch);
    return epoch + time.second();
}

QDateTime DateText::wallClockOf(qint64 secondsSinceEpoch)
{
    // A UTC day with the same offset at its first and its last second has
    // that offset all day.
    thread_local ThreadMemo days;
    static SharedMemo sharedDays;
    const qint64 day = secondsSinceEpoch >= 0 ? secondsSinceEpoch / 86400 : (secondsSinceEpoch - 86399) / 86400;
    const qint64 dayOffset = remembered(days, sharedDays, day, [day] {
        const qint64 first = offsetAt(day * 86400);
        return first == offsetAt(day * 86400 + 86399) ? first : offsetChanges;
    });
    if (dayOffset != offsetChanges)
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch + dayOffset, Qt::UTC);

    // A day with a change: the zone's offset is the same through each
    // minute (not each hour: some zones change on the half hour).
    thread_local QHash<qint64, qint64> offsets;
    const qint64 minute = secondsSinceEpoch >= 0 ? secondsSinceEpoch / 60 : (secondsSinceEpoch - 59) / 60;
    auto it = offsets.constFind(minute);
    qint64 offset;
    if (it != offsets.constEnd()) {
        offset = *it;
    } else {
        if (offsets.size() > memoLimit)
            offsets.clear();
        offset = offsetAt(minute * 60);
        offsets.insert(minute, offset);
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
