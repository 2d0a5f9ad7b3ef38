/*
 * Maps an optional number to a horizon and fills the badge from it, or hides the widget when there
 * is nothing to show.
 */
#include "capture/HorizonBadge.h"

#include "capture/CaptureBadgeRow.h"
#include "capture/GTDHorizon.h"

HorizonBadge::HorizonBadge(std::optional<int> horizon, BadgeSize size, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HorizonBadge"));
    const auto value = horizon ? GTDHorizons::fromRawValue(*horizon) : std::nullopt;
    m_shown = value && *value != GTDHorizon::none;
    // Returning here keeps the dereferences of value below valid. The explicit hide() also keeps
    // the badge hidden when its parent is shown.
    if (!m_shown) {
        hide();
        return;
    }
    const bool compact = size == BadgeSize::compact;
    setToolTip(GTDHorizons::helpText(*value));
    setAccessibleName(GTDHorizons::shortLabel(*value));
    CaptureBadgeRow::fill(this, GTDHorizons::symbol(*value), GTDHorizons::color(*value), GTDHorizons::shortLabel(*value),
                          compact ? 9 : 10, compact ? 4 : 6, compact ? 2 : 3, 2, true);
}

#include "moc_HorizonBadge.cpp"
