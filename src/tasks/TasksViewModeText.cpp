/*
 * Looks up a view mode's label by key.
 */
#include "tasks/TasksViewModeText.h"

#include "base/L.h"

QString TasksViewModeText::label(TasksViewMode mode)
{
    // Any mode except kanban gets the list label.
    return L::text(mode == TasksViewMode::kanban ? QStringLiteral("kanban.boardView") : QStringLiteral("kanban.listView"));
}
