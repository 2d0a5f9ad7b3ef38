#pragma once

#include "home/NavigationItem.h"

#include <QColor>

#include <optional>

class AppState;

// The counts on the main window's navigation: Inbox (orange), References
// (blue) and Focus (yellow); no other destination carries one, and a count
// below 1 draws nothing. A count halvornd did not answer for is not known:
// its badge shows a dash, never a number that may be wrong or nothing,
// which would read as 0.
class NavigationBadges
{
public:
    // The badge of a count that is not known.
    static constexpr qint64 notKnown = -1;

    static std::optional<qint64> badgeFor(NavigationItem item, const AppState &state);
    static QColor badgeColor(NavigationItem item, const QColor &accent);
    // The capsule's fill: the item's colour, or `muted` (the theme's
    // secondary grey) for a count that is not known.
    static QColor fill(NavigationItem item, std::optional<qint64> badge, const QColor &accent, const QColor &muted);
    // What a badge shows: the count when it is 1 or more, a dash when it is
    // not known, nothing otherwise.
    static QString text(std::optional<qint64> badge);
    // What a badge says to a screen reader and its tip.
    static QString spokenText(std::optional<qint64> badge);
};
