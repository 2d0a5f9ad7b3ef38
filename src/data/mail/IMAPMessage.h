#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// An unread message as halvornd's "imap_unread" lists it.
struct IMAPMessage {
    quint32 uid = 0;
    QString subject;
    QString from;       // the sender's name
    QString fromEmail;  // the sender's address
    qint64 date = 0;    // as halvornd sends it
    QString mailbox;
    QString account;
    std::optional<QString> messageID;

    // account ":" mailbox ":" uid
    QString id() const;

    // One entry of an "imap_unread" reply: nothing without a "uid" in the
    // unsigned 32-bit range and a text "subject". "mailbox" and "account"
    // default to the mailbox asked for and the account's user name.
    static std::optional<IMAPMessage> fromReply(const QJsonObject &row, const QString &requestedMailbox,
                                                const QString &accountUsername);

    QJsonObject toJson() const;
    static std::optional<IMAPMessage> fromJson(const QJsonObject &object);

    bool operator==(const IMAPMessage &other) const = default;
};
