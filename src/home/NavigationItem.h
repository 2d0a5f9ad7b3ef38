#pragma once

#include <QList>
#include <QString>

#include <optional>

// The fourteen destinations of the main window, in declaration order. The
// raw value (navigationItemId) is stored in the tab order file and carried
// by a dragged tab.
enum class NavigationItem {
    Home,
    Inbox,
    Areas,
    Projects,
    Tasks,
    Delegates,
    Lists,
    References,
    Archive,
    Search,
    Focus,
    Capture,
    Settings,
    DropTest,
};

namespace Navigation {
const QList<NavigationItem> &allItems();
QString id(NavigationItem item);
// The item whose raw value equals the text exactly (case-sensitive).
std::optional<NavigationItem> fromId(const QString &id);
// Looked up in the string table at each call; "Drop Test" is never translated.
QString title(NavigationItem item);
QString icon(NavigationItem item);
} // namespace Navigation
