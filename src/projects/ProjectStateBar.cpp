/*
 * Paints a rounded bar in which each task state takes a width in proportion to its share, or a
 * short text when there are no tasks. setTasks keeps the list and asks for layout and repaint; the
 * segments are worked out anew at each paint.
 */
#include "projects/ProjectStateBar.h"

#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "projects/ProjectTimeline.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QColor stateBarColor(const QString &state, const Theme &theme)
{
    QColor gray = NamedColor::secondary();
    if (state == QLatin1String("DONE"))
        return NamedColor::green();
    if (state == QLatin1String("NEXT"))
        return NamedColor::blue();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    gray.setAlphaF(state == QLatin1String("TODO") ? 0.5 : 0.3);
    Q_UNUSED(theme);
    return gray;
}
} // namespace

ProjectStateBar::ProjectStateBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectStateBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProjectStateBar::setTasks(const QList<ProjectTask> &tasks)
{
    m_tasks = tasks;
    // The hint is 36 high when empty and 40 otherwise, and the vertical policy is Fixed, so the
    // layout has to ask again.
    updateGeometry();
    update();
}

QSize ProjectStateBar::sizeHint() const
{
    return {400, m_tasks.isEmpty() ? 36 : 40};
}

void ProjectStateBar::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor panel = theme.textSecondary();
    panel.setAlphaF(0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const QRectF inner = QRectF(rect()).adjusted(12, 8, -12, -8);
    if (m_tasks.isEmpty()) {
        p.setFont(TextStyle::scaled(11, QFont::Medium));
        p.setPen(theme.textSecondary());
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, L::text(QStringLiteral("projects.noTasksYet")));
        return;
    }
    // At a height of 40 the margins leave 24, exactly the bar's height.
    const QRectF bar(inner.left(), inner.center().y() - 12, inner.width(), 24);
    QPainterPath clip;
    clip.addRoundedRect(bar, 4, 4);
    p.save();
    // The clip rounds the bar's ends while the segments stay plain rectangles. It is lifted before
    // the outline, whose outer half it would cut off.
    p.setClipPath(clip);
    double x = bar.left();
    QFont countFont;
    countFont.setPixelSize(9);
    p.setFont(countFont);
    for (const auto &segment : ProjectTimeline::stateSegments(m_tasks)) {
        // The share is a percentage: 25 of a bar 376 wide gives 94 pixels.
        const double w = bar.width() * segment.share / 100.0;
        const QRectF r(x, bar.top(), w, bar.height());
        p.fillRect(r, stateBarColor(segment.state, theme));
        if (segment.showsCount) {
            p.setPen(Contrast::textOn(stateBarColor(segment.state, theme)));
            p.drawText(r, Qt::AlignCenter, QString::number(segment.count));
        }
        x += w;
    }
    p.restore();
    QColor outline = theme.textSecondary();
    outline.setAlphaF(0.2);
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bar, 4, 4);
}

#include "moc_ProjectStateBar.cpp"
