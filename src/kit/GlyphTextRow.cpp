/*
 * Measures and paints one line of text with an optional symbol before it. sizeHint and paint both
 * take the symbol's size from glyphPixels and add the same spacing, so the two must change
 * together.
 */
#include "kit/GlyphTextRow.h"

#include "kit/SymbolIcon.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

QFont GlyphTextRow::captionFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(10);
    return f;
}

QFont GlyphTextRow::caption2Font(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(9);
    return f;
}

int GlyphTextRow::glyphPixels() const
{
    // Zero also tells both callers to leave out the spacing.
    return symbolName.isEmpty() ? 0 : QFontInfo(glyphFont).pixelSize();
}

QSize GlyphTextRow::sizeHint() const
{
    const QFontMetricsF fm(textFont);
    const int glyph = glyphPixels();
    // A 12 pixel glyph, spacing 4 and a 50 wide text give 66; without a symbol, 50.
    const qreal width = (glyph > 0 ? glyph + spacing : 0) + fm.horizontalAdvance(text);
    const qreal height = qMax<qreal>(glyph, fm.height());
    return QSizeF(width, height).toSize().expandedTo(QSize(1, 1));
}

void GlyphTextRow::paint(QPainter &painter, const QRectF &rect, const QColor &color) const
{
    qreal x = rect.left();
    const int glyph = glyphPixels();
    if (glyph > 0) {
        const QPixmap pixmap = SymbolIcon::pixmap(symbolName, color, glyph, painter.device()->devicePixelRatioF());
        if (!pixmap.isNull())
            painter.drawPixmap(QPointF(x, rect.center().y() - glyph / 2.0), pixmap);
        // Moves on even when the pixmap is null, keeping the text where sizeHint allowed for it.
        x += glyph + spacing;
    }
    painter.setFont(textFont);
    painter.setPen(color);
    const QRectF textRect(x, rect.top(), rect.right() - x, rect.height());
    const QString shown = QFontMetricsF(textFont).elidedText(text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
