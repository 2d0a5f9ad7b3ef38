/*
 * Maps each settings tab to its place in the window, its label, its symbol and its id.
 * SettingsView walks the list to build its rows and asks the three lookups for each tab it adds.
 * Nothing here keeps state apart from the list, which is built once.
 */
#include "settings/SettingsTab.h"

#include "base/L.h"

const QList<SettingsTab> &SettingsTabs::all()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // A new enumerator has to be added here as well, or the window does not offer it.
    static const QList<SettingsTab> tabs = {
        SettingsTab::Profiles,     SettingsTab::General,   SettingsTab::Appearance, SettingsTab::Permissions,
        SettingsTab::InboxSources, SettingsTab::Integrations, SettingsTab::AeroSpace, SettingsTab::Areas,
        SettingsTab::Contexts,     SettingsTab::Delegates, SettingsTab::Checklists,
    };
    return tabs;
}

QString SettingsTabs::title(SettingsTab tab)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // missing tab. The text is looked up at each call; a caller that stores it keeps the old one.
    switch (tab) {
    case SettingsTab::Profiles: return L::Settings::profiles();
    case SettingsTab::General: return L::Settings::general();
    case SettingsTab::Appearance: return L::Appearance::title();
    case SettingsTab::Permissions: return L::Permissions::title();
    case SettingsTab::InboxSources: return L::Settings::inboxSources();
    case SettingsTab::Integrations: return L::Settings::integrations();
    case SettingsTab::AeroSpace: return L::Settings::aeroSpace();
    case SettingsTab::Areas: return L::Nav::areas();
    case SettingsTab::Contexts: return L::Settings::contexts();
    case SettingsTab::Delegates: return L::Settings::delegates();
    case SettingsTab::Checklists: return L::Checklist::title();
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

QString SettingsTabs::icon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::Profiles: return QStringLiteral("person.crop.rectangle.stack");
    case SettingsTab::General: return QStringLiteral("gear");
    case SettingsTab::Appearance: return QStringLiteral("paintbrush");
    case SettingsTab::Permissions: return QStringLiteral("lock.fill");
    case SettingsTab::InboxSources: return QStringLiteral("tray.2.fill");
    case SettingsTab::Integrations: return QStringLiteral("link");
    case SettingsTab::AeroSpace: return QStringLiteral("rectangle.3.group");
    case SettingsTab::Areas: return QStringLiteral("folder");
    case SettingsTab::Contexts: return QStringLiteral("tag");
    case SettingsTab::Delegates: return QStringLiteral("person.2");
    case SettingsTab::Checklists: return QStringLiteral("checklist");
    }
    return {};
}

QString SettingsTabs::id(SettingsTab tab)
{
    // These are not translated. SettingsView derives object names from them, so "areas" gives
    // "areasScroll", and renaming one changes what a lookup by name finds.
    switch (tab) {
    case SettingsTab::Profiles: return QStringLiteral("profiles");
    case SettingsTab::General: return QStringLiteral("general");
    case SettingsTab::Appearance: return QStringLiteral("appearance");
    case SettingsTab::Permissions: return QStringLiteral("permissions");
    case SettingsTab::InboxSources: return QStringLiteral("inboxSources");
    case SettingsTab::Integrations: return QStringLiteral("integrations");
    case SettingsTab::AeroSpace: return QStringLiteral("aeroSpace");
    case SettingsTab::Areas: return QStringLiteral("areas");
    case SettingsTab::Contexts: return QStringLiteral("contexts");
    case SettingsTab::Delegates: return QStringLiteral("delegates");
    case SettingsTab::Checklists: return QStringLiteral("checklists");
    }
    return {};
}
