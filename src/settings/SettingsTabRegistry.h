#pragma once

#include "settings/SettingsTab.h"

#include <QWidget>

#include <functional>

class ConfigBinding;

// Where the tabs that other parts of Tarsel build plug into the settings
// window (Permissions, Inbox Sources, AeroSpace, Areas, Contexts, Delegates,
// Checklists). A tab without a factory is left out of the window. Set the
// factories at start-up, on the main thread, before a window is built.
class SettingsTabRegistry
{
public:
    struct Context
    {
        // The window's configuration record and its save action, for the
        // tabs that edit the record (Contexts, Delegates).
        ConfigBinding *config = nullptr;
        std::function<void()> onSave;
    };
    using Factory = std::function<QWidget *(const Context &context)>;

    static void setFactory(SettingsTab tab, Factory factory);
    static Factory factory(SettingsTab tab);
    static void clear();
};
