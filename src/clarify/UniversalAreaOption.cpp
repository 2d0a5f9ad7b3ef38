/*
 * Reads one "areas" entry into an option, filling in a folder icon when the entry has none, and
 * orders a list of such options for display.
 */
#include "clarify/UniversalAreaOption.h"

#include "platform/ReplyReader.h"

#include <algorithm>

UniversalAreaOption UniversalAreaOption::fromJson(const QJsonObject &entry)
{
    using R = ReplyReader;
    UniversalAreaOption a;
    a.id = R::text(entry, QStringLiteral("id"));
    a.name = R::text(entry, QStringLiteral("name"));
    a.icon = R::text(entry, QStringLiteral("icon"), QStringLiteral("\U0001F4C1"));
    a.sortOrder = R::integer(entry, QStringLiteral("sort_order"), 999);
    return a;
}

// The list comes by value, so sorting it leaves the caller's list as it was.
QList<UniversalAreaOption> UniversalAreaOption::sorted(QList<UniversalAreaOption> areas)
{
    std::stable_sort(areas.begin(), areas.end(),
                     [](const UniversalAreaOption &a, const UniversalAreaOption &b) { return a.sortOrder < b.sortOrder; });
    return areas;
}
