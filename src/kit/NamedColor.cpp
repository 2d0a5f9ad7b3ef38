/*
 * Returns fixed colours, each built afresh from constants on every call. No theme, palette or
 * other state is read, so a caller gets the same value in light and dark mode.
 */
#include "kit/NamedColor.h"

QColor NamedColor::green()
{
    return QColor(0x34, 0xc7, 0x59);
}

QColor NamedColor::blue()
{
    return QColor(0x00, 0x7a, 0xff);
}

QColor NamedColor::orange()
{
    return QColor(0xff, 0x95, 0x00);
}

QColor NamedColor::purple()
{
    return QColor(0xaf, 0x52, 0xde);
}

QColor NamedColor::red()
{
    return QColor(0xff, 0x3b, 0x30);
}

QColor NamedColor::yellow()
{
    return QColor(0xff, 0xcc, 0x00);
}

QColor NamedColor::pink()
{
    return QColor(0xff, 0x2d, 0x55);
}

QColor NamedColor::white()
{
    return QColor(Qt::white);
}

QColor NamedColor::primary()
{
    return QColor(0x1d, 0x1d, 0x1f);
}

QColor NamedColor::secondary()
{
    return QColor(0x8e, 0x8e, 0x93);
}
