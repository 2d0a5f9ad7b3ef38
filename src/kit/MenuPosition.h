#pragma once

// A point on the screen where a menu opens, in screen coordinates.
struct MenuPosition {
    double x = 0;
    double y = 0;

    bool operator==(const MenuPosition &) const = default;
};
