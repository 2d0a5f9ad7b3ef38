#pragma once

#include "projects/ProjectTask.h"

#include <QList>
#include <QString>

#include <optional>

// The five tabs of the project detail. The raw value is the tab's label;
// the stored order ("projectDetailTabOrder") keeps the raw values in lower
// case, joined by commas.
enum class ProjectTab { kanban, details, states, timeline, reference };

// The task filter of the Kanban tab; the raw value is the menu's text.
enum class ProjectTaskFilter { all, active, next, done, someday };

namespace ProjectTabs {
inline constexpr const char *orderKey = "projectDetailTabOrder";
inline constexpr const char *defaultOrder = "kanban,details,states,timeline,reference";

const QList<ProjectTab> &allCases();
QString rawValue(ProjectTab tab);
// The tab's label in the interface language (the raw value in English).
QString title(ProjectTab tab);
// Exact, case-sensitive: "Kanban" names a tab, "kanban" none.
std::optional<ProjectTab> fromRaw(const QString &text);
QString symbolName(ProjectTab tab);

// The tabs in a stored order: pieces capitalized and matched exactly (a
// piece with a blank matches nothing), tabs named twice kept twice, missing
// tabs appended in default order.
QList<ProjectTab> ordered(const QString &storedOrder);
// The order after dragging `source` onto `target` (the dragged tab takes
// the target's place), or none when either is missing or they are the same.
std::optional<QList<ProjectTab>> moved(const QList<ProjectTab> &order, ProjectTab source, ProjectTab target);
QString storedText(const QList<ProjectTab> &order);

// The stored order from the user defaults.
QList<ProjectTab> currentOrder();
void storeOrder(const QList<ProjectTab> &order);
} // namespace ProjectTabs

namespace ProjectTaskFilters {
const QList<ProjectTaskFilter> &allCases();
QString rawValue(ProjectTaskFilter filter);
// The filter's menu text in the interface language (the raw value in English).
QString title(ProjectTaskFilter filter);
std::optional<ProjectTaskFilter> fromRaw(const QString &text);
bool matches(ProjectTaskFilter filter, const QString &state);
QList<ProjectTask> filtered(ProjectTaskFilter filter, const QList<ProjectTask> &tasks);
} // namespace ProjectTaskFilters
