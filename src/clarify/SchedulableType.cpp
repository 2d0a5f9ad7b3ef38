/*
 * Converts the schedulable types to their raw texts and back.
 */
#include "clarify/SchedulableType.h"

QString schedulableTypeRawValue(SchedulableType type)
{
    switch (type) {
    case SchedulableType::task:
        return QStringLiteral("task");
    case SchedulableType::project:
        return QStringLiteral("project");
    case SchedulableType::area:
        return QStringLiteral("area");
    case SchedulableType::reminder:
        return QStringLiteral("reminder");
    }
    return QString();
}

std::optional<SchedulableType> schedulableTypeFromRawValue(const QString &rawValue)
{
    // This list is separate from the switch above: a new type missing here would have a text but
    // could not be read back from it. Matching is exact, so "Task" gives none.
    for (SchedulableType type :
         {SchedulableType::task, SchedulableType::project, SchedulableType::area, SchedulableType::reminder}) {
        if (schedulableTypeRawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}
