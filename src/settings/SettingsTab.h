#pragma once

#include <QList>
#include <QString>

// The eleven tabs of the settings window, in their order.
enum class SettingsTab {
    Profiles,
    General,
    Appearance,
    Permissions,
    InboxSources,
    Integrations,
    AeroSpace,
    Areas,
    Contexts,
    Delegates,
    Checklists,
};

namespace SettingsTabs {
const QList<SettingsTab> &all();
// The tab's label in the active language and its symbol name.
QString title(SettingsTab tab);
QString icon(SettingsTab tab);
// A stable name for object names and tests ("profiles", "inboxSources"...).
QString id(SettingsTab tab);
} // namespace SettingsTabs
