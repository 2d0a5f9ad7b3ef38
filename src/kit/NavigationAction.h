#pragma once

#include <QtGlobal>

// What the list key handler recognised: a move with its count, a jump, or a
// request.
struct NavigationAction {
    enum class Kind { up, down, top, bottom, previousSection, nextSection, search, help, refresh };

    Kind kind = Kind::down;
    qint64 count = 0; // up and down only

    static NavigationAction up(qint64 count) { return {Kind::up, count}; }
    static NavigationAction down(qint64 count) { return {Kind::down, count}; }
    static NavigationAction plain(Kind kind) { return {kind, 0}; }

    bool operator==(const NavigationAction &) const = default;
};
