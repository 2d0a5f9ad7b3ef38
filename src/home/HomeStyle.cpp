/*
 * Supplies colours, fonts, tinted symbols and capsule painting to widgets. Colours are looked up
 * from the theme around the widget at each call, so a caller that keeps one must ask again after a
 * theme change.
 */
#include "home/HomeStyle.h"

#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/PaintBands.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QWidget>

QColor HomeStyle::primary(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).text();
}

QColor HomeStyle::secondary(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).textSecondary();
}

QColor HomeStyle::accent(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).accent();
}

QColor HomeStyle::withAlpha(QColor color, double opacity)
{
    // The opacity multiplies the alpha already there: 0.5 on a half-transparent colour gives 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor HomeStyle::readableOn(const QColor &text, const QColor &fill, const QWidget *widget)
{
    // The fill may be translucent, so it is laid over the background first; contrast has to be
    // measured against the colour really seen.
    return Contrast::readable(text, Contrast::over(fill, ThemeAwareView::themeFor(widget).background()));
}

QFont HomeStyle::font(double size, QFont::Weight weight, bool scaled)
{
    QFont f;
    // Qt refuses a pixel size of 0 or less, hence the floor of 1.
    f.setPixelSize(qMax(1, qRound(scaled ? FontScaleManager::shared().scaled(size) : size)));
    f.setWeight(weight);
    return f;
}

QPixmap HomeStyle::symbol(const QString &name, const QColor &color, int size, const QWidget *widget)
{
    // Rows paint the same few glyphs over and over; tinting one costs an SVG
    // render, so each is made once per colour, size and pixel ratio.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // The key must name everything that changes the pixels, alpha included, or one symbol would be
    // shown in place of another.
    const QString key = QStringLiteral("homeSymbol:%1:%2:%3:%4").arg(name).arg(color.rgba()).arg(size).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = SymbolIcon::pixmap(name, color, size, ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

int HomeStyle::capsuleWidth(const QFont &font, const QString &text, int hPadding)
{
    return QFontMetrics(font).horizontalAdvance(text) + 2 * hPadding;
}

void HomeStyle::drawCapsule(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &textColor,
                            const QFont &font, const QString &text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Half the height as radius makes both ends full half circles.
    const qreal radius = rect.height() / 2;
    PaintBands::drawRoundedRect(painter, rect, radius);
    painter.setPen(textColor);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}
