#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class ListPageBody;
class QLabel;
class QPainter;
class QStyleOptionViewItem;
class QToolButton;
class QWidget;

// Small painting and styling helpers shared by the review screens' row
// delegates and headers. Colours come from the theme around the widget
// (HomeStyle), sizes follow the global font scale.
class ReviewPaint
{
public:
    static void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);
    // The glyph centred vertically at `x` inside `row`; returns its right edge.
    static int symbol(QPainter &painter, const QWidget *widget, const QString &name, const QColor &color, int x,
                      const QRect &row, int size);
    // `color` as the text of `font` reads on the widget the painter draws
    // on (4.5:1, 3:1 for large text), its hue kept; unchanged where the
    // painter draws on no widget. `under` is a fill the row lays between
    // the widget's background and the text (its selection or hover tint).
    static QColor ink(const QPainter &painter, const QFont &font, const QColor &color, const QColor &under = QColor());
    // The text elided to `width`, left-aligned, vertically centred in `row`,
    // in `color` made readable (ink()); returns its right edge.
    static int text(QPainter &painter, const QFont &font, const QColor &color, const QString &text, int x,
                    const QRect &row, int width, const QColor &under = QColor());
    // A text drawn right-aligned against `right`; returns its left edge.
    static int textRight(QPainter &painter, const QFont &font, const QColor &color, const QString &text, int right,
                         const QRect &row, const QColor &under = QColor());
    static int width(const QFont &font, const QString &text);
    // The width a row takes: the list's visible width, so rows never reach
    // under a horizontal scroll bar (the fallback when there is no list).
    static int rowWidth(const QStyleOptionViewItem &option, int fallback);

    static void setLabelColor(QLabel *label, const QColor &color);
    // The same for a coloured label on the page: the colour made readable on
    // the theme's background for the label's font (as ink()).
    static void setReadableLabelColor(QLabel *label, const QColor &color);
    // A flat tool button showing a symbol in the secondary colour.
    static void styleSymbolButton(QToolButton *button, const QString &symbol, const QColor &color, int size);
    // A review page's list body in the theme: its failure line in red, its
    // empty state's `symbol`, title and text in shades of `secondary`.
    static void styleListPageBody(ListPageBody *body, const QString &symbol, const QColor &secondary);
    static QColor teal();
};
