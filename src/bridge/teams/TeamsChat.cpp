/*
 * Translates a Graph chat object into a TeamsChat and that into the bridge's record. parse()
 * insists on the two required strings and leaves the other fields empty when they are missing or
 * of the wrong type; toDict() then omits those keys instead of writing null.
 */
#include "bridge/teams/TeamsChat.h"

#include "bridge/teams/TeamsDates.h"

#include <QJsonArray>

namespace {
std::optional<QDateTime> dateOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? TeamsDates::read(value.toString()) : std::nullopt;
}
}

std::optional<TeamsChat> TeamsChat::parse(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue chatType = object.value(QStringLiteral("chatType"));
    if (!id.isString() || !chatType.isString())
        return std::nullopt;
    TeamsChat chat;
    chat.id = id.toString();
    chat.chatType = chatType.toString();
    const QJsonValue preview = object.value(QStringLiteral("lastMessagePreview"));
    if (preview.isObject()) {
        // toObject() gives an empty object for a missing or wrongly typed "body", so the chain
        // needs no checks between its steps and ends in a non-string.
        const QJsonValue content = preview.toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("content"));
        if (content.isString())
            chat.lastMessagePreview = content.toString();
        // The time of the last message stands for the chat's last update; without a preview the
        // field stays empty, even when the chat has a creation date.
        chat.lastUpdatedAt = dateOf(preview.toObject(), QStringLiteral("createdDateTime"));
    }
    chat.createdAt = dateOf(object, QStringLiteral("createdDateTime"));
    const QJsonValue topic = object.value(QStringLiteral("topic"));
    if (topic.isString())
        chat.topic = topic.toString();
    return chat;
}

QJsonObject TeamsChat::toDict() const
{
    QJsonObject record{
        {QStringLiteral("id"), id},
        {QStringLiteral("chat_type"), chatType},
        {QStringLiteral("members"), QJsonArray()},
        {QStringLiteral("unread_count"), 0},
    };
    if (topic)
        record.insert(QStringLiteral("topic"), *topic);
    if (lastMessagePreview)
        record.insert(QStringLiteral("last_message_preview"), *lastMessagePreview);
    if (createdAt)
        record.insert(QStringLiteral("created_at"), TeamsDates::write(*createdAt));
    if (lastUpdatedAt)
        record.insert(QStringLiteral("last_updated_at"), TeamsDates::write(*lastUpdatedAt));
    return record;
}
