#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The values of the calendar event sheet and the rules between them, apart
// from its widgets.
struct CalendarEventForm {
    QString title;
    QString selectedCalendar;
    QDateTime startDate = QDateTime::currentDateTime();
    QDateTime endDate = startDate.addSecs(3600);
    bool isAllDay = false;
    QString notes;
    QString invitees;

    bool canCreate(bool isCreating) const;
    // A new start at or past the end moves the end to an hour after it.
    void setStart(const QDateTime &start);
    // Adds an address unless the field already holds it.
    void addInvitee(const QString &email);
    // The "calendar"/"create" parameters. An all-day event is its local
    // calendar day from start to end (halvorn-bridge ends it the day after).
    QJsonObject createParams() const;
    // The invitees field split at commas, each trimmed, empty ones dropped.
    QStringList inviteeList() const;
};
