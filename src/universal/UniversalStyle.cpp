/*
 * Turns a theme role, a base size or a symbol name into a ready colour, font or pixmap, and writes
 * colours into a widget's palette. Colours come from the theme found for the given widget, and
 * sizes from the font scale at the moment of the call. A result does not follow later changes, so
 * callers ask again and reapply it when the theme or scale changes.
 */
#include "universal/UniversalStyle.h"

#include "kit/FontScaleManager.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPixmapCache>
#include <QWidget>

QColor UniversalStyle::primary(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).text();
}

QColor UniversalStyle::secondary(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).textSecondary();
}

QColor UniversalStyle::accent(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).accent();
}

QColor UniversalStyle::windowBackground(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).background();
}

QColor UniversalStyle::controlBackground(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).backgroundSecondary();
}

QColor UniversalStyle::divider(const QWidget *widget)
{
    return ThemeAwareView::themeFor(widget).divider();
}

QColor UniversalStyle::withAlpha(QColor color, double opacity)
{
    // Multiplies rather than replaces, so a translucent colour keeps its share: alpha 0.5 with
    // opacity 0.5 gives 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont UniversalStyle::font(double size, QFont::Weight weight)
{
    QFont f;
    // A pixel size must be above zero, so a scaled size of 0.3, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(FontScaleManager::shared().scaled(size))));
    f.setWeight(weight);
    return f;
}

QFont UniversalStyle::monospaced(double size)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(qMax(1, qRound(FontScaleManager::shared().scaled(size))));
    return f;
}

QPixmap UniversalStyle::symbol(const QString &name, const QColor &color, int size, const QWidget *widget)
{
    // Rows paint the same few glyphs again and again; each tinted glyph is
    // rendered once per colour, size and pixel ratio.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // The colour enters as its rgba number, so two tints that differ only in alpha get separate
    // entries.
    const QString key = QStringLiteral("universalSymbol:%1:%2:%3:%4").arg(name).arg(color.rgba()).arg(size).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = SymbolIcon::pixmap(name, color, size, ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void UniversalStyle::setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

void UniversalStyle::fill(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A child widget does not paint its Window colour by default; without this the new palette
    // entry would stay invisible.
    widget->setAutoFillBackground(true);
}
