#pragma once

#include "areas/DashboardData.h"
#include "areas/DashboardRow.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

// Builds an area's dashboard from halvornd's task, project, configuration
// and archive lists and halvorn-bridge's calendar events. assemble() is the
// pure part (the current instant and the first weekday are given, so tests
// can fix them); fetch() makes the reads and blocks, so it runs off the GUI
// thread: the area's rows only, with only the members the dashboard reads,
// asked of halvornd, and the rest through the read cache.
class AreaDashboardAssembly
{
public:
    struct Inputs {
        QJsonArray tasks;
        QJsonArray projects;
        QJsonObject config;
        QJsonArray events;
        QJsonArray archived;
    };

    // The lists read into rows once; halvornd's rows of one area (its task
    // list for the area holds the area's project headings too) or the whole
    // lists give the same dashboard.
    struct Rows {
        QList<DashboardRow> tasks;
        QList<DashboardRow> projects;
        QList<DashboardRow> archived;
        QJsonObject config;
        QJsonArray events;
    };

    static DashboardData assemble(const Inputs &inputs, const QString &areaId, int statsWeeks, const QDateTime &now,
                                  Qt::DayOfWeek firstDayOfWeek);
    static DashboardData assembleRows(const Rows &rows, const QString &areaId, int statsWeeks, const QDateTime &now,
                                      Qt::DayOfWeek firstDayOfWeek);
    // The task and project rows of the area, asked of halvornd in one
    // request (DashboardRowsReader); nothing when halvornd cannot answer.
    static std::optional<Rows> fetchAreaRows(const QString &areaId);
    // Nothing when the area's tasks, projects or archive could not be read:
    // figures made without them would pass for real ones.
    static std::optional<DashboardData> fetch(const QString &areaId, int statsWeeks, bool forceRefresh);

    // The events that start on the day of `now` (local time).
    static qint64 todayEventsCount(const QList<AreaCalendarEvent> &events, const QDateTime &now);
    // The titles of the calendars linked to the area in the configuration.
    static QStringList linkedCalendars(const QJsonObject &config, const QString &areaId);
    // The start of the calendar week holding `now` (local midnight).
    static QDateTime weekStart(const QDateTime &now, Qt::DayOfWeek firstDayOfWeek);
    // Whole weeks from `from` to `to`, towards zero (negative when `from`
    // lies more than a week after `to`).
    static qint64 weeksBetween(const QDateTime &from, const QDateTime &to);
    // An internet date-time (a date, T, a time and a zone); nothing for
    // anything else.
    static std::optional<QDateTime> parseInstant(const QJsonValue &value);
};
