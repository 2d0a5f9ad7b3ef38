/*
 * Converts the tasks view mode to text and back and keeps it in the user defaults. Loading passes
 * the stored text to fromRaw, which compares it with rawValue of each listed case, so the spelling
 * lives in rawValue alone.
 */
#include "data/TasksViewMode.h"

#include "platform/Defaults.h"

const QList<TasksViewMode> &TasksViewModes::allCases()
{
    static const QList<TasksViewMode> cases{TasksViewMode::list, TasksViewMode::kanban};
    return cases;
}

QString TasksViewModes::rawValue(TasksViewMode mode)
{
    // A mode without a branch here would be written as "list".
    return mode == TasksViewMode::kanban ? QStringLiteral("kanban") : QStringLiteral("list");
}

std::optional<TasksViewMode> TasksViewModes::fromRaw(const QString &text)
{
    for (TasksViewMode mode : allCases()) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

TasksViewMode TasksViewModes::stored()
{
    const auto text = Defaults::standard().string(QLatin1String(defaultsKey));
    return text ? fromRaw(*text).value_or(TasksViewMode::list) : TasksViewMode::list;
}

void TasksViewModes::store(TasksViewMode mode)
{
    Defaults::standard().setValue(QLatin1String(defaultsKey), rawValue(mode));
}
