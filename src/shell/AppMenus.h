#pragma once

#include <functional>

class QMenuBar;
class QWidget;

// The menu bar every top-level window carries (there is no single global menu
// bar on Linux). Window commands post their window-request notification on
// the main thread and do nothing else; the rest call the actions given.
// Shortcuts use Ctrl.
class AppMenus
{
public:
    struct Actions
    {
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void()> increaseFontSize;
        std::function<void()> decreaseFontSize;
        std::function<void()> resetFontSize;
    };

    static QMenuBar *build(const Actions &actions, QWidget *parent);
};
