#include "data/sections/MailAccount.h"

#include "platform/ReplyReader.h"

std::optional<MailAccount> MailAccount::fromJson(const QJsonObject &object)
{
    const auto id = ReplyReader::optionalText(object, QStringLiteral("id"));
    const auto name = ReplyReader::optionalText(object, QStringLiteral("name"));
    const auto inbox = ReplyReader::optionalInteger(object, QStringLiteral("inbox_unread"));
    const auto total = ReplyReader::optionalInteger(object, QStringLiteral("total_unread"));
    if (!id || !name || !inbox || !total)
        return std::nullopt;
    return MailAccount{*id, *name, *inbox, *total};
}

QJsonObject MailAccount::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("inbox_unread"), inboxUnread},
                       {QStringLiteral("total_unread"), totalUnread}};
}
