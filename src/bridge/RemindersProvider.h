#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/IcsFolderStore.h"
#include "bridge/ReminderRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class ParamReader;

// Module "reminders": reminder lists are folders of VTODO .ics files under
// the reminders root of bridge.json.
class RemindersProvider
{
public:
    BridgeResponse handle(const QString &cmd, const std::optional<QJsonObject> &params) const;

private:
    BridgeResponse getLists(const IcsFolderStore &store) const;
    BridgeResponse getReminders(const IcsFolderStore &store, const std::optional<QString> &listName,
                                bool includeCompleted) const;
    BridgeResponse getReminder(const IcsFolderStore &store, const QString &id) const;
    BridgeResponse createReminder(const IcsFolderStore &store, const ParamReader &params) const;
    BridgeResponse updateReminder(const IcsFolderStore &store, const ParamReader &params) const;
    BridgeResponse completeReminder(const IcsFolderStore &store, const QString &id) const;
    BridgeResponse deleteReminder(const IcsFolderStore &store, const QString &id) const;

    // Changes the reminder's VTODO in its file (safely, see IcsFileEditor)
    // and, when asked, gives its record as it then stands. A change that
    // returns false (with a reason) writes nothing.
    struct Found
    {
        ReminderRecords::Target target;
        QString fallbackUid; // the UID of a VTODO without one: its file's name
    };
    using Change = std::function<bool(IcsDocument &, int, const Found &, QString *)>;
    BridgeResponse changeReminder(const IcsFolderStore &store, const QString &id, const Change &change,
                                  const QString &failurePrefix, QJsonObject *record) const;
    // Completes the reminder after the request's other changes. A recurring
    // one completes that occurrence only (see ReminderSeries): the series'
    // next occurrence is written first, as a file of its own, and removed
    // again when the completion cannot be written, so the series is never
    // lost nor doubled.
    BridgeResponse completeWith(const IcsFolderStore &store, const QString &id,
                                const std::function<void(IcsDocument &, int)> &otherChanges,
                                const QString &failurePrefix, QJsonObject *record) const;

    // `withDue` false leaves the due date as it is.
    static void applyReminderParams(IcsDocument &document, int todo, const ParamReader &params, bool withDue = true);
    static void setCompleted(IcsDocument &document, int todo, bool completed);
    static void touch(IcsDocument &document, int todo);
};
