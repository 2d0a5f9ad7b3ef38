#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

// The filter of a calendar-event list: a time range and the chosen calendars
// (ids of CalendarInfo; empty means every calendar). The JSON form needs all
// four keys.
struct CalendarFilterSettings {
    bool showTodayOnly = true;
    bool showNextWeekOnly = false;
    bool showNextMonthOnly = false;
    QSet<QString> selectedCalendarIds;

    // The string-table key that names the range: the first set flag in the
    // order today, week, month; today when none is set.
    QString timeRangeLabelKey() const;

    QJsonObject toJson() const;
    static std::optional<CalendarFilterSettings> fromJson(const QJsonObject &object);

    bool operator==(const CalendarFilterSettings &other) const = default;
};
