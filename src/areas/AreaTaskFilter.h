#pragma once

#include "areas/DashboardProject.h"

#include <QList>
#include <QString>

#include <optional>

// The filter of a project row's task list. Its names are shown as written
// in every language.
enum class AreaTaskFilter { all, active, next, done, someday };

namespace AreaTaskFilters {
// In the order the filter menu offers them.
QList<AreaTaskFilter> all();
QString rawValue(AreaTaskFilter filter);
std::optional<AreaTaskFilter> fromRawValue(const QString &raw);
// Whether the filter keeps a task of this state (compared exactly).
bool keeps(AreaTaskFilter filter, const QString &state);
// Every task of the project the rows can show: the open ones in halvornd's
// order, then the done ones.
QList<DashboardTask> everyTask(const DashboardProject &project);
// The project's tasks the filter keeps, in that order.
QList<DashboardTask> apply(AreaTaskFilter filter, const DashboardProject &project);
} // namespace AreaTaskFilters
