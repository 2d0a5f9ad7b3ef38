#pragma once

#include <QString>
#include <optional>

class QObject;
class QWidget;

// The window appearance of the theme manager's current theme: a light theme
// gives white windows, a dark one the dark background (red 0.102,
// green 0.106, blue 0.149), with text colours to match. Root views are
// wrapped in ThemeAwareView, which gives them the theme's palette.
class Theming
{
public:
    // Whether the current theme is dark.
    static bool isDark();
    // Whether a theme object (the object of a theme change) is dark; none
    // when the object is not a theme.
    static std::optional<bool> isDarkTheme(const QObject *theme);
    static QString themeName(const QObject *theme);
    static void applyAppearance(QWidget *window, bool dark);
    // Gives the whole application the palette of a theme (the object of a
    // theme change, else the current theme), so windows of their own that
    // no root view wraps (popup and context menus, message boxes, tool
    // tips) follow the theme too.
    static void applyApplicationPalette(const QObject *theme = nullptr);
    // Wraps a window's root view so it follows the current theme.
    static QWidget *wrap(QWidget *rootView);
};
