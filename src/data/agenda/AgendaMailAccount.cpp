/*
 * Builds a mail account from one JSON row, refusing a row without a name.
 */
#include "data/agenda/AgendaMailAccount.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

std::optional<AgendaMailAccount> AgendaMailAccount::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    const auto name = R::optionalText(row, QStringLiteral("name"));
    if (!name)
        return std::nullopt;
    AgendaMailAccount a;
    a.name = *name;
    // The argument of value_or is evaluated first, so make() runs even when the row has an id.
    a.id = R::optionalText(row, QStringLiteral("id")).value_or(NewRecordId::make());
    a.inboxUnread = R::integer(row, QStringLiteral("inbox_unread"));
    a.totalUnread = R::integer(row, QStringLiteral("total_unread"));
    return a;
}
