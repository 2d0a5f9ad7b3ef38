/*
 * Keeps the values of a new event consistent and turns them into request parameters. The invitees
 * stay one comma-separated text until inviteeList() splits it. createParams() does not test
 * canCreate(), so the caller asks that first.
 */
#include "clarify/CalendarEventForm.h"

#include "data/SafeDateParser.h"

#include <QJsonArray>

bool CalendarEventForm::canCreate(bool isCreating) const
{
    return !title.isEmpty() && !selectedCalendar.isEmpty() && !isCreating;
}

void CalendarEventForm::setStart(const QDateTime &start)
{
    startDate = start;
    // An end after the new start stays put. With 10:00 to 11:00, a start of 10:30 keeps 11:00,
    // while a start of 11:00 moves the end to 12:00.
    if (!(startDate < endDate))
        endDate = startDate.addSecs(3600);
}

void CalendarEventForm::addInvitee(const QString &email)
{
    if (invitees.isEmpty())
        invitees = email;
    else if (!invitees.contains(email))
        invitees += QStringLiteral(", ") + email;
}

QStringList CalendarEventForm::inviteeList() const
{
    QStringList list;
    for (const QString &piece : invitees.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // SkipEmptyParts keeps a piece made of spaces, hence the second test after trimming: "a,
        // ,b" gives a and b.
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            list.append(trimmed);
    }
    return list;
}

QJsonObject CalendarEventForm::createParams() const
{
    QJsonObject params{{QStringLiteral("title"), title},
                       {QStringLiteral("calendar"), selectedCalendar},
                       {QStringLiteral("all_day"), isAllDay}};
    if (isAllDay) {
        const QString first = startDate.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        params.insert(QStringLiteral("start"), first);
        params.insert(QStringLiteral("end"), first);
    } else {
        params.insert(QStringLiteral("start"), SafeDateParser::string(startDate));
        params.insert(QStringLiteral("end"), SafeDateParser::string(endDate));
    }
    if (!notes.isEmpty())
        params.insert(QStringLiteral("notes"), notes);
    const QStringList list = inviteeList();
    if (!list.isEmpty())
        params.insert(QStringLiteral("invitees"), QJsonArray::fromStringList(list));
    return params;
}
