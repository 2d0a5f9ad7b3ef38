#pragma once

#include <QPalette>

class Theme;

// The Qt palette of a theme, for the Fusion style: backgrounds, texts,
// highlight and the bevel shades all come from the theme's colours.
class ThemePalette
{
public:
    static QPalette build(const Theme &theme);
};
