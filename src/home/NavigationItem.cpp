/*
 * Keeps one constant table with the id, title key and icon name of each destination, and answers
 * the lookups from it. Going from an item to its data is a direct index by enum value; going from
 * an id back to an item is a search through the rows.
 */
#include "home/NavigationItem.h"

#include "base/L.h"

#include <array>

namespace {
// A null titleKey marks a title that is not translated: title() then shows the id itself.
struct NavigationRow
{
    NavigationItem item;
    const char *id;
    const char *titleKey;
    const char *icon;
};

// Rows must stand in the enum's order, because rowOf uses the enum value as the index and does not
// compare the item field. A new destination needs its row at the same position and a larger array
// size.
constexpr std::array<NavigationRow, 14> navigationRows{{
    {NavigationItem::Home, "Home", "nav.home", "house.fill"},
    {NavigationItem::Inbox, "Inbox", "nav.inbox", "tray.fill"},
    {NavigationItem::Areas, "Areas", "nav.areas", "square.stack.3d.up.fill"},
    {NavigationItem::Projects, "Projects", "nav.projects", "folder.fill"},
    {NavigationItem::Tasks, "Tasks", "nav.tasks", "checklist"},
    {NavigationItem::Delegates, "Delegates", "nav.delegates", "person.2.fill"},
    {NavigationItem::Lists, "Lists", "nav.lists", "list.bullet.rectangle.fill"},
    {NavigationItem::References, "References", "nav.references", "doc.text.fill"},
    {NavigationItem::Archive, "Archive", "nav.archive", "archivebox.fill"},
    {NavigationItem::Search, "Search", "nav.search", "magnifyingglass"},
    {NavigationItem::Focus, "Focus", "nav.focus", "star.fill"},
    {NavigationItem::Capture, "Capture", "nav.capture", "plus.circle.fill"},
    {NavigationItem::Settings, "Settings", "nav.settings", "gearshape.fill"},
    {NavigationItem::DropTest, "Drop Test", nullptr, "arrow.down.doc.fill"},
}};

const NavigationRow &rowOf(NavigationItem item)
{
    return navigationRows[static_cast<size_t>(item)];
}
} // namespace

const QList<NavigationItem> &Navigation::allItems()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order is that of the table.
    static const QList<NavigationItem> items = [] {
        QList<NavigationItem> list;
        for (const NavigationRow &row : navigationRows)
            list.append(row.item);
        return list;
    }();
    return items;
}

QString Navigation::id(NavigationItem item)
{
    return QString::fromLatin1(rowOf(item).id);
}

std::optional<NavigationItem> Navigation::fromId(const QString &id)
{
    // The comparison is exact: "Inbox" finds its row, while "inbox" or an unknown text gives no
    // value.
    for (const NavigationRow &row : navigationRows)
        if (id == QLatin1String(row.id))
            return row.item;
    return std::nullopt;
}

QString Navigation::title(NavigationItem item)
{
    const NavigationRow &row = rowOf(item);
    if (!row.titleKey)
        return QString::fromLatin1(row.id);
    return L::text(QString::fromLatin1(row.titleKey));
}

QString Navigation::icon(NavigationItem item)
{
    return QString::fromLatin1(rowOf(item).icon);
}
