/*
 * Converts between TaskState values and their org keywords. The switch in rawValue is the only
 * keyword table: fromRawValue searches it by trying each state from all(), and fromKeyword adds
 * the fallback. A new state therefore has to be added to both the switch and all(), or its keyword
 * will not be recognised.
 */
#include "data/sections/TaskState.h"

QString TaskStates::rawValue(TaskState state)
{
    switch (state) {
    case TaskState::next:
        return QStringLiteral("NEXT");
    case TaskState::todo:
        return QStringLiteral("TODO");
    case TaskState::waiting:
        return QStringLiteral("WAITING");
    case TaskState::someday:
        return QStringLiteral("SOMEDAY");
    case TaskState::project:
        return QStringLiteral("PROJECT");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("TODO");
}

std::optional<TaskState> TaskStates::fromRawValue(const QString &keyword)
{
    for (TaskState state : all()) {
        if (rawValue(state) == keyword)
            return state;
    }
    return std::nullopt;
}

TaskState TaskStates::fromKeyword(const QString &keyword)
{
    return fromRawValue(keyword).value_or(TaskState::todo);
}

QList<TaskState> TaskStates::all()
{
    return {TaskState::next, TaskState::todo, TaskState::waiting, TaskState::someday, TaskState::project};
}
