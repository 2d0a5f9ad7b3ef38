#pragma once

#include <QColor>

// The fixed named colours that some screens use instead of theme colours
// (the sections panel, the home page and its rows, the theme-independent state
// colours). They do not follow the theme.
class NamedColor
{
public:
    static QColor green();
    static QColor blue();
    static QColor orange();
    static QColor purple();
    static QColor red();
    static QColor yellow();
    static QColor pink();
    static QColor white();
    // Primary and secondary label colours: dark grey text, and a mid grey
    // that reads on light and dark backgrounds alike.
    static QColor primary();
    static QColor secondary();
};
