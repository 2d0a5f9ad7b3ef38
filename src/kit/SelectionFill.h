#pragma once

#include <QColor>

class Theme;

// The fill behind the chosen row of any list, board or sidebar: the theme's
// accent, translucent, so that every page marks its choice the same way.
class SelectionFill
{
public:
    static QColor of(const Theme &theme);
};
