#pragma once

#include "settings/AreaDetail.h"
#include "settings/ConfigAreaItem.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// Fills an area's detail for the Areas tab from halvornd's replies: the
// area's own detail, the whole configuration (people and inbox sources),
// and the project and task lists. A reply that is missing leaves its part
// of the detail empty (counts 0).
namespace AreaDetailBuilder {

// An item belongs to area `id` when its "area_id" text is `id`, or else its
// "area" text is.
bool belongsTo(const QJsonObject &item, const QString &id);

AreaDetail build(const ConfigAreaItem &area, const std::optional<QJsonObject> &detail,
                 const std::optional<QJsonObject> &config, const std::optional<QJsonArray> &projects,
                 const std::optional<QJsonArray> &tasks);

} // namespace AreaDetailBuilder
