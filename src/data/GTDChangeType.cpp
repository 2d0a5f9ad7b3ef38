/*
 * Maps change kinds to their texts and back through one table, so both directions agree as long as
 * each kind has one row.
 */
#include "data/GTDChangeType.h"

#include <array>
#include <utility>

namespace {

// The row count is part of the type: a new kind needs a row and a higher number. Raising the
// number alone adds a row with a null name.
constexpr std::array<std::pair<GTDChangeType, const char *>, 11> names{{
    {GTDChangeType::taskCreated, "taskCreated"},
    {GTDChangeType::taskUpdated, "taskUpdated"},
    {GTDChangeType::taskCompleted, "taskCompleted"},
    {GTDChangeType::taskDeleted, "taskDeleted"},
    {GTDChangeType::taskMoved, "taskMoved"},
    {GTDChangeType::projectCreated, "projectCreated"},
    {GTDChangeType::projectUpdated, "projectUpdated"},
    {GTDChangeType::projectCompleted, "projectCompleted"},
    {GTDChangeType::projectDeleted, "projectDeleted"},
    {GTDChangeType::areaUpdated, "areaUpdated"},
    {GTDChangeType::bulkChange, "bulkChange"},
}};

} // namespace

QString gtdChangeTypeText(GTDChangeType type)
{
    for (const auto &[value, name] : names) {
        if (value == type)
            return QLatin1String(name);
    }
    return {};
}

std::optional<GTDChangeType> gtdChangeTypeFromText(const QString &text)
{
    for (const auto &[value, name] : names) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}
