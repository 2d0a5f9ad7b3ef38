/*
 * Builds an area choice from one JSON row, giving a fallback icon, colour and sort order.
 */
#include "data/AreaOption.h"

#include "platform/ReplyReader.h"

AreaOption AreaOption::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    AreaOption a;
    a.id = R::text(o, QStringLiteral("id"));
    // Unlike in AreaInfo, the id is not passed as a fallback here.
    a.name = R::text(o, QStringLiteral("name"));
    a.dir = R::text(o, QStringLiteral("dir"));
    a.icon = R::text(o, QStringLiteral("icon"), QStringLiteral("\U0001F4C1"));
    a.color = R::text(o, QStringLiteral("color"), QStringLiteral("#888888"));
    a.sortOrder = R::integer(o, QStringLiteral("sort_order"), 999);
    return a;
}
