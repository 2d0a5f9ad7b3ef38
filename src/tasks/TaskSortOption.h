#pragma once

#include "data/TaskItem.h"

#include <QList>
#include <QString>

#include <optional>

// The seven orders of the tasks screen's sort menu. Each has one fixed
// direction; every sort is stable, so equal tasks keep halvornd's order.
enum class TaskSortOption { state, title, project, area, deadline, created, focus };

namespace TaskSortOptions {
const QList<TaskSortOption> &allCases();
QString rawValue(TaskSortOption option);
std::optional<TaskSortOption> fromRaw(const QString &text);
QString label(TaskSortOption option);
// NEXT 0, TODO 1, WAITING 2, SOMEDAY 3, DONE 4, any other text 5 (exact,
// case-sensitive).
int stateRank(const QString &state);
// Sorts stably in the option's order; texts compare locale-aware.
void sort(QList<TaskItem> &tasks, TaskSortOption option);
// The same order over pointers to the tasks: a large list is sorted without
// moving its records.
void sort(QList<const TaskItem *> &tasks, TaskSortOption option);
} // namespace TaskSortOptions
