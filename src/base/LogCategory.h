#pragma once

#include <QString>
#include <optional>

// The structured logger's categories; the raw value is the case name.
enum class LogCategory { App, Permissions, Onboarding, Daemon, Sync, Ui, Network, Storage, Error };

QString logCategoryRawValue(LogCategory category);
// A category from its raw value; none for any other text.
std::optional<LogCategory> logCategoryFromRawValue(const QString &rawValue);
