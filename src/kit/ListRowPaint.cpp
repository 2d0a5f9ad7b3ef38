/*
 * Paints the parts around a row's content and works out which colour lies beneath its text.
 * listBase() finds the list's own ground, surface() lays the row's tint over it, and ink() adjusts
 * a text colour to the result. The state checks in surface() must match those in background(), or
 * ink() would adjust to a colour that is not on screen.
 */
#include "kit/ListRowPaint.h"

#include "kit/Contrast.h"
#include "kit/Theme.h"
#include "kit/SelectionFill.h"

#include <QAbstractScrollArea>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>

#include <algorithm>

void ListRowPaint::background(QPainter *painter, const QStyleOptionViewItem &option, const Theme &theme)
{
    // Selection is tested first, so a selected row under the pointer gets the selection fill
    // alone.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, SelectionFill::of(theme));
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, theme.backgroundSecondary());
    }
}

QColor ListRowPaint::listBase(const QWidget *widget)
{
    const QWidget *w = widget;
    // A scroll area's rows are drawn on its viewport, so the walk starts there; a viewport passed
    // in directly is its own start.
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget))
        w = area->viewport();
    for (; w; w = w->parentWidget()) {
        // A window ends the walk even if it does not fill its background.
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    // Reached for a null widget; surface() then falls back to the theme's background.
    return {};
}

QColor ListRowPaint::surface(const QStyleOptionViewItem &option, const Theme &theme)
{
    const QColor listed = listBase(option.widget);
    const QColor base = listed.isValid() ? listed : theme.background();
    if (option.state & QStyle::State_Selected)
        return Contrast::over(SelectionFill::of(theme), base);
    if (option.state & QStyle::State_MouseOver)
        return Contrast::over(theme.backgroundSecondary(), base);
    return base;
}

QColor ListRowPaint::ink(const QStyleOptionViewItem &option, const Theme &theme, const QColor &color)
{
    return Contrast::readable(color, surface(option, theme));
}

void ListRowPaint::divider(QPainter *painter, const QRect &row, const Theme &theme)
{
    painter->setPen(theme.divider());
    painter->drawLine(row.bottomLeft(), row.bottomRight());
}

void ListRowPaint::button(QPainter *painter, const QRect &box, const QPixmap &glyph, int size)
{
    // Keeps even sizes centred, as QRect::center() rounds down: in a box covering 0 to 23 the
    // centre is 11, and a 16 pixel glyph starts at 11 - 7 = 4, leaving 4 pixels on each side.
    const int half = (size - 1) / 2;
    painter->drawPixmap(QRect(box.center().x() - half, box.center().y() - half, size, size), glyph);
}

int ListRowPaint::rowWidth(const QStyleOptionViewItem &option)
{
    const auto *list = qobject_cast<const QListView *>(option.widget);
    if (!list)
        return 0;
    // A 400 pixel viewport with spacing 4 gives 392; the lower bound keeps a very narrow view from
    // yielding a negative width.
    return std::max(0, list->viewport()->width() - 2 * list->spacing());
}
