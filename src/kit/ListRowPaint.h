#pragma once

class QPainter;
class QPixmap;
class QRect;
class QStyleOptionViewItem;
class Theme;

// What the settings-style list rows paint around their content: a tint when
// selected (the theme's selection fill) or under the pointer, a divider along the
// bottom, and button glyphs in their boxes.
class ListRowPaint
{
public:
    static void background(QPainter *painter, const QStyleOptionViewItem &option, const Theme &theme);
    static void divider(QPainter *painter, const QRect &row, const Theme &theme);
    // `glyph` (drawn `size` pixels square) at the middle of `box`.
    static void button(QPainter *painter, const QRect &box, const QPixmap &glyph, int size);
    // The width a row's size hint gives: the list's viewport less its
    // spacing on both sides (a list view gives every row its whole width,
    // and a wider hint only adds a horizontal scroll bar); 0 off a list.
    static int rowWidth(const QStyleOptionViewItem &option);
};
