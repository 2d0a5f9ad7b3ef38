#pragma once

#include "kit/KanbanColumn.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Which columns the project boards show and in which order: two user
// defaults shared by every project's board, each the lower-case raw values
// joined by commas.
namespace KanbanLayout {
inline constexpr const char *visibleKey = "kanban.visibleColumns";
inline constexpr const char *orderKey = "kanban.columnOrder";
inline constexpr const char *defaultValue = "todo,next,waiting,someday,done";

// The pieces of a stored visible-columns text, as written.
QSet<QString> visibleColumns(const QString &visibleRaw);
// The shown columns in display order: the stored order (pieces upper-cased,
// unknown ones dropped, repeats kept), then missing columns in case order,
// then only the visible ones.
QList<KanbanColumn> orderedColumns(const QString &visibleRaw, const QString &orderRaw);
// The visible-columns text after showing or hiding one column (entries that
// name no column stay), sorted and joined.
QString toggled(const QString &visibleRaw, KanbanColumn column);
// The order text after dropping `source` onto `target` among the shown
// columns, or none when either is not shown or they are the same.
std::optional<QString> moved(const QString &visibleRaw, const QString &orderRaw, KanbanColumn source,
                             KanbanColumn target);

QString storedVisible();
QString storedOrder();
void store(const QString &visibleRaw, const QString &orderRaw);
} // namespace KanbanLayout
