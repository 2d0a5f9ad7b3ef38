/*
 * Converts layout modes to and from their names and keeps the chosen one in the preferences. One
 * table serves both directions, so a stored name reads back as the same mode; renaming an entry
 * makes values already stored under the old name fall back to Sidebar.
 */
#include "home/LayoutMode.h"

#include "platform/Defaults.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<LayoutMode, const char *>, 4> layoutModeNames{{
    {LayoutMode::Sidebar, "Sidebar"},
    {LayoutMode::TopTabs, "Top Tabs"},
    {LayoutMode::BottomTabs, "Bottom Tabs"},
    {LayoutMode::CompactHorizontal, "Compact"},
}};
} // namespace

const QList<LayoutMode> &Layout::allModes()
{
    static const QList<LayoutMode> modes{LayoutMode::Sidebar, LayoutMode::TopTabs, LayoutMode::BottomTabs,
                                         LayoutMode::CompactHorizontal};
    return modes;
}

QString Layout::rawValue(LayoutMode mode)
{
    for (const auto &[value, name] : layoutModeNames)
        if (value == mode)
            return QString::fromLatin1(name);
    // Reached only by a value outside the table.
    return QStringLiteral("Sidebar");
}

std::optional<LayoutMode> Layout::fromRawValue(const QString &raw)
{
    // The match is exact: "Top Tabs" gives TopTabs, "top tabs" gives nothing.
    for (const auto &[value, name] : layoutModeNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

LayoutMode Layout::stored()
{
    const auto raw = Defaults::standard().string(QString::fromLatin1(preferenceKey));
    if (!raw)
        return LayoutMode::Sidebar;
    return fromRawValue(*raw).value_or(LayoutMode::Sidebar);
}

void Layout::store(LayoutMode mode)
{
    Defaults::standard().setValue(QString::fromLatin1(preferenceKey), rawValue(mode));
}
