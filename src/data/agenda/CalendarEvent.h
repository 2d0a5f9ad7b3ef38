#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A calendar event as the agenda and the home page show it, built from one
// row of halvorn-bridge's event list. Events are drawn in the standard blue;
// no colour of the reply is read.
struct CalendarEvent {
    QString id;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    QString calendar;
    QString calendarId;
    std::optional<QString> location;

    // Nothing without a "title" text. Dates are taken only in the internet
    // date-time form: a missing or unreadable start is now, a missing or
    // unreadable end is the start plus one hour.
    static std::optional<CalendarEvent> fromJson(const QJsonObject &row);
};
