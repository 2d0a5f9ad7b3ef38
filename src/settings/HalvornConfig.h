#pragma once

#include "settings/ContactResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The settings window's client of halvornd's "config" module. One connection
// per request: one compact JSON line ({"module", "cmd", "params"}, "params"
// always present), the sending side shut down, the reply read to its end
// within HalvornClient's time limit; every step is traced with the prefix
// "[HalvornConfig]". Every operation blocks, so callers run it off the GUI
// thread. No operation sends config/save by itself: callers that change the
// configuration send save() afterwards.
class HalvornConfig
{
public:
    // halvornd's socket, ~/.cache/halvorn/halvorn.sock under the current home.
    static QString socketPath();

    // The whole reply object; nothing when the exchange failed or the reply
    // is not a JSON object. A socket path that does not fit a socket address
    // fails instead of being cut (a cut path could name another socket).
    // Inside a HalvornWriteScope the request counts as one of its changes.
    static std::optional<QJsonObject> queryRaw(const QJsonObject &request);
    static std::optional<QJsonObject> query(const QString &cmd, const QJsonObject &params = {});

    // The reply's "data" object, whatever "success" says (halvornd never
    // sends "data" with a failure).
    static std::optional<QJsonObject> get(const std::optional<QString> &section = std::nullopt);
    static bool save();

    static std::optional<QList<QJsonObject>> getConfigAreas();
    static std::optional<QJsonObject> getAreaDetail(const QString &id);
    static bool updateAreaDescription(const QString &id, const QString &description);
    static bool reorderAreas(const QStringList &order);
    static bool addContext(const QString &tag, const QString &name, const QString &icon);
    static bool removeContext(const QString &tag);
    static bool removeDelegate(const QString &id);
    static bool setEnabledCalendars(const QStringList &calendars);
    static bool setEnabledReminderLists(const QStringList &lists);
    // config/set of one text of the "identity" or "paths" section; on failure
    // `error` receives halvornd's message (or a connection failure's).
    static bool setText(const QString &section, const QString &key, const QString &value, QString *error = nullptr);
    // gtd/rename_area; on success the delegates of the old area move to the
    // new one on a background thread, after this returns.
    static bool renameAreaID(const QString &oldId, const QString &newId);

    // Through halvorn-bridge.
    static std::optional<QList<ContactResult>> searchContacts(const QString &query);
    static std::optional<QList<QJsonObject>> getAvailableCalendars();
    static std::optional<QList<QJsonObject>> getAvailableReminderLists();

private:
    // query, for a read: it carries no request id and never marks the
    // calling thread's write scope unanswered, since halvornd answers every
    // read afresh and nothing is left to happen.
    static std::optional<QJsonObject> read(const QString &cmd, const QJsonObject &params);
    // The reply's "success" when it is a boolean, else false.
    static bool succeeded(const std::optional<QJsonObject> &reply);
    static std::optional<QList<QJsonObject>> bridgeList(const QString &module, const QString &cmd,
                                                        const QString &member);
};
