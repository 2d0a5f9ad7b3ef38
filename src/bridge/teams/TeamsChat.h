#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One chat of the signed-in user, read from a Graph chat object (with its
// expanded last message preview).
struct TeamsChat
{
    QString id;
    std::optional<QString> topic;
    QString chatType;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastUpdatedAt;
    std::optional<QString> lastMessagePreview;

    // Nothing when "id" or "chatType" is not a string.
    static std::optional<TeamsChat> parse(const QJsonObject &object);

    // The chat record of the bridge protocol; "members" is always empty and
    // "unread_count" 0, as Graph gives neither here.
    QJsonObject toDict() const;
};
