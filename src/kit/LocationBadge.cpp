/*
 * Draws an icon and a name on one line in a given colour. Measuring and painting both build their
 * row through rowFor(), so the size asked for fits what is drawn, and each call uses the widget's
 * current font.
 */
#include "kit/LocationBadge.h"

#include "kit/GlyphTextRow.h"

#include <QPainter>

namespace {

GlyphTextRow rowFor(const QWidget &widget, const QString &icon, const QString &name)
{
    GlyphTextRow row;
    row.symbolName = icon;
    row.glyphFont = GlyphTextRow::caption2Font(widget.font());
    row.text = name;
    row.textFont = GlyphTextRow::captionFont(widget.font());
    row.spacing = 4;
    return row;
}

} // namespace

LocationBadge::LocationBadge(const QString &icon, const QString &name, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_name(name)
    , m_color(color)
{
    // The layout may vary the width, but holds the height to the size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString LocationBadge::icon() const
{
    return m_icon;
}

QString LocationBadge::name() const
{
    return m_name;
}

QColor LocationBadge::color() const
{
    return m_color;
}

QSize LocationBadge::sizeHint() const
{
    return rowFor(*this, m_icon, m_name).sizeHint();
}

QSize LocationBadge::minimumSizeHint() const
{
    // One line that may be cut short with an ellipsis.
    const QSize full = sizeHint();
    // At most three times the height: a full size of 120 by 16 may shrink to 48 by 16, while one
    // of 30 by 16 keeps its 30.
    return QSize(qMin(full.width(), full.height() * 3), full.height());
}

void LocationBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    rowFor(*this, m_icon, m_name).paint(painter, QRectF(rect()), m_color);
}

#include "moc_LocationBadge.cpp"
