#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One IMAP account as halvorn-bridge lists it (or as imap-accounts.json
// holds it when the bridge is not running).
struct MailAccount
{
    QString server;
    int port = 993;
    QString username;
    bool useSSL = true;
    QString name;            // display name; empty when none
    QString keychainServer;  // empty when none
    // From imap-accounts.json only: log in over a plain connection even when
    // the server offers no STARTTLS.
    bool allowInsecure = false;

    // "server:username", the account's id in replies and caches.
    QString id() const { return server + QLatin1Char(':') + username; }
    // The name, else the user name when it is an address, else user@server.
    QString displayName() const;

    // An account object of the bridge's "imap_accounts/list" reply; nothing
    // without a text server and user name.
    static std::optional<MailAccount> fromBridge(const QJsonObject &object);
    // An entry of imap-accounts.json: "server", "port", "username", "use_ssl"
    // required with their JSON kinds; "name", "keychain_server" and
    // "allow_insecure" optional. Nothing, with a reason, when invalid.
    static std::optional<MailAccount> fromFile(const QJsonValue &value, QString *error);

    // The account object of an "imap_accounts" reply.
    QJsonObject toReply() const;
};
