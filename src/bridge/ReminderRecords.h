#pragma once

#include "bridge/IcsFolderStore.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The reminders' records as the "reminders" module gives them, and the
// reminder an id names. A recurring reminder is one row: its first open
// occurrence (see ReminderOccurrences), under the reminder's UID, showing
// that occurrence's texts and due date. An occurrence another program
// changed on its own (a VTODO with the UID and a RECURRENCE-ID) that is not
// that one is a row of its own, named "UID#RECURRENCE-ID" (the value as
// written), which stays the same as long as the file has it. When the
// series goes on under a new UID (see ReminderSeries), such a VTODO carried
// along keeps its row's id in a property of its own (kRowIdName).
class ReminderRecords
{
public:
    // What an id names: a UID, and the RECURRENCE-ID of one occurrence or
    // nothing for the reminder itself.
    struct Target
    {
        QString uid;
        QByteArray recurrenceId;
    };

    // The property in which a changed occurrence keeps its row's id.
    static const QByteArray kRowIdName;

    // The record of one VTODO as it is written, under its UID.
    static QJsonObject record(const IcsFolderStore::Item &item);

    // The rows of the items of some lists (in their order), the open ones
    // only unless `includeCompleted`.
    static QJsonArray rows(const QList<IcsFolderStore::Item> &items, bool includeCompleted);

    // The items of the reminder an id names (those of its UID, in the first
    // list that has it), and what the id names; none when nothing has it.
    static QList<IcsFolderStore::Item> find(const IcsFolderStore &store, const QString &id, Target *target);
    // The record of the row the id names, among the items found for it.
    static QJsonObject recordOf(const QList<IcsFolderStore::Item> &found, const Target &target, const QString &id);

    // The VTODO a target names in a document, or -1: for a UID the series
    // itself rather than one of its changed occurrences, where the file has
    // both. A VTODO without a UID has the file's name for one.
    static int todoOf(const IcsDocument &document, const Target &target, const QString &fallbackUid);

    // The RECURRENCE-ID of a VTODO as written, or nothing.
    static QByteArray recurrenceIdOf(const IcsDocument &document, int todo);
    // The id of a changed occurrence's own row.
    static QString occurrenceId(const QString &uid, const QByteArray &recurrenceId);
    // The id of the row of the changed occurrence `todo` of a UID: the one
    // it keeps, else occurrenceId.
    static QString rowIdOf(const IcsDocument &document, int todo, const QString &uid);
};
