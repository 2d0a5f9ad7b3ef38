#include "delegates/DelegateStatTile.h"

#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

DelegateStatTile::DelegateStatTile(const QString &title, qint64 value, const QString &icon, const QColor &color,
                                   QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_value(value)
    , m_icon(icon)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void DelegateStatTile::setValue(qint64 value)
{
    m_value = value;
    update();
}

void DelegateStatTile::setUnknown(bool unknown)
{
    m_unknown = unknown;
    update();
}

QString DelegateStatTile::valueText() const
{
    // Plain digits, no grouping.
    return m_unknown ? QStringLiteral("–") : QString::number(m_value);
}

QSize DelegateStatTile::sizeHint() const
{
    const int height = 12 + QFontMetrics(TextStyle::title3()).height() + 8 + QFontMetrics(TextStyle::title2()).height()
                       + 2 + QFontMetrics(TextStyle::caption2()).height() + 12;
    return QSize(140, height);
}

void DelegateStatTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    painter.fillPath(path, HomeStyle::withAlpha(m_color, 0.08));
    painter.setPen(QPen(HomeStyle::withAlpha(m_color, 0.2), 1));
    painter.drawPath(path);

    int y = 12;
    const int glyph = QFontMetrics(TextStyle::title3()).height();
    painter.drawPixmap(12, y, glyph, glyph, DelegateSymbols::pixmap(m_icon, m_color, glyph, this));
    y += glyph + 8;
    const QFont valueFont = [] {
        QFont font = TextStyle::title2();
        font.setBold(true);
        return font;
    }();
    painter.setFont(valueFont);
    painter.setPen(HomeStyle::primary(this));
    const int valueHeight = QFontMetrics(valueFont).height();
    painter.drawText(QRect(12, y, width() - 24, valueHeight), Qt::AlignLeft | Qt::AlignVCenter, valueText());
    y += valueHeight + 2;
    painter.setFont(TextStyle::caption2());
    painter.setPen(HomeStyle::secondary(this));
    painter.drawText(QRect(12, y, width() - 24, QFontMetrics(TextStyle::caption2()).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

#include "moc_DelegateStatTile.cpp"
