/*
 * Turns the counts in AppState into a badge's value, text, spoken form and colours. Callers take
 * the value from badgeFor and hand it to the other functions, which tell three cases apart: no
 * value (the item has no badge), notKnown, and a real count.
 */
#include "home/NavigationBadges.h"

#include "base/L.h"
#include "home/AppState.h"
#include "kit/NamedColor.h"

std::optional<qint64> NavigationBadges::badgeFor(NavigationItem item, const AppState &state)
{
    switch (item) {
    case NavigationItem::Inbox:
        return state.metricsKnown() ? state.metrics().inbox : notKnown;
    case NavigationItem::References:
        return state.referenceInboxCountKnown() ? state.referenceInboxCount() : notKnown;
    case NavigationItem::Focus:
        return state.focusCountKnown() ? state.focusCount() : notKnown;
    default:
        return std::nullopt;
    }
}

QString NavigationBadges::text(std::optional<qint64> badge)
{
    // Tested before the range check, which would turn notKnown (-1) into an empty string. So -1
    // gives the dash, 0 gives nothing and 3 gives "3"; an empty optional does not equal notKnown.
    if (badge == notKnown)
        return QStringLiteral("–");
    return badge && *badge >= 1 ? QString::number(*badge) : QString();
}

QString NavigationBadges::spokenText(std::optional<qint64> badge)
{
    return badge == notKnown ? L::text(QStringLiteral("home.countNotKnown")) : text(badge);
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

QColor NavigationBadges::fill(NavigationItem item, std::optional<qint64> badge, const QColor &accent, const QColor &muted)
{
    return badge == notKnown ? muted : badgeColor(item, accent);
}
