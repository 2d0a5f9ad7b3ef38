/*
 * Converts repeat settings to and from two forms: a set of RECUR text properties and a JSON object
 * with typed members. The two readings differ in strictness: the property reading never fails and
 * replaces what it does not know with a default, while fromJson returns nothing when a member is
 * wrong. Both rest on the raw-value functions further down, where one function per enum holds the
 * texts and the reverse text lookup searches the list of cases.
 */
#include "data/RepeatSettings.h"

#include <QJsonValue>

namespace {

// Reading and writing share these keys, so toProperties and fromProperties cannot drift apart in
// spelling.
const char *const kRecur = "RECUR";
const char *const kRecurFrom = "RECUR_FROM";
const char *const kRecurInterval = "RECUR_INTERVAL";
const char *const kRecurDay = "RECUR_DAY";

// A decimal integer: an optional sign and one or more ASCII digits, nothing
// else, within the 64-bit range.
std::optional<qint64> repeatDecimalInteger(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    int start = (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) ? 1 : 0;
    // A lone "+" or "-" has no digits and is not a number.
    if (start == text.size())
        return std::nullopt;
    // toLongLong alone would also accept blanks around the number, as in " 3", so each character
    // is tested first.
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong accepts a leading '+' and '-' and reports overflow.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The reading shared by both property-map forms; `text` gives a property's
// text or none when it is absent or not text.
template <typename Lookup>
RepeatSettings repeatFromLookup(Lookup text)
{
    RepeatSettings settings;
    const std::optional<QString> recur = text(QLatin1String(kRecur));
    // An empty RECUR is what the task editor sends to switch repetition off,
    // so it reads as off too.
    if (!recur || recur->isEmpty())
        return settings;
    settings.enabled = true;
    // From here on an unknown text is replaced, not refused: a RECUR of "fortnightly" turns
    // repetition on as weekly. canHold tells beforehand whether the frequency would be replaced in
    // this way.
    settings.frequency = repeatFrequencyFromRawValue(recur->toLower()).value_or(RepeatFrequency::weekly);
    if (const auto from = text(QLatin1String(kRecurFrom)))
        settings.fromDate = repeatFromDateFromRawValue(from->toLower()).value_or(RepeatFromDate::scheduled);
    // An unknown day name leaves the weekday unset and does not affect the other settings.
    if (const auto day = text(QLatin1String(kRecurDay)))
        settings.weekday = repeatWeekdayFromDaemonValue(*day);
    // A text that is no decimal integer, such as "two", reads as 1.
    if (const auto interval = text(QLatin1String(kRecurInterval)))
        settings.interval = repeatDecimalInteger(*interval).value_or(1);
    return settings;
}

} // namespace

QMap<QString, QString> RepeatSettings::toProperties() const
{
    QMap<QString, QString> properties;
    // Off is written as an empty map, which fromProperties reads back as off.
    if (!enabled)
        return properties;
    properties.insert(QLatin1String(kRecur), repeatFrequencyRawValue(frequency));
    properties.insert(QLatin1String(kRecurFrom), repeatFromDateRawValue(fromDate));
    // An interval of 1 is expressed by the absence of the key; 2 is written as "2".
    if (interval > 1)
        properties.insert(QLatin1String(kRecurInterval), QString::number(interval));
    // A weekday may be set under another frequency. It is not written then, so it does not survive
    // a round trip through the properties.
    if (frequency == RepeatFrequency::weekly && weekday)
        properties.insert(QLatin1String(kRecurDay), repeatWeekdayDaemonValue(*weekday));
    return properties;
}

// Applies the same lower-casing as the reading, so "Weekly" passes and "fortnightly" does not. A
// missing RECUR, or one that is not text, becomes an empty string here and passes, since it reads
// as repetition switched off.
bool RepeatSettings::canHold(const QJsonObject &properties)
{
    const QString recur = properties.value(QLatin1String(kRecur)).toString();
    return recur.isEmpty() || repeatFrequencyFromRawValue(recur.toLower()).has_value();
}

RepeatSettings RepeatSettings::fromProperties(const QJsonObject &properties)
{
    return repeatFromLookup([&properties](const QString &key) -> std::optional<QString> {
        const QJsonValue value = properties.value(key);
        // A value that is not text counts as absent, so a RECUR given as a number reads as off.
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    });
}

RepeatSettings RepeatSettings::fromProperties(const QMap<QString, QString> &properties)
{
    return repeatFromLookup([&properties](const QString &key) -> std::optional<QString> {
        const auto it = properties.constFind(key);
        if (it == properties.constEnd())
            return std::nullopt;
        return *it;
    });
}

QJsonObject RepeatSettings::toJson() const
{
    QJsonObject object{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("frequency"), repeatFrequencyRawValue(frequency)},
        {QStringLiteral("interval"), interval},
        {QStringLiteral("fromDate"), repeatFromDateRawValue(fromDate)},
    };
    // Unlike in toProperties, the weekday is written under any frequency, and as its number
    // instead of its name.
    if (weekday)
        object.insert(QStringLiteral("weekday"), repeatWeekdayRawValue(*weekday));
    return object;
}

std::optional<RepeatSettings> RepeatSettings::fromJson(const QJsonObject &object)
{
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    const QJsonValue frequency = object.value(QStringLiteral("frequency"));
    const QJsonValue interval = object.value(QStringLiteral("interval"));
    const QJsonValue fromDate = object.value(QStringLiteral("fromDate"));
    if (!enabled.isBool() || !frequency.isString() || !interval.isDouble() || !fromDate.isString())
        return std::nullopt;
    // Nothing is lower-cased here, so "Weekly" is refused although the property reading accepts
    // it.
    const auto parsedFrequency = repeatFrequencyFromRawValue(frequency.toString());
    const auto parsedFrom = repeatFromDateFromRawValue(fromDate.toString());
    const double number = interval.toDouble();
    // toInteger gives 0 for a number with a fraction, so 1.5 is compared with 0 and refused, while
    // 2.0 equals 2 and passes.
    if (!parsedFrequency || !parsedFrom || number != static_cast<double>(interval.toInteger()))
        return std::nullopt;
    RepeatSettings settings;
    settings.enabled = enabled.toBool();
    settings.frequency = *parsedFrequency;
    settings.interval = interval.toInteger();
    settings.fromDate = *parsedFrom;
    const QJsonValue weekday = object.value(QStringLiteral("weekday"));
    // The weekday may be missing or null, which leaves it unset; anything else must be a valid day
    // or the whole object is refused.
    if (!weekday.isUndefined() && !weekday.isNull()) {
        if (!weekday.isDouble())
            return std::nullopt;
        // toInt gives the -1 for a fraction or a number beyond the int range, and the lookup
        // refuses -1 just as it refuses 7.
        const auto day = repeatWeekdayFromRawValue(weekday.toInt(-1));
        if (!day || weekday.toDouble() != static_cast<double>(weekday.toInt()))
            return std::nullopt;
        settings.weekday = day;
    }
    return settings;
}

QString repeatFrequencyRawValue(RepeatFrequency frequency)
{
    switch (frequency) {
    case RepeatFrequency::daily: return QStringLiteral("daily");
    case RepeatFrequency::weekly: return QStringLiteral("weekly");
    case RepeatFrequency::monthly: return QStringLiteral("monthly");
    case RepeatFrequency::yearly: return QStringLiteral("yearly");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new case is forgotten.
    return QStringLiteral("weekly");
}

std::optional<RepeatFrequency> repeatFrequencyFromRawValue(const QString &rawValue)
{
    for (RepeatFrequency frequency : repeatFrequencyAllCases()) {
        if (repeatFrequencyRawValue(frequency) == rawValue)
            return frequency;
    }
    return std::nullopt;
}

QList<RepeatFrequency> repeatFrequencyAllCases()
{
    // The lookup by text searches this list, so a frequency left out here could be written but not
    // read back.
    return {RepeatFrequency::daily, RepeatFrequency::weekly, RepeatFrequency::monthly, RepeatFrequency::yearly};
}

QString repeatFromDateRawValue(RepeatFromDate fromDate)
{
    switch (fromDate) {
    case RepeatFromDate::scheduled: return QStringLiteral("scheduled");
    case RepeatFromDate::deadline: return QStringLiteral("deadline");
    case RepeatFromDate::completion: return QStringLiteral("completion");
    }
    return QStringLiteral("scheduled");
}

std::optional<RepeatFromDate> repeatFromDateFromRawValue(const QString &rawValue)
{
    for (RepeatFromDate fromDate : repeatFromDateAllCases()) {
        if (repeatFromDateRawValue(fromDate) == rawValue)
            return fromDate;
    }
    return std::nullopt;
}

QList<RepeatFromDate> repeatFromDateAllCases()
{
    return {RepeatFromDate::scheduled, RepeatFromDate::deadline, RepeatFromDate::completion};
}

int repeatWeekdayRawValue(RepeatWeekday weekday)
{
    return static_cast<int>(weekday);
}

std::optional<RepeatWeekday> repeatWeekdayFromRawValue(int rawValue)
{
    // The check has to come before the cast: 0 to 6 are also the only valid indexes into the name
    // table of repeatWeekdayDaemonValue.
    if (rawValue < 0 || rawValue > 6)
        return std::nullopt;
    return static_cast<RepeatWeekday>(rawValue);
}

QString repeatWeekdayDaemonValue(RepeatWeekday weekday)
{
    // Indexed by the raw number, so the order must follow the enum's values; raw value 1 gives
    // "monday".
    static const char *const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    return QLatin1String(names[repeatWeekdayRawValue(weekday)]);
}

std::optional<RepeatWeekday> repeatWeekdayFromDaemonValue(const QString &text)
{
    // The table holds lower-case names, so lowering the input lets "Monday" and "MONDAY" both
    // match.
    const QString lower = text.toLower();
    for (RepeatWeekday weekday : repeatWeekdayAllCases()) {
        if (repeatWeekdayDaemonValue(weekday) == lower)
            return weekday;
    }
    return std::nullopt;
}

QList<RepeatWeekday> repeatWeekdayAllCases()
{
    return {RepeatWeekday::sunday, RepeatWeekday::monday, RepeatWeekday::tuesday, RepeatWeekday::wednesday,
            RepeatWeekday::thursday, RepeatWeekday::friday, RepeatWeekday::saturday};
}
