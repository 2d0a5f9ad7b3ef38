#pragma once

#include "home/NavigationItem.h"

#include <QColor>

#include <optional>

class AppState;

// The counts on the main window's navigation: Inbox (orange), References
// (blue) and Focus (yellow); no other destination carries one, and a count
// below 1 draws nothing.
class NavigationBadges
{
public:
    static std::optional<qint64> badgeFor(NavigationItem item, const AppState &state);
    static QColor badgeColor(NavigationItem item, const QColor &accent);
};
