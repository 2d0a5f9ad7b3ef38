/*
 * Paints a filled dot at the top centre with its label 4 pixels below. The colour is read from the
 * current theme through a member-function pointer at each paint, and sizeHint() reserves the same
 * heights that paintEvent() uses.
 */
#include "kit/StatusPreview.h"

#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

namespace {

constexpr int statusDot = 20;
constexpr int statusSpacing = 4;

} // namespace

StatusPreview::StatusPreview(ThemeColorRole color, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_label(label)
{
    setObjectName(QStringLiteral("statusPreview"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatusPreview::sizeHint() const
{
    const QFontMetrics metrics(TextStyle::caption2());
    return {qMax(40, metrics.horizontalAdvance(m_label)), statusDot + statusSpacing + metrics.height()};
}

void StatusPreview::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No pen, so the dot gets no outline and stays 20 across.
    painter.setPen(Qt::NoPen);
    painter.setBrush((theme.*m_color)());
    // Dividing by 2.0 keeps the half pixel: a width of 45 puts the dot at 12.5.
    painter.drawEllipse(QRectF((width() - statusDot) / 2.0, 0, statusDot, statusDot));
    painter.setFont(TextStyle::caption2());
    // The pen must be set again, since text is not drawn with NoPen.
    painter.setPen(theme.textSecondary());
    painter.drawText(QRect(0, statusDot + statusSpacing, width(), height() - statusDot - statusSpacing),
                     Qt::AlignHCenter | Qt::AlignTop, m_label);
}

#include "moc_StatusPreview.cpp"
