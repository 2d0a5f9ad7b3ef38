#include "halvornd/store/DateText.h"

#include "halvornd/org/OrgDates.h"
#include "halvornd/store/LocalZone.h"

#include <QHash>

#include <algorithm>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>

namespace {

// Values that follow from the time zone, remembered for one generation of
// LocalZone. The C library takes a process-wide lock and, with no TZ set,
// looks at the zone file again on each mktime(), so the scan's threads
// queued there: each value is worked out once, shared by the threads, and
// each thread keeps its own copy of those it used.
struct ThreadMemo
{
    QHash<qint64, qint64> values;
    quint64 generation = 0;
};
struct SharedMemo
{
    std::mutex mutex;
    QHash<qint64, qint64> values;
    quint64 generation = 0;
};

constexpr qint64 offsetChanges = std::numeric_limits<qint64>::min();
constexpr qint64 memoLimit = 100000;

// The thread's memo, emptied when the zone changed or it grew too large.
ThreadMemo &current(ThreadMemo &mine, quint64 generation)
{
    if (mine.generation != generation || mine.values.size() > memoLimit) {
        mine.values.clear();
        mine.generation = generation;
    }
    return mine;
}

template<typename Compute>
qint64 remembered(ThreadMemo &mine, SharedMemo &shared, qint64 key, Compute compute)
{
    const quint64 generation = LocalZone::system().generation();
    current(mine, generation);
    if (const auto it = mine.values.constFind(key); it != mine.values.constEnd())
        return *it;
    std::optional<qint64> known;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.generation != generation || shared.values.size() > memoLimit) {
            shared.values.clear();
            shared.generation = generation;
        }
        if (const auto it = shared.values.constFind(key); it != shared.values.constEnd())
            known = *it;
    }
    if (!known) {
        known = compute();
        std::lock_guard lock(shared.mutex);
        if (shared.generation == generation)
            shared.values.insert(key, *known);
    }
    mine.values.insert(key, *known);
    return *known;
}

// The offset from UTC of the local wall clock at an instant, in the zone
// the C library read at its last tzset() (LocalZone calls it on a change);
// nullopt when the instant is out of its range.
std::optional<qint64> offsetAt(qint64 secondsSinceEpoch)
{
    const time_t t = time_t(secondsSinceEpoch);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    const qint64 days = QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).toJulianDay() - 2440588;
    return days * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec - secondsSinceEpoch;
}

// The instant of a day's first minute, local wall clock `dayStart` (seconds
// since 1970 read as UTC), when the zone has one offset from a day before
// that day to a day after it (looked at every six hours): every wall clock
// time of the day then occurs once, at that offset, which is what mktime()
// answers for it. offsetChanges otherwise (a change of offset near the day,
// where mktime() itself decides).
qint64 plainDayStart(qint64 dayStart)
{
    const std::optional<qint64> near = offsetAt(dayStart);
    if (!near)
        return offsetChanges;
    const std::optional<qint64> offset = offsetAt(dayStart - *near);
    if (!offset)
        return offsetChanges;
    const qint64 first = dayStart - *offset;
    for (qint64 at = first - 86400; at <= first + 2 * 86400; at += 6 * 3600)
        if (offsetAt(std::min(at, first + 2 * 86400 - 1)) != offset)
            return offsetChanges;
    return first;
}

} // namespace

qint64 DateText::localToEpoch(const QDate &date, const QTime &time)
{
    // A day with one offset all day (and the day before and after): every
    // wall clock time of it is that far from UTC. A few conversions per day,
    // not one per minute that occurs.
    thread_local ThreadMemo days;
    static SharedMemo sharedDays;
    const qint64 start = remembered(days, sharedDays, date.toJulianDay(),
                                    [&date] { return plainDayStart((date.toJulianDay() - 2440588) * 86400); });
    if (start != offsetChanges && time.isValid())
        return start + time.hour() * 3600 + time.minute() * 60 + time.second();

    // A day near a change of offset: each minute on its own, as the C library reads it.
    thread_local ThreadMemo minutes;
    ThreadMemo &memo = current(minutes, LocalZone::system().generation());
    const qint64 key = date.toJulianDay() * 1440 + time.hour() * 60 + time.minute();
    auto it = memo.values.constFind(key);
    if (it != memo.values.constEnd())
        return *it + time.second();
    const qint64 epoch = OrgDates::localToEpoch(date, QTime(time.hour(), time.minute()));
    memo.values.insert(key, epoch);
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
        const std::optional<qint64> first = offsetAt(day * 86400);
        return first && first == offsetAt(day * 86400 + 86399) ? *first : offsetChanges;
    });
    if (dayOffset != offsetChanges)
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch + dayOffset, Qt::UTC);

    // A day with a change: the zone's offset is the same through each
    // minute (not each hour: some zones change on the half hour).
    thread_local ThreadMemo minutes;
    ThreadMemo &offsets = current(minutes, LocalZone::system().generation());
    const qint64 minute = secondsSinceEpoch >= 0 ? secondsSinceEpoch / 60 : (secondsSinceEpoch - 59) / 60;
    auto it = offsets.values.constFind(minute);
    qint64 offset;
    if (it != offsets.values.constEnd()) {
        offset = *it;
    } else {
        offset = offsetAt(minute * 60).value_or(0);
        offsets.values.insert(minute, offset);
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
