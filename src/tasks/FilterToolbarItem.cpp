/*
 * Ties each filter bar control to a fixed text and back, with one ordered list serving both as the
 * set of cases and as the search space for reading a text.
 */
#include "tasks/FilterToolbarItem.h"

const QList<FilterToolbarItem> &FilterToolbarItems::allCases()
{
    static const QList<FilterToolbarItem> cases{FilterToolbarItem::state, FilterToolbarItem::area,
                                                FilterToolbarItem::focus, FilterToolbarItem::today,
                                                FilterToolbarItem::sort,  FilterToolbarItem::expand,
                                                FilterToolbarItem::viewMode};
    return cases;
}

QString FilterToolbarItems::rawValue(FilterToolbarItem item)
{
    switch (item) {
    case FilterToolbarItem::state:
        return QStringLiteral("state");
    case FilterToolbarItem::area:
        return QStringLiteral("area");
    case FilterToolbarItem::focus:
        return QStringLiteral("focus");
    case FilterToolbarItem::today:
        return QStringLiteral("today");
    case FilterToolbarItem::sort:
        return QStringLiteral("sort");
    case FilterToolbarItem::expand:
        return QStringLiteral("expand");
    case FilterToolbarItem::viewMode:
        return QStringLiteral("viewMode");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<FilterToolbarItem> FilterToolbarItems::fromRaw(const QString &text)
{
    // Searching through rawValue keeps both directions in step: a new case needs its text there
    // and its place in allCases, or it is not found here. An empty text matches nothing.
    for (FilterToolbarItem item : allCases()) {
        if (rawValue(item) == text)
            return item;
    }
    return std::nullopt;
}
