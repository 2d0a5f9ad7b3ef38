#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One IMAP account, from imap-accounts.json or from a Secret Service item.
struct IMAPAccount
{
    QString server;
    qint64 port = 0;
    QString username;
    std::optional<QString> name;
    bool useSSL = false;
    std::optional<QString> keychainServer;

    // An entry of imap-accounts.json: "server", "port", "username" and
    // "use_ssl" required with their JSON kinds; "name" and "keychain_server"
    // may be missing or null. Nothing and a description when it is not valid.
    static std::optional<IMAPAccount> fromJson(const QJsonValue &value, QString *error);

    // The account object of a reply: "name" falls back to the user name.
    QJsonObject toReply() const;
};
