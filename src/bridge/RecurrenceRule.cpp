/*
 * Turns the text of a recurrence rule into a RecurrenceRule and tells whether its day lists can
 * ever agree on a date. parse splits the text into NAME=VALUE parts and hands the number and
 * weekday lists to the small readers, which report failure by their return value; the first bad
 * part ends the parse with a reason. parse does not call canMatch: a well-formed rule that names
 * no existing date still parses.
 */
#include "bridge/RecurrenceRule.h"

#include "bridge/IcsDateTime.h"

namespace {
// The range applies to the number without its sign: with 1 to 31 and signedValue, "-1" passes and
// gives -1, while "0" and "-32" are refused. A sign is refused where signedValue is false, and
// *out is written only on success.
bool readInt(const QByteArray &text, int low, int high, bool signedValue, int *out)
{
    QByteArray digits = text.trimmed();
    bool negative = false;
    if (signedValue && (digits.startsWith('+') || digits.startsWith('-'))) {
        negative = digits.startsWith('-');
        digits = digits.mid(1);
    }
    // Nine digits at most keep toInt below from overflowing an int.
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    const int value = digits.toInt();
    if (value < low || value > high)
        return false;
    *out = negative ? -value : value;
    return true;
}

// One bad element fails the list, and so does an empty one, as in "1,,3". Elements read before the
// failure stay in *out, so the caller must drop it then.
bool readList(const QByteArray &text, int low, int high, bool signedValue, QList<int> *out)
{
    out->clear();
    for (const QByteArray &part : text.split(',')) {
        int value = 0;
        if (!readInt(part, low, high, signedValue, &value))
            return false;
        out->append(value);
    }
    return true;
}

// Numbers the days 1 for Monday to 7 for Sunday, as QDate does, which leaves 0 free for an unknown
// name. The comparison is exact, so the name must already be upper case.
int weekdayOf(const QByteArray &name)
{
    static const char *names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

bool readByDay(const QByteArray &text, QList<RecurrenceRule::WeekdayNumber> *out)
{
    out->clear();
    for (const QByteArray &raw : text.split(',')) {
        const QByteArray part = raw.trimmed();
        if (part.size() < 2)
            return false;
        // The last two letters are the day and what precedes them is the ordinal: "-1FR" gives
        // weekday 5 and ordinal -1, while a plain "FR" leaves the ordinal at its initial value.
        RecurrenceRule::WeekdayNumber day;
        day.weekday = weekdayOf(part.right(2));
        if (!day.weekday)
            return false;
        const QByteArray ordinal = part.left(part.size() - 2);
        if (!ordinal.isEmpty() && (!readInt(ordinal, 1, 53, true, &day.ordinal)))
            return false;
        out->append(day);
    }
    return true;
}
}

// On failure the reason goes to *why, which must not be null; on success *why is left untouched. A
// part given twice keeps the later value, since the list readers clear their list first:
// BYHOUR=9;BYHOUR=10 leaves 10.
std::optional<RecurrenceRule> RecurrenceRule::parse(const QByteArray &text, QString *why)
{
    RecurrenceRule rule;
    bool sawFrequency = false;
    auto fail = [&](const QString &reason) -> std::optional<RecurrenceRule> {
        *why = reason;
        return std::nullopt;
    };
    QByteArray body = text.trimmed();
    if (body.toUpper().startsWith("RRULE:"))
        body = body.mid(6);
    for (const QByteArray &rawPart : body.split(';')) {
        const QByteArray part = rawPart.trimmed();
        // Lets a trailing or doubled semicolon pass.
        if (part.isEmpty())
            continue;
        // Refuses both a part without an equals sign (-1) and one with nothing before it (0).
        const qsizetype equals = part.indexOf('=');
        if (equals <= 0)
            return fail(QStringLiteral("\"%1\" is not NAME=VALUE").arg(QString::fromUtf8(part)));
        const QByteArray name = part.left(equals).trimmed().toUpper();
        // Upper case here is what lets the exact comparisons of frequency and weekday names accept
        // "weekly" or "mo".
        const QByteArray value = part.mid(equals + 1).trimmed().toUpper();
        bool ok = true;
        if (name == "FREQ") {
            static const struct { const char *name; Frequency frequency; } frequencies[] = {
                {"SECONDLY", Frequency::Secondly}, {"MINUTELY", Frequency::Minutely}, {"HOURLY", Frequency::Hourly},
                {"DAILY", Frequency::Daily}, {"WEEKLY", Frequency::Weekly}, {"MONTHLY", Frequency::Monthly},
                {"YEARLY", Frequency::Yearly}};
            ok = false;
            for (const auto &f : frequencies)
                if (value == f.name) {
                    rule.frequency = f.frequency;
                    ok = true;
                }
            sawFrequency = ok;
        } else if (name == "INTERVAL") {
            int interval = 0;
            // The lower bound of 1 refuses a step of zero, which would never move the series on.
            ok = readInt(value, 1, 999999999, false, &interval);
            rule.interval = interval;
        } else if (name == "COUNT") {
            // Eighteen digits always fit a 64-bit integer. Longer text gives a count of 0, which
            // the next line refuses along with zero and negative counts.
            rule.count = value.size() <= 18 ? value.toLongLong(&ok) : 0;
            ok = ok && rule.count > 0;
        } else if (name == "UNTIL") {
            bool isDate = false;
            bool utc = false;
            ok = IcsDateTime::parseValue(value, &isDate, &rule.untilDate, &rule.untilTime, &utc);
            rule.hasUntil = ok;
            rule.untilIsDate = isDate;
            rule.untilIsUtc = utc;
        } else if (name == "BYSECOND") {
            ok = readList(value, 0, 60, false, &rule.bySecond);
        } else if (name == "BYMINUTE") {
            ok = readList(value, 0, 59, false, &rule.byMinute);
        } else if (name == "BYHOUR") {
            ok = readList(value, 0, 23, false, &rule.byHour);
        } else if (name == "BYDAY") {
            ok = readByDay(value, &rule.byDay);
        } else if (name == "BYMONTHDAY") {
            ok = readList(value, 1, 31, true, &rule.byMonthDay) && !rule.byMonthDay.contains(0);
        } else if (name == "BYYEARDAY") {
            ok = readList(value, 1, 366, true, &rule.byYearDay);
        } else if (name == "BYWEEKNO") {
            ok = readList(value, 1, 53, true, &rule.byWeekNo);
        } else if (name == "BYMONTH") {
            ok = readList(value, 1, 12, false, &rule.byMonth);
        } else if (name == "BYSETPOS") {
            ok = readList(value, 1, 366, true, &rule.bySetPos);
        } else if (name == "WKST") {
            rule.weekStart = weekdayOf(value);
            ok = rule.weekStart != 0;
        } else if ((name == "RSCALE" && value == "GREGORIAN") || (name == "SKIP" && value == "OMIT")) {
            // RFC 7529 parts that say what this reader does anyway.
        } else if (!name.startsWith("X-")) {
            // Refused rather than skipped, because ignoring an unknown part could change which
            // dates the rule gives. Names starting with X- fall through with ok still true and are
            // ignored.
            return fail(QStringLiteral("unknown rule part %1").arg(QString::fromUtf8(name)));
        }
        if (!ok)
            return fail(QStringLiteral("%1 has an unreadable value \"%2\"")
                            .arg(QString::fromUtf8(name), QString::fromUtf8(value)));
    }
    if (!sawFrequency)
        return fail(QStringLiteral("the rule has no FREQ"));
    // COUNT and UNTIL together break the grammar, but some programs write
    // both: the series then ends at whichever comes first.
    // 60 is a leap second: read as the last second of its minute.
    for (int &second : rule.bySecond)
        second = std::min(second, 59);
    return rule;
}

// Tries the month, day-of-month and day-of-year lists together on real dates:
// BYMONTH=2;BYMONTHDAY=30 finds none and gives false. The other parts are not looked at, so true
// means only that these three lists do not exclude each other.
bool RecurrenceRule::canMatch() const
{
    if (byMonthDay.isEmpty() && byYearDay.isEmpty())
        return true;
    // A leap year and a common one hold every month/day-of-month/day-of-year
    // combination there is.
    for (int year : {2023, 2024}) {
        // Both years are needed: 29 February exists only in 2024, while day 60 falls in March only
        // in 2023.
        const QDate first(year, 1, 1);
        const int daysInYear = first.daysInYear();
        for (int dayOfYear = 1; dayOfYear <= daysInYear; ++dayOfYear) {
            const QDate date = first.addDays(dayOfYear - 1);
            if (!byMonth.isEmpty() && !byMonth.contains(date.month()))
                continue;
            // Negative entries count back from the end of the year: 31 December 2023 is day 365,
            // and 365 - 365 - 1 gives -1.
            if (!byYearDay.isEmpty() && !byYearDay.contains(dayOfYear)
                && !byYearDay.contains(dayOfYear - daysInYear - 1))
                continue;
            // The same from the end of the month: 28 February 2023 gives 28 - 28 - 1 = -1, and in
            // 2024 the 29th does.
            if (!byMonthDay.isEmpty() && !byMonthDay.contains(date.day())
                && !byMonthDay.contains(date.day() - date.daysInMonth() - 1))
                continue;
            return true;
        }
    }
    return false;
}
