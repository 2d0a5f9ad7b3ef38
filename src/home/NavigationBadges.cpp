#include "home/NavigationBadges.h"

#include "home/AppState.h"
#include "kit/NamedColor.h"

std::optional<qint64> NavigationBadges::badgeFor(NavigationItem item, const AppState &state)
{
    switch (item) {
    case NavigationItem::Inbox:
        return state.metrics().inbox;
    case NavigationItem::References:
        return state.referenceInboxCount();
    case NavigationItem::Focus:
        return state.focusCount();
    default:
        return std::nullopt;
    }
}

QColor NavigationBadges::badgeColor(NavigationItem item, const QColor &accent)
{
    switch (item) {
    case NavigationItem::Inbox:
        return NamedColor::orange();
    case NavigationItem::References:
        return NamedColor::blue();
    case NavigationItem::Focus:
        return NamedColor::yellow();
    default:
        return accent;
    }
}
