#pragma once

#include "home/NavigationItem.h"

#include <functional>

class AppState;
class QWidget;

// The pages of the main window, one factory per destination. The main
// window builds the home page itself; every other screen plugs its page in
// with setFactory, normally from the application's start-up code, since the
// screens sit beside this library and not below it. A destination without a
// factory shows its title and nothing else.
class MainPageRegistry
{
public:
    struct Context
    {
        AppState *appState = nullptr;
        // Switches the main window to another page.
        std::function<void(NavigationItem)> navigate;
    };
    using Factory = std::function<QWidget *(const Context &context)>;

    static void setFactory(NavigationItem item, Factory factory);
    static void clearFactory(NavigationItem item);
    static bool hasFactory(NavigationItem item);
    // A new page for the destination; its object name is "page:" and the
    // item's id.
    static QWidget *createPage(NavigationItem item, const Context &context);
};
