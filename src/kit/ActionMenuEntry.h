#pragma once

#include <QString>

#include <functional>

// One row of an action menu: its title, symbol, the shortcut text shown at
// its right (a label only) and what it calls.
struct ActionMenuEntry {
    QString objectName;
    QString title;
    QString icon;
    QString shortcut;
    bool isDestructive = false;
    std::function<void()> action;
};
