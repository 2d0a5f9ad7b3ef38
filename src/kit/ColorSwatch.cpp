/*
 * Paints a theme colour as a block with its label below. The colour is held as a pointer to a
 * Theme method and called at each paint, so it follows the theme in force then. sizeHint and
 * paintEvent share the two constants, which keeps the room for the label in step with where it is
 * drawn.
 */
#include "kit/ColorSwatch.h"

#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int swatchHeight = 40;
constexpr int swatchSpacing = 4;

} // namespace

ColorSwatch::ColorSwatch(ThemeColorRole color, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_label(label)
{
    setObjectName(QStringLiteral("colorSwatch"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ColorSwatch::sizeHint() const
{
    const QFontMetrics metrics(TextStyle::caption2());
    // With a caption 14 high the height is 40 + 4 + 14 = 58.
    return {qMax(60, metrics.horizontalAdvance(m_label)), swatchHeight + swatchSpacing + metrics.height()};
}

QSize ColorSwatch::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-wide border on whole pixels: at width 100 it covers 0 to 1
    // and 99 to 100.
    const QRectF block(0.5, 0.5, width() - 1.0, swatchHeight - 1.0);
    QPainterPath path;
    path.addRoundedRect(block, 6, 6);
    painter.fillPath(path, (theme.*m_color)());
    painter.setPen(QPen(theme.divider(), 1));
    painter.drawPath(path);

    painter.setFont(TextStyle::caption2());
    painter.setPen(theme.textSecondary());
    painter.drawText(QRect(0, swatchHeight + swatchSpacing, width(), height() - swatchHeight - swatchSpacing),
                     Qt::AlignHCenter | Qt::AlignTop, m_label);
}

#include "moc_ColorSwatch.cpp"
