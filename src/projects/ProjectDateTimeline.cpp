/*
 * Paints tasks as dots along a horizontal date axis and answers hover questions about them. The
 * date logic, such as the range, a task's position and its category, comes from the
 * ProjectTimeline functions, and this widget turns the answers into pixels. setTasks() stores the
 * list and asks for a new layout and a repaint. Painting and tooltips each work out the range
 * afresh from m_tasks and the current day, so a view left open overnight follows the date at its
 * next paint.
 */
#include "projects/ProjectDateTimeline.h"

#include "kit/Contrast.h"

#include "base/DateText.h"
#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "projects/ProjectTimeline.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <QToolTip>

namespace {
QColor timelineColor(ProjectTimeline::Category category)
{
    using C = ProjectTimeline::Category;
    QColor gray = NamedColor::secondary();
    switch (category) {
    case C::doneOnTime: return NamedColor::green();
    case C::doneLate: return NamedColor::yellow();
    case C::overdue: return NamedColor::red();
    case C::next: return NamedColor::blue();
    case C::todo: gray.setAlphaF(0.5); return gray;
    case C::waiting: return NamedColor::orange();
    case C::someday: gray.setAlphaF(0.3); return gray;
    }
    return gray;
}

// Row heights and the gap in pixels. The size hint, the hit test and the painting all build on
// them, so a change here moves the three together.
constexpr int headerRowHeight = 20;
constexpr int axisRowHeight = 14;
constexpr int stripHeight = 32;
constexpr int legendRowHeight = 16;
constexpr int timelineGap = 6;
} // namespace

ProjectDateTimeline::ProjectDateTimeline(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectDateTimeline"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void ProjectDateTimeline::setTasks(const QList<ProjectTask> &tasks)
{
    m_tasks = tasks;
    // The hint is 24 or 100 pixels high depending on whether a task has a date. With a fixed
    // vertical policy the height follows only when the layout is told.
    updateGeometry();
    update();
}

QSize ProjectDateTimeline::sizeHint() const
{
    if (ProjectTimeline::tasksWithDates(m_tasks).isEmpty())
        return {400, 24};
    // Four rows with a gap between neighbours: 20 + 14 + 32 + 16 + 3 * 6 = 100 pixels.
    return {400, headerRowHeight + axisRowHeight + stripHeight + legendRowHeight + 3 * timelineGap};
}

QRectF ProjectDateTimeline::stripRect() const
{
    // The strip starts at 20 + 14 + 2 * 6 = 46 and ends at 78, one gap above the legend at 84.
    return QRectF(0, headerRowHeight + axisRowHeight + 2 * timelineGap, width(), stripHeight);
}

QString ProjectDateTimeline::tooltipAt(const QPoint &pos) const
{
    const QDateTime today = ProjectTimeline::startOfToday();
    const auto range = ProjectTimeline::dateRange(m_tasks, today);
    if (!range)
        return {};
    const QRectF strip = stripRect();
    QString found;
    for (const ProjectTask &task : ProjectTimeline::tasksWithDates(m_tasks)) {
        const double x = strip.left() + ProjectTimeline::position(ProjectTimeline::dotDate(task, today), *range, strip.width());
        // The same height as in paintEvent(): the strip's middle at 62 plus 12 gives 74, so a dot
        // of radius 4 rests on the lower edge at 78. The two places must change together.
        const QPointF centre(x, strip.center().y() + 12);
        // The pointer may miss the painted radius of 4 by two pixels. The search goes on after a
        // hit, so among overlapping dots the last one wins, which is also the one painted on top.
        if (QLineF(centre, pos).length() <= 6)
            found = ProjectTimeline::tooltip(task, ProjectTimeline::category(task, today));
    }
    return found;
}

bool ProjectDateTimeline::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = tooltipAt(help->pos());
        // An empty answer has to hide the tip, or the text of a dot just left could stay up.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void ProjectDateTimeline::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QDateTime today = ProjectTimeline::startOfToday();
    const QList<ProjectTask> dated = ProjectTimeline::tasksWithDates(m_tasks);
    const auto range = ProjectTimeline::dateRange(m_tasks, today);
    // In this state sizeHint() allows for a single line of text, so nothing else is painted.
    if (dated.isEmpty() || !range) {
        p.setFont(TextStyle::scaled(11, QFont::Medium));
        p.setPen(theme.textSecondary());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, L::text(QStringLiteral("projects.noTasksWithDates")));
        return;
    }
    // Header.
    QFont label = TextStyle::scaled(12);
    p.setFont(label);
    p.setPen(theme.textSecondary());
    const QString timelineText = L::text(QStringLiteral("projects.timelineLabel"));
    p.drawText(QRect(0, 0, width(), headerRowHeight), Qt::AlignVCenter | Qt::AlignLeft, timelineText);
    // The count shares the row with the caption, so it starts at the caption's measured width plus
    // 6, which holds for a translation of any length.
    const int x0 = QFontMetrics(label).horizontalAdvance(timelineText) + 6;
    p.setFont(TextStyle::scaled(12, QFont::Medium));
    p.setPen(theme.text());
    p.drawText(QRect(x0, 0, width() - x0, headerRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
               L::format(QStringLiteral("projects.tasksWithDates"), {qint64(dated.size())}));

    // Axis labels: the range's ends, and "Today" over its marker.
    QFont axis;
    axis.setPixelSize(9);
    const QRect axisRect(0, headerRowHeight + timelineGap, width(), axisRowHeight);
    QFont todayFont = axis;
    todayFont.setWeight(QFont::Medium);
    const QString todayText = L::text(QStringLiteral("common.today"));
    const int todayWidth = QFontMetrics(todayFont).horizontalAdvance(todayText) + 2;
    const double todayX = stripRect().left() + ProjectTimeline::position(today, *range, stripRect().width());
    // Centres the text on the marker, then pushes it back inside the widget: a text 30 wide over a
    // marker at 0 would start at -15 and is moved to 0. The inner max keeps the upper bound from
    // falling below 0 in a very narrow widget, since std::clamp needs ordered bounds.
    const int todayLeft = std::clamp(int(std::lround(todayX - todayWidth / 2.0)), 0, std::max(0, width() - todayWidth));
    const QRect todayRect(todayLeft, axisRect.top(), todayWidth, axisRect.height());
    const QString startText = DateText::dayMonth(range->start.date(), today.date());
    const QString endText = DateText::dayMonth(range->end.date(), today.date());
    const QFontMetrics axisMetrics(axis);
    p.setFont(axis);
    p.setPen(theme.textSecondary());
    // An end's date gives way where "Today" sits on it.
    if (axisMetrics.horizontalAdvance(startText) + 4 < todayRect.left())
        p.drawText(axisRect, Qt::AlignVCenter | Qt::AlignLeft, startText);
    // In a widget 400 wide, an end date 30 wide is drawn only while "Today" ends left of 400 - 30
    // - 4 = 366.
    if (width() - axisMetrics.horizontalAdvance(endText) - 4 > todayRect.right())
        p.drawText(axisRect, Qt::AlignVCenter | Qt::AlignRight, endText);
    p.setFont(todayFont);
    p.setPen(Contrast::readable(NamedColor::blue(), theme.background()));
    p.drawText(todayRect, Qt::AlignCenter, todayText);

    // The strip, the today bar and the dots.
    const QRectF strip = stripRect();
    QColor background = theme.textSecondary();
    background.setAlphaF(0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(strip, 4, 4);
    QColor todayBar = NamedColor::blue();
    todayBar.setAlphaF(0.3);
    // Painted before the dots, so that a dot at today's place lies on top of the bar.
    p.fillRect(QRectF(strip.left() + ProjectTimeline::position(today, *range, strip.width()), strip.top(), 2, strip.height()),
               todayBar);
    for (const ProjectTask &task : dated) {
        const double x = strip.left() + ProjectTimeline::position(ProjectTimeline::dotDate(task, today), *range, strip.width());
        p.setBrush(timelineColor(ProjectTimeline::category(task, today)));
        // Keeps the whole dot within the strip: at a width of 400, an x of 0 becomes 4 and an x of
        // 400 becomes 396.
        p.drawEllipse(QPointF(std::clamp(x, 4.0, strip.right() - 4), strip.center().y() + 12), 4, 4);
    }

    // Legend.
    int lx = 0;
    const int ly = int(strip.bottom()) + timelineGap;
    // lx moves right through each entry: 12 for the dot and its gap, the label's width plus 4,
    // then the count's width plus 12. A label 40 wide and a count 6 wide put the next entry 74
    // pixels further on.
    for (const auto &item : ProjectTimeline::legend(m_tasks, today)) {
        // The texts of the previous entry set a pen, which would draw an outline around this dot.
        p.setPen(Qt::NoPen);
        p.setBrush(timelineColor(item.category));
        p.drawEllipse(QRectF(lx, ly + legendRowHeight / 2.0 - 4, 8, 8));
        lx += 12;
        p.setFont(axis);
        p.setPen(theme.textSecondary());
        const QString name = ProjectTimeline::label(item.category);
        p.drawText(QRect(lx, ly, 200, legendRowHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
        lx += QFontMetrics(axis).horizontalAdvance(name) + 4;
        p.setFont(todayFont);
        p.setPen(theme.text());
        const QString count = QString::number(item.count);
        p.drawText(QRect(lx, ly, 60, legendRowHeight), Qt::AlignVCenter | Qt::AlignLeft, count);
        lx += QFontMetrics(todayFont).horizontalAdvance(count) + 12;
    }
}

#include "moc_ProjectDateTimeline.cpp"
