#pragma once

#include <QList>
#include <QString>

#include <optional>

// How the tasks screen shows its tasks: as a list of groups or as a board.
// Kept in the defaults under "tasksViewMode" as its raw value ("list" or
// "kanban"); any other stored text reads as the list.
enum class TasksViewMode { list, kanban };

namespace TasksViewModes {
inline constexpr const char *defaultsKey = "tasksViewMode";
const QList<TasksViewMode> &allCases();
QString rawValue(TasksViewMode mode);
// The mode whose raw value equals the text exactly.
std::optional<TasksViewMode> fromRaw(const QString &text);
// The stored mode, the list when none or another text is stored.
TasksViewMode stored();
void store(TasksViewMode mode);
} // namespace TasksViewModes
