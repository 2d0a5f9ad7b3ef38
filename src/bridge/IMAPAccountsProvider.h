#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/IMAPAccount.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class ParamReader;

// Module "imap_accounts": the user's IMAP accounts from imap-accounts.json
// and the Secret Service's IMAP items, and their passwords. Reads both
// afresh on every request and writes neither; no state, so requests may run
// at the same time. Passwords are only ever returned to the (same-user)
// client, never logged.
class IMAPAccountsProvider
{
public:
    explicit IMAPAccountsProvider(QString configPath);

    // ~/.config/halvorn/imap-accounts.json
    static QString defaultConfigPath();

    BridgeResponse handle(const QString &cmd, const std::optional<QJsonObject> &params) const;

private:
    BridgeResponse listAccounts() const;
    QList<IMAPAccount> loadConfigAccounts() const;
    static QList<IMAPAccount> loadKeychainAccounts();
    static BridgeResponse getPassword(const ParamReader &params);
    static std::optional<QString> queryKeychainPassword(const QString &server, const QString &username);
    static std::optional<QString> queryProtonBridgePassword(const QString &username);

    QString m_configPath;
};
