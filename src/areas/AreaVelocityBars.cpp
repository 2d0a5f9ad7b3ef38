/*
 * Paints weekly counts as bars standing on a common baseline, with labels beneath and the same
 * figures in the tooltip. setStats stores the weeks and their scale; sizeHint and paintEvent then
 * step through the same columns, so the font and the column width rule must stay equal in both.
 */
#include "areas/AreaVelocityBars.h"

#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

namespace {
constexpr int velocityBarWidth = 16;
constexpr int velocityBarGap = 4;
// The y of the baseline, not of a bar's top: bars grow upwards from here.
constexpr int velocityBarTop = 32;
} // namespace

AreaVelocityBars::AreaVelocityBars(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("areaVelocityBars"));
}

qreal AreaVelocityBars::barHeight(qint64 count, qint64 maxWeeklyCount)
{
    // A maximum below 1 becomes 1, which avoids dividing by zero. With a maximum of 8, a count of
    // 4 gives 16 and a count of 0 is raised to 4.
    const qreal max = maxWeeklyCount < 1 ? 1.0 : qreal(maxWeeklyCount);
    return std::max(qreal(count) / max * 32.0, 4.0);
}

void AreaVelocityBars::setStats(const QList<WeekStat> &stats, qint64 maxWeeklyCount)
{
    m_stats = stats;
    m_max = maxWeeklyCount;
    QStringList tips;
    for (const WeekStat &stat : stats)
        tips.append(stat.label + QStringLiteral(": ") + QString::number(stat.count));
    setToolTip(tips.join(QStringLiteral(" · ")));
    // New labels can change the width, so the layout must ask for sizeHint again; update alone
    // would only repaint.
    updateGeometry();
    update();
}

QSize AreaVelocityBars::sizeHint() const
{
    const QFontMetrics metrics(TextStyle::scaled(11, QFont::Medium));
    int width = 0;
    for (const WeekStat &stat : m_stats)
        width += std::max(velocityBarWidth, metrics.horizontalAdvance(stat.label)) + velocityBarGap;
    return QSize(width, velocityBarTop + 2 + metrics.height());
}

void AreaVelocityBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme &theme = ThemeAwareView::themeFor(this);
    const QFont font = TextStyle::scaled(11, QFont::Medium);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    int x = 0;
    for (const WeekStat &stat : m_stats) {
        const int column = std::max(velocityBarWidth, metrics.horizontalAdvance(stat.label));
        const qreal height = barHeight(stat.count, m_max);
        QColor color = stat.isCurrentWeek ? NamedColor::green() : NamedColor::purple();
        if (!stat.isCurrentWeek)
            color.setAlphaF(0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The bar is centred over its label: a column 30 wide puts it 7 in, and a height of 16
        // starts it at y 16.
        painter.drawRoundedRect(QRectF(x + (column - velocityBarWidth) / 2.0, velocityBarTop - height,
                                       velocityBarWidth, height),
                                2, 2);
        painter.setPen(theme.textSecondary());
        painter.drawText(QRect(x, velocityBarTop + 2, column, metrics.height()), Qt::AlignCenter, stat.label);
        x += column + velocityBarGap;
    }
}

#include "moc_AreaVelocityBars.cpp"
