#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/PreparedStatementCache.h"

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class ParamReader;
namespace SQLite { class Database; class Statement; }

// Module "mail": reads Mail's message index (the SQLite "Envelope Index"),
// strictly read-only. The database is opened at construction and, while it
// cannot be opened, again on every request. One request at a time uses the
// connection and its statements.
class MailProvider
{
public:
    explicit MailProvider(QString dbPath);
    ~MailProvider();

    BridgeResponse handle(const QString &cmd, const std::optional<QJsonObject> &params);

private:
    enum class Filter { Unread, Recent, Flagged };

    bool openDB();
    BridgeResponse getMailboxes();
    BridgeResponse getAccounts();
    BridgeResponse getMessages(Filter filter, const ParamReader &params);
    BridgeResponse searchMessages(const ParamReader &params);
    BridgeResponse getMessage(const ParamReader &params);
    BridgeResponse getStats();

    // Display names of Mail's accounts by account id. No Mail application
    // exists to ask here, so the map is empty and accounts go by their ids.
    static QMap<QString, QString> getAccountNames();

    QString m_dbPath;
    QMutex m_mutex;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<PreparedStatementCache> m_stmtCache;
    bool m_isOpen = false;
};
