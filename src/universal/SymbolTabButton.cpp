/*
 * Paints a flat button from left to right: symbol, label and, from a count of 1 up, the count in
 * brackets. sizeHint() and paintEvent() walk the same chain of padding, symbol, spacing, label and
 * count, so a change to one needs the same change in the other. The size policy is fixed, which
 * makes the hint the size a layout gives the button; setters that can alter the width therefore
 * tell the layout as well as asking for a repaint.
 */
#include "universal/SymbolTabButton.h"

#include "universal/UniversalStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTabSpacing = 6;
constexpr qreal kTabRadius = 6.0;
} // namespace

SymbolTabButton::SymbolTabButton(const QString &symbol, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolTabButton::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    // The mark changes the background but not the size, so the layout need not be told.
    update();
}

void SymbolTabButton::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

QString SymbolTabButton::countText() const
{
    return m_count >= 1 ? QStringLiteral("(%1)").arg(m_count) : QString();
}

void SymbolTabButton::setMetrics(int symbolSize, int fontSize, int hPadding, int vPadding, QFont::Weight weight)
{
    m_symbolSize = symbolSize;
    m_fontSize = fontSize;
    m_hPadding = hPadding;
    m_vPadding = vPadding;
    m_weight = weight;
    updateGeometry();
    update();
}

QFont SymbolTabButton::labelFont() const
{
    return UniversalStyle::font(m_fontSize, m_weight);
}

QFont SymbolTabButton::countFont() const
{
    return UniversalStyle::font(11);
}

// With a side padding of 12, a symbol of 13 and a label 40 wide this gives 24 + 13 + 6 + 40 = 83;
// a count 16 wide adds 6 + 16 and makes it 105.
QSize SymbolTabButton::sizeHint() const
{
    const QFontMetrics label(labelFont());
    int width = m_hPadding * 2 + m_symbolSize + kTabSpacing + label.horizontalAdvance(text());
    if (m_count >= 1)
        width += kTabSpacing + QFontMetrics(countFont()).horizontalAdvance(countText());
    return QSize(width, m_vPadding * 2 + qMax(label.height(), m_symbolSize));
}

void SymbolTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = UniversalStyle::accent(this);
    if (m_chosen || m_hovered || isDown()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kTabRadius, kTabRadius);
        // A chosen button keeps its stronger tint while hovered or pressed; the fainter one is for
        // buttons not chosen.
        painter.fillPath(path, UniversalStyle::withAlpha(accent, m_chosen ? 0.2 : 0.08));
    }
    const QColor primary = UniversalStyle::primary(this);
    const int height = this->height();
    int x = m_hPadding;
    painter.drawPixmap(x, (height - m_symbolSize) / 2, UniversalStyle::symbol(m_symbol, primary, m_symbolSize, this));
    x += m_symbolSize + kTabSpacing;
    const QFont label = labelFont();
    const int labelWidth = QFontMetrics(label).horizontalAdvance(text());
    painter.setFont(label);
    painter.setPen(primary);
    painter.drawText(QRect(x, 0, labelWidth, height), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_count >= 1) {
        x += labelWidth + kTabSpacing;
        painter.setFont(countFont());
        painter.setPen(UniversalStyle::secondary(this));
        // The box runs on to the button's right edge, over the padding, which leaves the count
        // some slack beyond its measured width.
        painter.drawText(QRect(x, 0, width() - x, height), Qt::AlignLeft | Qt::AlignVCenter, countText());
    }
}

void SymbolTabButton::enterEvent(QEnterEvent *event)
{
    // Kept as a flag because paintEvent() runs later and reads it there; leaveEvent() takes it
    // back.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SymbolTabButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

#include "moc_SymbolTabButton.cpp"
