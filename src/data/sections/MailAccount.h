#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// A mail account with its unread counts, as halvorn-bridge lists it. Its
// identity is `id`: two accounts with the same id are equal.
struct MailAccount
{
    QString id;
    QString name;
    qint64 inboxUnread = 0;
    qint64 totalUnread = 0;

    // All four keys required ("id", "name", "inbox_unread", "total_unread").
    static std::optional<MailAccount> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const MailAccount &other) const { return id == other.id; }
};
