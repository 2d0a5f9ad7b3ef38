/*
 * Paints the pieces of a row with the caller's QPainter and styles labels, buttons and list
 * bodies. The helpers keep no state: symbol() and text() return the right edge of what they drew
 * and textRight() the left edge, so a row is built by passing one result on as the next position.
 * Text drawn by text() and textRight() gets its colour from ink(), which adjusts it to the surface
 * under the painter. Labels have no painter, so setReadableLabelColor() measures against the
 * theme's background instead.
 */
#include "review/ReviewPaint.h"

#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/ListPageBody.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeManager.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyleOptionViewItem>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

void ReviewPaint::fillRounded(QPainter &p, const QRectF &rect, qreal radius, const QColor &color)
{
    // Saved and restored so that the caller's pen, brush and render hints survive the call.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, radius, radius);
    p.restore();
}

int ReviewPaint::symbol(QPainter &p, const QWidget *widget, const QString &name, const QColor &color, int x,
                        const QRect &row, int size)
{
    const QPixmap glyph = HomeStyle::symbol(name, color, size, widget);
    p.drawPixmap(QRect(x, row.center().y() - size / 2, size, size), glyph);
    return x + size;
}

namespace {

// `color` as text of `font` reads on `background`: 4.5:1, or 3:1 for large
// text (18 points, or 14 points and bold).
QColor reviewReadable(const QColor &color, const QFont &font, const QColor &background)
{
    // pointSizeF() is -1 for a font sized in pixels, so the pixels are converted at 0.75 points
    // each: 24 pixels count as 18 points and therefore as large text.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    const bool large = points >= 18 || (points >= 14 && font.weight() >= QFont::DemiBold);
    return Contrast::readable(color, background, large ? Contrast::largeText : Contrast::bodyText);
}

} // namespace

QColor ReviewPaint::ink(const QPainter &p, const QFont &font, const QColor &color, const QColor &under)
{
    // The surface the painter draws on: the nearest background filled at or
    // above the widget (a list's viewport, or the page around a list that
    // fills none). Where it is not a widget (a cached picture) the colour is
    // drawn as it is.
    const auto *surface = dynamic_cast<const QWidget *>(p.device());
    if (!surface)
        return color;
    const QColor base = ListRowPaint::listBase(surface);
    // A tint may be translucent, so it is first laid over the base and the contrast is measured
    // against the result. The default QColor is invalid and means there is no tint.
    return reviewReadable(color, font, under.isValid() ? Contrast::over(under, base) : base);
}

void ReviewPaint::setReadableLabelColor(QLabel *label, const QColor &color)
{
    // Without a current theme there is no background to measure against, and the colour is used as
    // given.
    const Theme *theme = ThemeManager::shared().currentTheme();
    setLabelColor(label, theme ? reviewReadable(color, label->font(), theme->background()) : color);
}

int ReviewPaint::text(QPainter &p, const QFont &font, const QColor &color, const QString &text, int x,
                      const QRect &row, int width, const QColor &under)
{
    // Returning `x` unchanged lets a row go on with its next piece as if this one were not there.
    if (width <= 0 || text.isEmpty())
        return x;
    const QFontMetrics m(font);
    const QString shown = m.elidedText(text, Qt::ElideRight, width);
    // The returned edge follows the text actually shown but never passes `x` + `width`, even if
    // the elided text is wider. A text 60 wide in a `width` of 100 returns `x` + 60.
    const int w = qMin(width, m.horizontalAdvance(shown));
    p.save();
    p.setFont(font);
    p.setPen(ink(p, font, color, under));
    p.drawText(QRect(x, row.top(), w + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.restore();
    return x + w;
}

int ReviewPaint::textRight(QPainter &p, const QFont &font, const QColor &color, const QString &text, int right,
                           const QRect &row, const QColor &under)
{
    // Nothing is elided here: the text takes its full width, so the caller has to leave room. With
    // `right` at 200 and a text 50 wide the result is 150, the limit for what stands to its left.
    const int w = QFontMetrics(font).horizontalAdvance(text);
    p.save();
    p.setFont(font);
    p.setPen(ink(p, font, color, under));
    p.drawText(QRect(right - w, row.top(), w + 1, row.height()), Qt::AlignRight | Qt::AlignVCenter, text);
    p.restore();
    return right - w;
}

int ReviewPaint::width(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int ReviewPaint::rowWidth(const QStyleOptionViewItem &option, int fallback)
{
    // The viewport leaves out the scroll bars and the frame. The minimum of 1 keeps the width
    // positive while the view has no size yet.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return qMax(1, view->viewport()->width());
    return fallback;
}

void ReviewPaint::setLabelColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void ReviewPaint::styleListPageBody(ListPageBody *body, const QString &symbol, const QColor &secondary)
{
    // The pixmap, fonts and colours are fixed at the time of the call, so a later change of theme
    // or font scale shows only after calling this again.
    body->emptySymbol()->setPixmap(HomeStyle::symbol(symbol, HomeStyle::withAlpha(secondary, 0.5),
                                                     qRound(FontScaleManager::shared().scaled(48)), body));
    body->emptyTitle()->setFont(HomeStyle::font(15, QFont::DemiBold));
    setLabelColor(body->emptyTitle(), secondary);
    body->emptyText()->setFont(HomeStyle::font(12));
    setLabelColor(body->emptyText(), HomeStyle::withAlpha(secondary, 0.7));
    setLabelColor(body->notice(), NamedColor::red());
}

void ReviewPaint::styleSymbolButton(QToolButton *button, const QString &symbol, const QColor &color, int size)
{
    button->setAutoRaise(true);
    button->setIcon(QIcon(HomeStyle::symbol(symbol, color, size, button)));
    button->setIconSize(QSize(size, size));
}

QColor ReviewPaint::teal()
{
    // A fixed colour that does not follow the theme.
    return QColor(48, 176, 199);
}
