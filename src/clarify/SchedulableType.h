#pragma once

#include <QString>

#include <optional>

// What the scheduling popover schedules. Only `project` changes how it
// behaves.
enum class SchedulableType { task, project, area, reminder };

QString schedulableTypeRawValue(SchedulableType type);
std::optional<SchedulableType> schedulableTypeFromRawValue(const QString &rawValue);
