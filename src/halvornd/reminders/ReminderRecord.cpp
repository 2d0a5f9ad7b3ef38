/*
 * Turns the bridge's JSON into reminder records and converts due dates both ways. listFromData()
 * passes each entry through fromJson(), which uses dueFromText() for the date; dueText() serves
 * the way back.
 */
#include "halvornd/reminders/ReminderRecord.h"

#include "halvornd/org/OrgDates.h"

#include <QDateTime>
#include <QJsonArray>

std::optional<ReminderRecord> ReminderRecord::fromJson(const QJsonObject &record)
{
    const QJsonValue id = record.value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    ReminderRecord r;
    r.id = id.toString();
    r.title = record.value(QStringLiteral("title")).toString();
    r.notes = record.value(QStringLiteral("notes")).toString();
    r.hasDueDate = record.value(QStringLiteral("has_due_date")).toBool();
    const QJsonValue due = record.value(QStringLiteral("due_date"));
    if (due.isString())
        r.due = dueFromText(due.toString());
    // A readable date outweighs the flag. The reverse stays possible: hasDueDate true with no due,
    // when the date could not be read.
    if (r.due)
        r.hasDueDate = true;
    return r;
}

QList<ReminderRecord> ReminderRecord::listFromData(const QJsonValue &data)
{
    QList<ReminderRecord> list;
    for (const QJsonValue &value : data.toObject().value(QStringLiteral("reminders")).toArray())
        if (const auto r = fromJson(value.toObject()))
            list.append(*r);
    return list;
}

std::optional<OrgTimestamp> ReminderRecord::dueFromText(const QString &text)
{
    const QDateTime instant = QDateTime::fromString(text, Qt::ISODate);
    if (!instant.isValid())
        return std::nullopt;
    const QDateTime local = OrgDates::epochToLocal(instant.toSecsSinceEpoch());
    // Midnight is judged in local time and stands for a day without a time. One hour ahead of UTC,
    // "2030-03-05T23:00:00Z" becomes 2030-03-06 alone, and "2030-03-06T09:30:00Z" becomes 10:30
    // that day. Seconds are dropped.
    const QTime time = local.time();
    if (time.hour() == 0 && time.minute() == 0)
        return OrgTimestamp(local.date());
    return OrgTimestamp(local.date(), QTime(time.hour(), time.minute()));
}

QString ReminderRecord::dueText(const OrgTimestamp &timestamp)
{
    const QString day = timestamp.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (const auto time = timestamp.time())
        return day + QLatin1Char(' ') + time->toString(QStringLiteral("HH:mm"));
    return day;
}
