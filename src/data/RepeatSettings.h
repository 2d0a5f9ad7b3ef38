#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// How often a repeating task comes back.
enum class RepeatFrequency { daily, weekly, monthly, yearly };
// The date the next occurrence of a repeating task counts from.
enum class RepeatFromDate { scheduled, deadline, completion };
// A day of the week; the raw values run from Sunday (0) to Saturday (6).
enum class RepeatWeekday { sunday = 0, monday, tuesday, wednesday, thursday, friday, saturday };

// The repetition of one task as the user edits it. In the task's org
// property drawer it is four text properties: RECUR (the frequency),
// RECUR_FROM (the base date), RECUR_INTERVAL (only when above 1) and
// RECUR_DAY (only for weekly repetition with a day set). Pure values; the
// localized texts of the enumerations and the one-line summary live in the
// kit (RepeatTexts).
struct RepeatSettings
{
    bool enabled = false;
    RepeatFrequency frequency = RepeatFrequency::weekly;
    qint64 interval = 1;
    RepeatFromDate fromDate = RepeatFromDate::scheduled;
    std::optional<RepeatWeekday> weekday;

    bool operator==(const RepeatSettings &other) const = default;

    // The properties that apply; empty when repetition is off. Never holds
    // an empty value, so sending the map alone does not clear a property.
    QMap<QString, QString> toProperties() const;
    // From the "properties" object of a task row. A value that is not text
    // counts as absent; without a RECUR text (or with an empty one) the
    // task does not repeat and the default value comes back.
    static RepeatSettings fromProperties(const QJsonObject &properties);
    static RepeatSettings fromProperties(const QMap<QString, QString> &properties);
    // Whether a task row's repetition is one these settings can hold: none,
    // or a RECUR naming one of the four frequencies in any letter case. A
    // repeater only the file can express (halvornd reports an hourly one as
    // "hourly") is not, and must not be shown or sent back as another.
    static bool canHold(const QJsonObject &properties);

    // {"enabled", "frequency", "interval", "fromDate", "weekday"?}; the
    // enumerations as their raw values. Reading requires the first four keys.
    QJsonObject toJson() const;
    static std::optional<RepeatSettings> fromJson(const QJsonObject &object);
};

QString repeatFrequencyRawValue(RepeatFrequency frequency);
std::optional<RepeatFrequency> repeatFrequencyFromRawValue(const QString &rawValue);
QList<RepeatFrequency> repeatFrequencyAllCases();

QString repeatFromDateRawValue(RepeatFromDate fromDate);
std::optional<RepeatFromDate> repeatFromDateFromRawValue(const QString &rawValue);
QList<RepeatFromDate> repeatFromDateAllCases();

int repeatWeekdayRawValue(RepeatWeekday weekday);
std::optional<RepeatWeekday> repeatWeekdayFromRawValue(int rawValue);
// The RECUR_DAY text: "sunday" ... "saturday".
QString repeatWeekdayDaemonValue(RepeatWeekday weekday);
// The whole text lower-cased (not trimmed) matched against the seven daemon
// values; "MONDAY" gives Monday, " monday", "mon" and "1" give none.
std::optional<RepeatWeekday> repeatWeekdayFromDaemonValue(const QString &text);
QList<RepeatWeekday> repeatWeekdayAllCases();
