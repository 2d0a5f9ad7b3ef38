/*
 * Paints a card that turns the sum of two counts into a named level, a coloured dot and a partly
 * filled bar. The counts are fixed at construction, and level, colour and fill are each asked of
 * DelegateRules for the same total, so word, dot and bar agree. paintEvent moves down the card
 * with a running y, and sizeHint adds up the same steps, so the two must be changed together.
 */
#include "delegates/DelegateCapacityIndicator.h"

#include "base/L.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/TextStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

DelegateCapacityIndicator::DelegateCapacityIndicator(qint64 projectCount, qint64 emailCount, QWidget *parent)
    : QWidget(parent)
    , m_projects(projectCount)
    , m_emails(emailCount)
{
    setObjectName(QStringLiteral("delegateCapacity"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(L::Delegates::workloadStatus());
    // Set once: the counts have no setter, so this text cannot go stale. New counts need a new
    // widget.
    setAccessibleDescription(capacityLevel());
}

QString DelegateCapacityIndicator::capacityLevel() const
{
    return DelegateRules::capacityText(DelegateRules::capacity(total()));
}

QColor DelegateCapacityIndicator::capacityColor() const
{
    return DelegateRules::capacityColor(DelegateRules::capacity(total()));
}

double DelegateCapacityIndicator::fillFraction() const
{
    return DelegateRules::capacityFill(total());
}

QString DelegateCapacityIndicator::totalText() const
{
    return L::Delegates::totalItems() + QStringLiteral(": ") + QString::number(total());
}

QString DelegateCapacityIndicator::countsText() const
{
    return L::Delegates::projectsAndUnread(m_projects, m_emails);
}

QSize DelegateCapacityIndicator::sizeHint() const
{
    // From the top: margin 16, headline, gap 12, bar 12, gap 12, caption, margin 16. A headline of
    // 20 and a caption of 15 give 103.
    const int height = 16 + QFontMetrics(TextStyle::headline()).height() + 12 + 12 + 12
                       + QFontMetrics(TextStyle::caption()).height() + 16;
    return QSize(300, height);
}

void DelegateCapacityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = HomeStyle::primary(this);
    const QColor secondary = HomeStyle::secondary(this);
    const QColor gray(128, 128, 128);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(card, HomeStyle::withAlpha(gray, 0.05));

    const int margin = 16;
    const int inner = width() - 2 * margin;
    int y = margin;
    const QFont headline = TextStyle::headline();
    const int headHeight = QFontMetrics(headline).height();
    painter.drawPixmap(margin, y + 1, headHeight - 2, headHeight - 2,
                       DelegateSymbols::pixmap(QStringLiteral("chart.bar.fill"), primary, headHeight - 2, this));
    painter.setFont(headline);
    painter.setPen(primary);
    painter.drawText(QRect(margin + headHeight + 4, y, inner, headHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     L::Delegates::workloadStatus());
    QFont levelFont = HomeStyle::font(13, QFont::DemiBold);
    const QString level = capacityLevel();
    const int levelWidth = QFontMetrics(levelFont).horizontalAdvance(level);
    // The level is laid out from the right edge inwards. At a width of 300 the dot covers 276 to
    // 284, and a level text 30 wide starts at 276 - 4 - 30 = 242.
    const int dotX = width() - margin - 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(capacityColor());
    painter.drawEllipse(QRectF(dotX, y + headHeight / 2.0 - 4, 8, 8));
    painter.setFont(levelFont);
    painter.setPen(primary);
    painter.drawText(QRect(dotX - 4 - levelWidth, y, levelWidth, headHeight), Qt::AlignRight | Qt::AlignVCenter, level);
    y += headHeight + 12;

    QPainterPath track;
    track.addRoundedRect(QRectF(margin, y, inner, 12), 6, 6);
    painter.fillPath(track, HomeStyle::withAlpha(gray, 0.2));
    const double fillWidth = inner * fillFraction();
    // At a width of 300 the track is 268 wide, so a fraction of 0.5 fills 134. A fraction of 0
    // leaves the bare track.
    if (fillWidth > 0) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(margin, y, fillWidth, 12), 6, 6);
        // The gradient spans the filled part, not the track, so the full colour is reached at the
        // end of the bar however short it is.
        QLinearGradient gradient(margin, 0, margin + fillWidth, 0);
        gradient.setColorAt(0, HomeStyle::withAlpha(capacityColor(), 0.6));
        gradient.setColorAt(1, capacityColor());
        painter.fillPath(fill, gradient);
    }
    y += 12 + 12;

    const int captionHeight = QFontMetrics(TextStyle::caption()).height();
    painter.setFont(TextStyle::caption());
    painter.setPen(secondary);
    painter.drawText(QRect(margin, y, inner, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, totalText());
    painter.setFont(TextStyle::caption2());
    // Shares the rectangle of the total, aligned to the other side, so both texts sit on one line.
    painter.drawText(QRect(margin, y, inner, captionHeight), Qt::AlignRight | Qt::AlignVCenter, countsText());
}

#include "moc_DelegateCapacityIndicator.cpp"
