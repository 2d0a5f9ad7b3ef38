#pragma once

#include <QList>
#include <QString>

#include <optional>

// The seven controls of the tasks screen's filter bar, in their default
// order. The raw value is the case name; it is what the stored order holds.
enum class FilterToolbarItem { state, area, focus, today, sort, expand, viewMode };

namespace FilterToolbarItems {
const QList<FilterToolbarItem> &allCases();
QString rawValue(FilterToolbarItem item);
// Exactly one of the seven raw values (case-sensitive), else none.
std::optional<FilterToolbarItem> fromRaw(const QString &text);
} // namespace FilterToolbarItems
