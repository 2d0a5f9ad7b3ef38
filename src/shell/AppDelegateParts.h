#pragma once

#include <QString>

class QWidget;

// What the application delegate's sources (AppDelegate.cpp for the launch,
// quit and notices, AppDelegateWindows.cpp for the windows) share.
namespace AppDelegateParts {

// The kind of a standard window, kept on the window for its placement, and
// the title it was built with.
inline constexpr char kWindowKindProperty[] = "tarselWindowKind";
inline constexpr char kWindowTitleProperty[] = "tarselWindowTitle";

// Shows the window, raised and active.
void activate(QWidget *window);

} // namespace AppDelegateParts
