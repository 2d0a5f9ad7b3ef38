#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// One mailbox of an IMAP account with its message counts.
struct IMAPMailbox {
    QString name;
    quint32 unreadCount = 0;
    quint32 totalCount = 0;

    QString id() const { return name; }

    // One entry of an "imap_mailboxes" reply: nothing without a text
    // "name"; a count that is missing or not a whole number in the unsigned
    // 32-bit range reads as 0.
    static std::optional<IMAPMailbox> fromReply(const QJsonObject &row);

    QJsonObject toJson() const;
    static std::optional<IMAPMailbox> fromJson(const QJsonObject &object);

    bool operator==(const IMAPMailbox &other) const = default;
};

size_t qHash(const IMAPMailbox &mailbox, size_t seed = 0);
