#pragma once

#include <QColor>

class Theme;

// One colour of a theme by its role (Theme::background, Theme::gtdNext...),
// so a view can paint from whichever theme is current when it paints.
using ThemeColorRole = QColor (Theme::*)() const;
