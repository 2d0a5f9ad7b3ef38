#pragma once

#include <QString>

#include <optional>

// The kinds of change a GTDChangeInfo names; their texts are the case names.
enum class GTDChangeType {
    taskCreated,
    taskUpdated,
    taskCompleted,
    taskDeleted,
    taskMoved,
    projectCreated,
    projectUpdated,
    projectCompleted,
    projectDeleted,
    areaUpdated,
    bulkChange,
};

QString gtdChangeTypeText(GTDChangeType type);
std::optional<GTDChangeType> gtdChangeTypeFromText(const QString &text);
