#pragma once

#include "halvornd/org/OrgTimestamp.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One open reminder as halvorn-bridge reports it, in the terms of the
// mirror: its title, its notes, and its due date as the local calendar day
// (with the time of day unless it is midnight).
struct ReminderRecord
{
    QString id;
    QString title;
    QString notes;
    bool hasDueDate = false;
    std::optional<OrgTimestamp> due; // absent also when the bridge sent no readable date

    // nullopt for a record without a text "id".
    static std::optional<ReminderRecord> fromJson(const QJsonObject &record);
    // The records of a `reminders/list` reply's data; those without an id are skipped.
    static QList<ReminderRecord> listFromData(const QJsonValue &data);
    // The bridge's UTC text ("2030-03-06T09:30:00Z") as a local timestamp.
    static std::optional<OrgTimestamp> dueFromText(const QString &text);
    // What the bridge reads back as the same local due date: "yyyy-MM-dd"
    // or "yyyy-MM-dd HH:mm".
    static QString dueText(const OrgTimestamp &timestamp);
};
