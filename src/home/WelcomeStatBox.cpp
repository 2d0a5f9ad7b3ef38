/*
 * Draws a rounded box with a symbol and label, a large figure and a subtitle below each other.
 * setValue() stores the figure, its colour and the subtitle and asks for a repaint; sizeHint()
 * adds up the same fonts and gaps that paintEvent() uses, so they must change together.
 */
#include "home/WelcomeStatBox.h"

#include "home/HomeStyle.h"
#include "kit/Contrast.h"

#include <QFontMetrics>
#include <QPainter>

WelcomeStatBox::WelcomeStatBox(const QString &icon, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_label(label)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WelcomeStatBox::setValue(qint64 value, const QColor &color, const QString &subtitle)
{
    m_value = QString::number(value);
    m_color = color;
    m_subtitle = subtitle;
    // The figure is painted, not held in a child label, so the accessible name has to carry it.
    setAccessibleName(m_label + QLatin1Char(' ') + m_value);
    update();
}

QSize WelcomeStatBox::sizeHint() const
{
    // Three lines of text, two gaps of 4 and a margin of 12 at top and bottom.
    const int height = QFontMetrics(HomeStyle::font(11, QFont::Medium)).height()
        + QFontMetrics(HomeStyle::font(28, QFont::Bold)).height() + QFontMetrics(HomeStyle::font(10)).height() + 8 + 24;
    return QSize(110, height);
}

void WelcomeStatBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = HomeStyle::secondary(this);
    p.setPen(Qt::NoPen);
    p.setBrush(HomeStyle::withAlpha(secondary, 0.075));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const QFont labelFont = HomeStyle::font(11, QFont::Medium);
    const QFont valueFont = HomeStyle::font(28, QFont::Bold);
    const QFont subtitleFont = HomeStyle::font(10);
    int y = 12;
    const int labelHeight = QFontMetrics(labelFont).height();
    const int labelWidth = 12 + 6 + QFontMetrics(labelFont).horizontalAdvance(m_label);
    // Symbol, gap and label are centred as one block: a 60 px label makes 78, so in a 110 px box
    // the symbol starts at 16 and the label at 34.
    int x = (width() - labelWidth) / 2;
    p.drawPixmap(x, y + (labelHeight - 12) / 2, HomeStyle::symbol(m_icon, m_color, 12, this));
    p.setFont(labelFont);
    p.setPen(secondary);
    p.drawText(QRect(x + 18, y, labelWidth, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    y += labelHeight + 4;
    const int valueHeight = QFontMetrics(valueFont).height();
    p.setFont(valueFont);
    // The figure is large text: 3:1 against the box on the window.
    const QColor window = palette().color(QPalette::Window);
    // The alpha must match the fill above, since contrast is worked out against that tint laid
    // over the window colour.
    p.setPen(Contrast::readable(m_color, Contrast::over(HomeStyle::withAlpha(secondary, 0.075), window),
                                Contrast::largeText));
    p.drawText(QRect(0, y, width(), valueHeight), Qt::AlignCenter, m_value);
    y += valueHeight + 4;
    p.setFont(subtitleFont);
    p.setPen(secondary);
    p.drawText(QRect(0, y, width(), QFontMetrics(subtitleFont).height()), Qt::AlignCenter, m_subtitle);
}

#include "moc_WelcomeStatBox.cpp"
