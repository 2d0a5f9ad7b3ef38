#pragma once

// The builder of menus opened at a point of a list. It holds nothing and
// builds no menu yet: the task menu rows use TaskContextMenu, and the
// target objects TaskMenuActions and ProjectMenuActions answer menu items.
class GTDMenuBuilder
{
public:
    GTDMenuBuilder() = default;
};
