/*
 * Converts a Graph chat message into a TeamsMessage and that into the bridge's own JSON record.
 * parse() rejects an object only for its id or its message type; any other member that is missing
 * or of the wrong kind gets a default or stays unset. toDict() then writes the fields under the
 * bridge's key names.
 */
#include "bridge/teams/TeamsMessage.h"

#include "bridge/teams/TeamsDates.h"
#include "bridge/teams/TeamsJson.h"

#include <QJsonArray>

namespace {
std::optional<QString> stringOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A null or a number counts as absent, so callers handle one case with value_or().
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
}

std::optional<TeamsMessage> TeamsMessage::parse(const QJsonObject &object, const QString &chatId,
                                                const std::optional<QString> &myUserId, const QDateTime &now)
{
    const std::optional<QString> id = stringOf(object, "id");
    if (!id)
        return std::nullopt;
    // A message without a type counts as an ordinary one; only a different type given as a string
    // is refused.
    if (stringOf(object, "messageType").value_or(QStringLiteral("message")) != QLatin1String("message"))
        return std::nullopt;
    TeamsMessage message;
    message.id = *id;
    message.chatId = chatId;
    const QJsonObject body = object.value(QStringLiteral("body")).toObject();
    message.content = stringOf(body, "content").value_or(QString());
    message.contentType = stringOf(body, "contentType").value_or(QStringLiteral("text"));

    const QJsonObject from = object.value(QStringLiteral("from")).toObject();
    const QJsonValue user = from.value(QStringLiteral("user"));
    const QJsonValue application = from.value(QStringLiteral("application"));
    message.from = QStringLiteral("Unknown");
    // The user is looked at first and the application only when "user" is no object, which
    // includes null. With neither, the sender stays "Unknown".
    if (user.isObject()) {
        const QJsonObject sender = user.toObject();
        message.from = stringOf(sender, "displayName").value_or(QStringLiteral("Unknown"));
        message.fromEmail = stringOf(sender, "email");
        const std::optional<QString> senderId = stringOf(sender, "id");
        // Both ids must be known, so two missing ids do not count as equal.
        message.isFromMe = senderId && myUserId && *senderId == *myUserId;
    } else if (application.isObject()) {
        message.from = stringOf(application.toObject(), "displayName").value_or(QStringLiteral("App"));
    }

    const std::optional<QString> created = stringOf(object, "createdDateTime");
    const std::optional<QDateTime> createdAt = created ? TeamsDates::read(*created) : std::nullopt;
    // A missing date and an unreadable one end here alike, so createdAt is set in both cases.
    message.createdAt = createdAt.value_or(now);

    // Mentions of users only; a list holding anything but objects counts as none.
    for (const QJsonObject &mention : TeamsJson::arrayOfObjects(object.value(QStringLiteral("mentions"))).value_or(QList<QJsonObject>())) {
        const QJsonValue mentioned = mention.value(QStringLiteral("mentioned"));
        // A mention of something other than a user has no "user" object; the chain then ends in an
        // undefined value, which the test below drops.
        const QJsonValue name = mentioned.toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("displayName"));
        if (name.isString())
            message.mentions.append(name.toString());
    }
    message.importance = stringOf(object, "importance").value_or(QStringLiteral("normal"));
    message.webUrl = stringOf(object, "webUrl");
    return message;
}

QJsonObject TeamsMessage::toDict() const
{
    QJsonObject record{
        {QStringLiteral("id"), id},
        {QStringLiteral("chat_id"), chatId},
        {QStringLiteral("content"), content},
        {QStringLiteral("content_type"), contentType},
        {QStringLiteral("from"), from},
        {QStringLiteral("created_at"), TeamsDates::write(createdAt)},
        {QStringLiteral("importance"), importance},
        {QStringLiteral("mentions"), QJsonArray::fromStringList(mentions)},
        {QStringLiteral("is_from_me"), isFromMe},
    };
    // Unlike the fields above, these two keys are left out of the record when there is no value,
    // so a reader must test for them.
    if (fromEmail)
        record.insert(QStringLiteral("from_email"), *fromEmail);
    if (webUrl)
        record.insert(QStringLiteral("web_url"), *webUrl);
    return record;
}
