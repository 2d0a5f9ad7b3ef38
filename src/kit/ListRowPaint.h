#pragma once

#include <QColor>

class QPainter;
class QPixmap;
class QRect;
class QStyleOptionViewItem;
class QWidget;
class Theme;

// What the settings-style list rows paint around their content: a tint when
// selected (the theme's selection fill) or under the pointer, a divider along the
// bottom, and button glyphs in their boxes.
class ListRowPaint
{
public:
    static void background(QPainter *painter, const QStyleOptionViewItem &option, const Theme &theme);
    // The colour a list's rows are drawn on: that of the nearest widget at
    // or above the list's viewport that fills its own background (the
    // viewport itself, or the page around a list that draws none). `widget`
    // is the list or its viewport.
    static QColor listBase(const QWidget *widget);
    // The colour a row's texts lie on: the fill background() draws laid
    // over the list's base.
    static QColor surface(const QStyleOptionViewItem &option, const Theme &theme);
    // `color` as a row's text: readable (4.5:1) on surface(), its hue kept.
    static QColor ink(const QStyleOptionViewItem &option, const Theme &theme, const QColor &color);
    static void divider(QPainter *painter, const QRect &row, const Theme &theme);
    // `glyph` (drawn `size` pixels square) at the middle of `box`.
    static void button(QPainter *painter, const QRect &box, const QPixmap &glyph, int size);
    // The width a row's size hint gives: the list's viewport less its
    // spacing on both sides (a list view gives every row its whole width,
    // and a wider hint only adds a horizontal scroll bar); 0 off a list.
    static int rowWidth(const QStyleOptionViewItem &option);
};
