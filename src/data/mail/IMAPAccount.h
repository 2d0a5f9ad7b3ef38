#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// A mail account that halvornd's mail module serves.
struct IMAPAccount {
    QString server;
    qint64 port = 993;
    QString username;
    bool useSSL = true;
    std::optional<QString> name;
    std::optional<QString> keychainServer;

    // server ":" username: the key of the account's mailboxes.
    QString id() const;
    // The name when set and not empty; otherwise the user name when it is an
    // address; otherwise user name "@" server.
    QString displayName() const;

    // One row of an "imap_accounts" reply: nothing without a text "server"
    // and "username"; port 993 and SSL on unless given.
    static std::optional<IMAPAccount> fromReply(const QJsonObject &row);

    // The record's own JSON form ("name" and "keychain_server" only when
    // present); reading it requires every other key with its type.
    QJsonObject toJson() const;
    static std::optional<IMAPAccount> fromJson(const QJsonObject &object);

    bool operator==(const IMAPAccount &other) const = default;
};

size_t qHash(const IMAPAccount &account, size_t seed = 0);
