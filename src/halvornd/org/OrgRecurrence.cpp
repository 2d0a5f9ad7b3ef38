/*
 * Converts between a timestamp's repeater cookie and the RECUR words and properties.
 * `frequencyWord` holds the one table of words, which `unitOf` searches in reverse and
 * `fromRepeaters` writes out, so a changed word stays readable both ways. `withInterval` works on
 * the repeater itself and compares its habit bound with the new interval in days.
 */
#include "halvornd/org/OrgRecurrence.h"

#include "orgtext/OrgChars.h"

namespace {

// The whole days of a duration such as "3d" or "2w" as org's habits count
// them (a month 30.4 days, a year 365.25); none for hours or another form.
std::optional<qint64> habitDays(QByteArrayView duration)
{
    qsizetype digitCount = 0;
    while (digitCount < duration.size() && OrgChars::isDigit(duration[digitCount]))
        ++digitCount;
    // Exactly one unit letter may follow the digits. Up to 15 digits a double holds the number
    // exactly, and even times 365.25 it fits a qint64.
    if (digitCount == 0 || digitCount > 15 || duration.size() != digitCount + 1)
        return std::nullopt;
    const double n = duration.first(digitCount).toByteArray().toDouble();
    switch (duration.back()) {
    case 'd':
        return qint64(n);
    case 'w':
        // The casts drop the fraction: "1m" gives 30 days and "1y" 365.
        return qint64(n * 7);
    case 'm':
        return qint64(n * 30.4);
    case 'y':
        return qint64(n * 365.25);
    default:
        return std::nullopt;
    }
}

} // namespace

OrgTimestamp::Repeater OrgRecurrence::withInterval(OrgTimestamp::Repeater repeater, int interval)
{
    repeater.value = interval;
    if (!repeater.habitLimit.isEmpty()) {
        const auto bound = habitDays(repeater.habitLimit);
        const auto every = habitDays(QByteArray::number(interval) + char(repeater.unit));
        // With `.+1d/3d`, interval 2 keeps the bound (3 > 2) and interval 3 clears it. An hourly
        // repeater or an unreadable bound gives no day count, so the bound stays as written.
        if (bound && every && *bound <= *every)
            repeater.habitLimit.clear();
    }
    return repeater;
}

QString OrgRecurrence::frequencyWord(OrgTimestamp::Unit unit)
{
    switch (unit) {
    case OrgTimestamp::Unit::Hour:
        return QStringLiteral("hourly");
    case OrgTimestamp::Unit::Day:
        return QStringLiteral("daily");
    case OrgTimestamp::Unit::Week:
        return QStringLiteral("weekly");
    case OrgTimestamp::Unit::Month:
        return QStringLiteral("monthly");
    case OrgTimestamp::Unit::Year:
        return QStringLiteral("yearly");
    }
    return QStringLiteral("daily");
}

std::optional<OrgTimestamp::Unit> OrgRecurrence::unitOf(const QString &recur)
{
    const QString r = recur.trimmed().toLower();
    for (const OrgTimestamp::Unit unit : {OrgTimestamp::Unit::Hour, OrgTimestamp::Unit::Day, OrgTimestamp::Unit::Week,
                                          OrgTimestamp::Unit::Month, OrgTimestamp::Unit::Year}) {
        const QString word = frequencyWord(unit);
        // "daily" names the day; the others drop "ly".
        const QString noun = unit == OrgTimestamp::Unit::Day ? QStringLiteral("day") : word.chopped(2);
        // The last form is the enumerator's own value, the letter used in the cookie.
        if (r == word || r == noun || r == QString(QLatin1Char(char(unit))))
            return unit;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> OrgRecurrence::fromRepeaters(const std::optional<OrgTimestamp::Repeater> &scheduled,
                                                            const std::optional<OrgTimestamp::Repeater> &deadline)
{
    const auto &rep = scheduled ? scheduled : deadline;
    if (!rep)
        return {};
    // The mark is tested first, so a `.+` repeater gives "completion" whichever date carries it.
    QList<QPair<QString, QString>> props{
        {QStringLiteral("RECUR"), frequencyWord(rep->unit)},
        {QStringLiteral("RECUR_FROM"), rep->mark == ".+" ? QStringLiteral("completion")
                                       : scheduled       ? QStringLiteral("scheduled")
                                                         : QStringLiteral("deadline")}};
    // An interval of 0 is left out just like 1.
    if (rep->value > 1)
        props.append({QStringLiteral("RECUR_INTERVAL"), QString::number(rep->value)});
    return props;
}
