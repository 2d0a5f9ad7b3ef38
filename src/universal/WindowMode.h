#pragma once

#include "universal/KeyBinding.h"
#include "universal/KeyEvent.h"

#include <QList>
#include <QString>

class QWidget;

// A mode of the universal window: its name and symbol, the view shown in the
// window's content area, the keys listed in the help overlay, its handling of
// key presses, and the switches that change the window around it. The window
// makes a new mode value each time the mode is switched to; a mode's state
// lives in the view its content() builds.
class WindowMode
{
public:
    virtual ~WindowMode() = default;

    virtual QString modeIdentifier() const = 0;
    virtual QString title() const = 0;
    // A symbol name (SymbolIcon).
    virtual QString icon() const = 0;
    // A new widget; the caller owns it.
    virtual QWidget *content() = 0;
    // For display only.
    virtual QList<KeyBinding> keyBindings() const = 0;
    // True when the mode handled the key and it goes no further.
    virtual bool onKeyPress(const KeyEvent &event) = 0;
    virtual void onAppear() {}
    virtual void onDisappear() {}
    // The header's close button closes the window only while true.
    virtual bool canClose() const { return true; }
    // False hides the whole header (tabs, help and close buttons).
    virtual bool showModeTabs() const { return true; }
    // When given (a new widget the caller owns), shown instead of the
    // window's footer.
    virtual QWidget *customFooter() { return nullptr; }
};
