/*
 * Turns the text of date properties into wall-clock values with a zone, and those into instants.
 * parseValue() looks at the characters alone, readList() splits lists and attaches zones, and
 * instant() does the conversion when asked. For a date-time, instant() uses zone without testing
 * it, so code that fills in a value by hand must set the zone before marking it valid.
 */
#include "bridge/IcsDateTime.h"

#include "bridge/IcsProperty.h"
#include "bridge/IcsZoneResolver.h"
#include "bridge/LocalDay.h"

#include <libical/ical.h>
#include <algorithm>

namespace {
// The caller makes sure the range lies within the text. The flag is only ever cleared, so one flag
// can serve several calls and be tested once after them.
int digits(const QByteArray &text, qsizetype from, qsizetype count, bool *ok)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            *ok = false;
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}
}

// The outputs may be partly written when this returns false, so they mean something only after
// true.
bool IcsDateTime::parseValue(const QByteArray &raw, bool *isDate, QDate *date, QTime *time, bool *utc)
{
    const QByteArray text = raw.trimmed();
    if (text.size() < 8)
        return false;
    bool ok = true;
    *date = QDate(digits(text, 0, 4, &ok), digits(text, 4, 2, &ok), digits(text, 6, 2, &ok));
    if (!ok || !date->isValid())
        return false;
    if (text.size() == 8) {
        *isDate = true;
        *utc = false;
        *time = QTime(0, 0);
        return true;
    }
    if (text.size() < 15 || text[8] != 'T')
        return false;
    // A second of 60 is stored as 59 because QTime would reject it: "20250131T235960Z" gives
    // 23:59:59 UTC.
    const int second = digits(text, 13, 2, &ok);
    *time = QTime(digits(text, 9, 2, &ok), digits(text, 11, 2, &ok), second == 60 ? 59 : second);
    if (!ok || !time->isValid())
        return false;
    *isDate = false;
    *utc = text.size() == 16 && (text[15] == 'Z' || text[15] == 'z');
    // Fifteen characters carry no suffix and a sixteenth must be Z, so "20250131T090000X" and
    // anything longer fail.
    return text.size() == 15 || *utc;
}

QDateTime IcsDateTime::instant() const
{
    if (!valid)
        return {};
    if (isDate)
        return LocalDay::start(date);
    return zone->toInstant(date, time);
}

IcsDateTime IcsDateTime::at(const QDate &newDate, const QTime &newTime) const
{
    IcsDateTime copy = *this;
    copy.date = newDate;
    // A DATE stays at midnight whatever time is passed in.
    copy.time = isDate ? QTime(0, 0) : newTime;
    return copy;
}

std::optional<RecurrenceWalker::Clock> IcsDateTime::clock() const
{
    if (!valid || isDate || !zone || zone->isUtc() || zone->isUnreadable())
        return std::nullopt;
    RecurrenceWalker::Clock clock;
    // The closures hold copies of the value and its zone, so the clock stays usable after this
    // object is gone.
    const IcsDateTime start = *this;
    clock.movedBy = [start](qint64 wall) -> qint64 {
        const QDateTime instant = start.at(RecurrenceWalker::dateOf(wall), RecurrenceWalker::timeOf(wall)).instant();
        if (!instant.isValid())
            return 0;
        const qint64 seconds = instant.toSecsSinceEpoch();
        // Gives how many seconds the zone pushes a wall time forward. If 02:30 (9000 s into the
        // day) falls in a skipped hour and becomes 01:30 UTC at offset 7200, the result is 5400 +
        // 7200 - 9000 = 3600. A shift backwards counts as 0.
        return std::max<qint64>(0, seconds + start.zone->offsetAt(seconds) - wall);
    };
    const std::shared_ptr<const IcsZone> own = zone;
    clock.skipsBetween = [own](qint64 from, qint64 to) { return own->skipsBetween(from, to); };
    return clock;
}

QList<IcsDateTime> IcsDateTime::readList(const IcsProperty &property, IcsZoneResolver &zones,
                                         QList<QDateTime> *periodEnds)
{
    QList<IcsDateTime> result;
    const QByteArray tzid = property.param("TZID");
    std::shared_ptr<const IcsZone> zone;
    // A trailing Z wins over TZID. The named zone is looked up at the first value that needs it
    // and then reused for the rest of the list.
    auto zoned = [&](IcsDateTime &value, bool utc) {
        if (value.isDate)
            return;
        if (utc)
            value.zone = IcsZone::utc();
        else if (tzid.isEmpty())
            value.zone = IcsZone::floating();
        else
            value.zone = zone ? zone : (zone = zones.zone(tzid));
    };
    for (const QByteArray &part : property.value.split(',')) {
        const QList<QByteArray> halves = part.split('/');
        IcsDateTime value;
        bool utc = false;
        // An unreadable value adds nothing to either list, so values and periodEnds stay in step.
        if (!parseValue(halves.first(), &value.isDate, &value.date, &value.time, &utc))
            continue;
        zoned(value, utc);
        value.valid = true;
        result.append(value);
        if (!periodEnds)
            continue;
        // A PERIOD: start/end or start/duration.
        QDateTime end;
        if (halves.size() == 2 && !value.isDate) {
            IcsDateTime endValue;
            bool endUtc = false;
            // A duration such as "PT1H" is no date, so it fails here and is read as a duration in
            // the other branch.
            if (parseValue(halves.at(1), &endValue.isDate, &endValue.date, &endValue.time, &endUtc)
                && !endValue.isDate) {
                zoned(endValue, endUtc);
                endValue.valid = true;
                end = endValue.instant();
            } else {
                // Days and weeks are calendar days, as long as the clock
                // makes them; hours, minutes and seconds are exact.
                const icaldurationtype duration = icaldurationtype_from_string(halves.at(1).trimmed().constData());
                if (!icaldurationtype_is_bad_duration(duration)) {
                    const int sign = duration.is_neg ? -1 : 1;
                    // For "P1DT2H" days is 1 and seconds is 7200: the wall clock moves to the same
                    // time next day, then two exact hours are added. A bad duration leaves the end
                    // invalid.
                    const int days = sign * int(duration.weeks * 7 + duration.days);
                    const int seconds = sign * int(duration.hours * 3600 + duration.minutes * 60 + duration.seconds);
                    end = (days ? value.at(value.date.addDays(days), value.time).instant() : value.instant())
                              .addSecs(seconds);
                }
            }
        }
        periodEnds->append(end);
    }
    return result;
}

IcsDateTime IcsDateTime::read(const IcsProperty &property, IcsZoneResolver &zones)
{
    // This is the first value that could be read, so an unreadable one at the head of a list is
    // passed over. With none, the result is not valid.
    const QList<IcsDateTime> values = readList(property, zones);
    return values.isEmpty() ? IcsDateTime() : values.first();
}
