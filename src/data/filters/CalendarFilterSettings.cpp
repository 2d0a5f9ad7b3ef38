/*
 * Names the time range of a calendar filter and converts the filter to JSON and back. Reading is
 * strict, so a filter is either restored whole or not at all.
 */
#include "data/filters/CalendarFilterSettings.h"

#include <QJsonArray>

#include <algorithm>

QString CalendarFilterSettings::timeRangeLabelKey() const
{
    if (showTodayOnly)
        return QStringLiteral("common.today");
    if (showNextWeekOnly)
        return QStringLiteral("datetime.week");
    if (showNextMonthOnly)
        return QStringLiteral("datetime.month");
    return QStringLiteral("common.today");
}

QJsonObject CalendarFilterSettings::toJson() const
{
    QStringList ids(selectedCalendarIds.cbegin(), selectedCalendarIds.cend());
    // A QSet has no fixed iteration order; sorting makes equal filters give the same JSON.
    std::sort(ids.begin(), ids.end());
    return QJsonObject{{QStringLiteral("showTodayOnly"), showTodayOnly},
                       {QStringLiteral("showNextWeekOnly"), showNextWeekOnly},
                       {QStringLiteral("showNextMonthOnly"), showNextMonthOnly},
                       {QStringLiteral("selectedCalendarIds"), QJsonArray::fromStringList(ids)}};
}

std::optional<CalendarFilterSettings> CalendarFilterSettings::fromJson(const QJsonObject &o)
{
    const QJsonValue today = o.value(QStringLiteral("showTodayOnly"));
    const QJsonValue week = o.value(QStringLiteral("showNextWeekOnly"));
    const QJsonValue month = o.value(QStringLiteral("showNextMonthOnly"));
    const QJsonValue ids = o.value(QStringLiteral("selectedCalendarIds"));
    // The types are checked first because toBool() would quietly turn a missing or wrong value
    // into false.
    if (!today.isBool() || !week.isBool() || !month.isBool() || !ids.isArray())
        return std::nullopt;
    CalendarFilterSettings s;
    s.showTodayOnly = today.toBool();
    s.showNextWeekOnly = week.toBool();
    s.showNextMonthOnly = month.toBool();
    for (const QJsonValue &id : ids.toArray()) {
        // One bad id refuses the whole filter. Skipping it instead could leave the set empty,
        // which means every calendar.
        if (!id.isString())
            return std::nullopt;
        s.selectedCalendarIds.insert(id.toString());
    }
    return s;
}
