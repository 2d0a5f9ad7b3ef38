/*
 * Draws a filter button by hand from its text and badge count. The setters store a value, then ask
 * the layout for a new size and the widget for a repaint. `sizeHint` and `paintEvent` add up the
 * same fonts, paddings and gaps separately, so a change to one must be made in the other.
 */
#include "home/FilterBarButton.h"

#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"

#include <QFontMetrics>
#include <QPainter>

FilterBarButton::FilterBarButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A mouse click does not give the button focus, so clicking alone does not bring up the focus
    // ring.
    setFocusPolicy(Qt::TabFocus);
}

void FilterBarButton::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void FilterBarButton::setBadge(int count)
{
    m_badge = count;
    updateGeometry();
    update();
}

QSize FilterBarButton::sizeHint() const
{
    const QFont font = HomeStyle::font(11, QFont::Normal, false);
    // Left padding, symbol, gap, text, right padding. A text 60 wide gives 92; a badge 15 wide
    // adds 19, making 111. Painting then puts the badge from 88 to 103, which leaves the 8 of
    // padding at the right.
    int width = 8 + 12 + 4 + QFontMetrics(font).horizontalAdvance(text()) + 8;
    if (m_badge > 0)
        width += 4 + HomeStyle::capsuleWidth(HomeStyle::font(9, QFont::DemiBold, false), QString::number(m_badge), 5);
    return QSize(width, 22);
}

void FilterBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The label in the secondary grey as it reads on the button's tint.
    const QColor fill = HomeStyle::withAlpha(HomeStyle::secondary(this), underMouse() ? 0.25 : 0.15);
    const QColor secondary = HomeStyle::readableOn(HomeStyle::secondary(this), fill, this);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    int x = 8;
    p.drawPixmap(x, (height() - 12) / 2, HomeStyle::symbol(QStringLiteral("line.3.horizontal.decrease.circle"), HomeStyle::secondary(this), 12, this));
    x += 16;
    const QFont font = HomeStyle::font(11, QFont::Normal, false);
    p.setFont(font);
    p.setPen(secondary);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + 4;
    if (m_badge > 0) {
        const QFont badgeFont = HomeStyle::font(9, QFont::DemiBold, false);
        const int w = HomeStyle::capsuleWidth(badgeFont, QString::number(m_badge), 5);
        HomeStyle::drawCapsule(p, QRectF(x, (height() - 14) / 2.0, w, 14), NamedColor::blue(), Contrast::textOn(NamedColor::blue()), badgeFont,
                               QString::number(m_badge));
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(HomeStyle::accent(this), 1));
        // The half-pixel inset centres the one-pixel pen on whole pixels and keeps the ring inside
        // the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

#include "moc_FilterBarButton.cpp"
