#pragma once

#include <QList>
#include <QString>

#include <optional>

// The four arrangements of the main window. The raw value is also the
// display name and is stored under the preference "layoutMode".
enum class LayoutMode { Sidebar, TopTabs, BottomTabs, CompactHorizontal };

namespace Layout {
inline constexpr const char *preferenceKey = "layoutMode";
const QList<LayoutMode> &allModes();
QString rawValue(LayoutMode mode);
std::optional<LayoutMode> fromRawValue(const QString &raw);
// The stored mode; Sidebar when the key is missing or matches no raw value.
LayoutMode stored();
void store(LayoutMode mode);
} // namespace Layout
