#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// One chat message, read from a Graph chat message object. Only messages of
// kind "message" are kept (system events are not).
struct TeamsMessage
{
    QString id;
    QString chatId;
    QString content;
    QString contentType;
    QString from;
    std::optional<QString> fromEmail;
    QDateTime createdAt;
    QString importance;
    QStringList mentions;
    bool isFromMe = false;
    std::optional<QString> webUrl;

    // `myUserId` is the signed-in user's Graph id, when known; `now` the
    // date of a message whose own date cannot be read.
    static std::optional<TeamsMessage> parse(const QJsonObject &object, const QString &chatId,
                                             const std::optional<QString> &myUserId, const QDateTime &now);

    QJsonObject toDict() const;
};
