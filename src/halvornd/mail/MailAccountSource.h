#pragma once

#include "halvornd/mail/MailAccount.h"
#include "halvornd/server/BridgeLink.h"

#include <QList>
#include <QString>

#include <optional>

// Where the mail module gets accounts and passwords: halvorn-bridge's
// "imap_accounts" module, which merges imap-accounts.json and the Secret
// Service; imap-accounts.json read here when the bridge is not running.
// Passwords come only from the bridge and are handed straight to the caller.
class MailAccountSource
{
public:
    MailAccountSource(BridgeLink bridge, QString accountsFile);

    // ~/.config/halvorn/imap-accounts.json, the bridge's accounts file.
    static QString defaultAccountsFile();

    // The accounts in the bridge's order; "allow_insecure" always comes
    // from the accounts file.
    QList<MailAccount> accounts() const;
    std::optional<MailAccount> find(const QString &server, const QString &username) const;

    // The account's password; throws RequestError "unavailable" when the
    // bridge cannot be reached or has none.
    QString password(const MailAccount &account) const;

private:
    QList<MailAccount> fileAccounts() const;

    BridgeLink m_bridge;
    QString m_accountsFile;
};
