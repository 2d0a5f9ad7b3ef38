/*
 * Draws a chip by hand from the values its setters store. Each setter schedules a repaint, and
 * setMetrics also tells the layout that the size hint has changed. sizeHint and paintEvent add up
 * the same padding, symbol size and gap, so a change to one needs the same change in the other. A
 * click leaves the selection as it is; the owner answers the button's signal and calls
 * setSelected.
 */
#include "capture/CaptureChip.h"

#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kChipSymbolSize = 11;
constexpr int kChipGap = 4;
} // namespace

CaptureChip::CaptureChip(const QString &symbol, const QString &text, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_color(color)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip but a click does not move the focus to it, so a field being typed in
    // keeps the keyboard.
    setFocusPolicy(Qt::TabFocus);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
}

void CaptureChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void CaptureChip::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CaptureChip::setMetrics(int horizontalPadding, int verticalPadding, int radius, qreal selectedOpacity)
{
    m_hPadding = horizontalPadding;
    m_vPadding = verticalPadding;
    m_radius = radius;
    m_selectedOpacity = selectedOpacity;
    updateGeometry();
    update();
}

QSize CaptureChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // With the default padding, a text 40 wide and 16 high gives 20 + 11 + 4 + 40 = 75 by 12 + 16
    // = 28.
    const int width = m_hPadding * 2 + kChipSymbolSize + kChipGap + metrics.horizontalAdvance(text());
    const int height = m_vPadding * 2 + std::max(kChipSymbolSize, metrics.height());
    return QSize(width, height);
}

void CaptureChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = NamedColor::secondary();
    QColor fill = m_selected ? m_color : secondary;
    fill.setAlphaF(m_selected ? m_selectedOpacity : 0.15);
    // The label and its glyph in the chip's colour, made readable on the
    // chip as drawn: its faint fill over the window behind it.
    const QWidget *under = parentWidget() ? parentWidget() : this;
    const QColor surface = Contrast::over(fill, under->palette().color(QPalette::Window));
    const QColor ink = Contrast::readable(m_selected ? m_color : secondary, surface);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget, where it would otherwise be cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, fill);
    if (m_selected) {
        painter.setPen(QPen(m_color, 1));
        painter.drawPath(path);
    }
    if (hasFocus()) {
        QPen focus(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        painter.setPen(focus);
        painter.drawPath(path);
    }
    const int y = (height() - kChipSymbolSize) / 2;
    painter.drawPixmap(m_hPadding, y,
                       SymbolIcon::pixmap(m_symbol, ink, kChipSymbolSize, devicePixelRatioF()));
    painter.setPen(ink);
    const QRect textRect(m_hPadding + kChipSymbolSize + kChipGap, 0,
                         width() - m_hPadding * 2 - kChipSymbolSize - kChipGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

#include "moc_CaptureChip.cpp"
