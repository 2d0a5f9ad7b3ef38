/*
 * Draws each row of the focus list by its kind and maps mouse events back to the symbol under the
 * pointer. parts() is the shared layout: paint() places its drawing by these rectangles, while
 * editorEvent() and helpEvent() test the pointer against the same ones, so a symbol that is moved
 * there takes its click area along. The fonts and texts measured in parts() must therefore stay
 * the ones paint() draws with. A click changes nothing here; it leaves as a signal with the row
 * number, and the receiver acts on the model.
 */
#include "review/FocusRowDelegate.h"

#include "base/DateText.h"
#include "base/L.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/OrgInlineText.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/FocusRowsModel.h"
#include "review/ReviewPaint.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
using FocusKind = FocusRowsModel::Kind;

QFont focusSectionFont() { return HomeStyle::font(14, QFont::DemiBold); }
QFont focusAreaFont() { return HomeStyle::font(14, QFont::DemiBold); }
QFont focusProjectFont() { return HomeStyle::font(13, QFont::Medium); }
QFont focusCaptionFont() { return HomeStyle::font(11); }
QFont focusMonoCaptionFont()
{
    // Equal digit widths make progress counts of the same length line up from row to row. The
    // style hint asks for another fixed-width font if the family is not found.
    QFont f = HomeStyle::font(11);
    f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    return f;
}
QFont focusTaskFont(bool compact) { return HomeStyle::font(compact ? 11 : 13); }
QFont focusBadgeFont(bool compact) { return HomeStyle::font(compact ? 8 : 9, QFont::Medium); }

const FocusRowsModel *focusModel(const QModelIndex &index)
{
    // Gives null when the index comes from another model, such as a proxy put in between. Callers
    // then fall back: a 24 pixel row, empty parts, nothing painted.
    return qobject_cast<const FocusRowsModel *>(index.model());
}

QString focusDeadlineText(const QDate &day)
{
    // Measured in parts() and drawn in paint(); one function for both keeps the reserved width and
    // the text in step.
    return DateText::shortDate(day);
}

constexpr int kFocusIndent = 24; // the rows inside a section
constexpr int kFocusCompactIndent = 20;
} // namespace

QString FocusRowDelegate::stateSymbol(const QString &state)
{
    // The comparison is exact, so a state in small letters gets the circle.
    if (state == QLatin1String("NEXT"))
        return QStringLiteral("bolt.circle");
    if (state == QLatin1String("WAITING"))
        return QStringLiteral("clock");
    if (state == QLatin1String("SOMEDAY"))
        return QStringLiteral("cloud");
    return QStringLiteral("circle");
}

QSize FocusRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FocusRowsModel *model = focusModel(index);
    const int width = ReviewPaint::rowWidth(option, 600);
    if (!model)
        return {width, 24};
    // Each height is the height of the row's main font plus fixed padding, so rows grow with the
    // font. A new kind needs a case here and in parts(), paint() and editorEvent().
    switch (model->row(index.row()).kind) {
    case FocusKind::areasSection:
    case FocusKind::tasksSection: return {width, QFontMetrics(focusSectionFont()).height() + 24};
    case FocusKind::area: return {width, QFontMetrics(focusAreaFont()).height() + 20};
    case FocusKind::project: return {width, QFontMetrics(focusProjectFont()).height() + 16};
    case FocusKind::projectTask: return {width, QFontMetrics(focusTaskFont(true)).height() + 12};
    case FocusKind::focusTask: return {width, QFontMetrics(focusTaskFont(false)).height() + 18};
    }
    return {width, 24};
}

FocusRowDelegate::Parts FocusRowDelegate::parts(const QModelIndex &index, const QRect &rect)
{
    // Rectangles that a kind does not use stay null, and the event handlers rely on that to tell
    // whether a row has a star.
    Parts parts;
    const FocusRowsModel *model = focusModel(index);
    if (!model)
        return parts;
    const FocusRowsModel::Row &row = model->row(index.row());
    const int midY = rect.center().y();
    // Centres a symbol on the row's middle line: with midY 20, a size of 14 covers 13 to 26.
    auto square = [midY](int x, int size) { return QRect(x, midY - size / 2, size, size); };
    switch (row.kind) {
    case FocusKind::areasSection:
    case FocusKind::tasksSection: {
        parts.chevron = square(rect.left() + 8, 12);
        // QRect::right() is left + width - 1, so the chevron ends at left + 19 and the title
        // starts at left + 49. paint() puts the 16 pixel section symbol into that gap, at left +
        // 27.
        parts.title = QRect(parts.chevron.right() + 30, rect.top(), rect.width() - 60, rect.height());
        break;
    }
    case FocusKind::area: {
        parts.title = QRect(rect.left() + kFocusIndent, rect.top(), rect.width() - 2 * kFocusIndent, rect.height());
        break;
    }
    case FocusKind::project: {
        const int left = rect.left() + kFocusIndent + 12;
        parts.chevron = square(left, 14);
        parts.star = square(parts.chevron.right() + 10, 14);
        // The project row is laid out from both ends. The progress text is measured first and set
        // against the right edge; the title then gets what remains between star and count, less 10
        // pixels on either side.
        const QString progress = L::Focus::progressCount(model->projectOf(row).doneCount, model->projectOf(row).taskCount);
        const int w = ReviewPaint::width(focusMonoCaptionFont(), progress);
        parts.trailing = QRect(rect.right() - kFocusIndent - 12 - w, rect.top(), w, rect.height());
        parts.title = QRect(parts.star.right() + 10, rect.top(), parts.trailing.left() - 10 - parts.star.right() - 10,
                            rect.height());
        break;
    }
    case FocusKind::projectTask:
    case FocusKind::focusTask: {
        const bool compact = row.kind == FocusKind::projectTask;
        const FocusTaskData &task = model->taskOf(row);
        // A project task starts at left + 69: the indent of 24, then 12, 20, the 1 pixel guide
        // line and 12 more. paint() draws that line at left + 56 from the same numbers, so the two
        // must change together. A focus task starts at left + 36.
        int x = rect.left() + kFocusIndent + (compact ? 12 + kFocusCompactIndent + 1 + 12 : 12);
        const int stateSize = QFontMetrics(focusTaskFont(compact)).height();
        parts.state = square(x, stateSize);
        x = parts.state.right() + (compact ? 8 : 10);
        // Only focus tasks have a star; for a project task the rectangle stays null and the badge
        // follows the state symbol directly.
        if (!compact) {
            parts.star = square(x, 14);
            x = parts.star.right() + 10;
        }
        const QFontMetrics bm(focusBadgeFont(compact));
        // The extra 8 pixels leave 4 on each side of the centred state name, and the extra 4 in
        // height leave 2 above and below.
        parts.badge = QRect(x, midY - (bm.height() + 4) / 2, bm.horizontalAdvance(GTDStateStyle::localizedStateName(task.state)) + 8, bm.height() + 4);
        x = parts.badge.right() + (compact ? 8 : 10);
        // The limit the title may reach. A deadline takes its width off the right and moves the
        // limit to 10 pixels before it; without one the title may use that room too.
        int right = rect.right() - kFocusIndent - 12;
        if (task.deadline) {
            const int w = ReviewPaint::width(focusCaptionFont(), focusDeadlineText(*task.deadline));
            parts.trailing = QRect(right - w, rect.top(), w, rect.height());
            right = parts.trailing.left() - 10;
        }
        // In a narrow row the badge can end beyond the limit; the title then gets width 0 instead
        // of a negative one.
        parts.title = QRect(x, rect.top(), qMax(0, right - x), rect.height());
        break;
    }
    }
    return parts;
}

void FocusRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FocusRowsModel *model = focusModel(index);
    if (!model)
        return;
    const QWidget *w = option.widget;
    const Theme &theme = ThemeAwareView::themeFor(w);
    const QColor primary = HomeStyle::primary(w);
    const QColor secondary = HomeStyle::secondary(w);
    const FocusRowsModel::Row &row = model->row(index.row());
    const QRect rect = option.rect;
    const Parts parts = FocusRowDelegate::parts(index, rect);
    const bool hovered = option.state & QStyle::State_MouseOver;

    switch (row.kind) {
    case FocusKind::areasSection:
    case FocusKind::tasksSection: {
        const bool areas = row.kind == FocusKind::areasSection;
        const bool expanded = areas ? model->areasExpanded() : model->tasksExpanded();
        const QColor color = areas ? theme.accent() : theme.statusFocus();
        ReviewPaint::symbol(*p, w, expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), secondary,
                            parts.chevron.left(), rect, parts.chevron.width());
        ReviewPaint::symbol(*p, w, areas ? QStringLiteral("square.stack.3d.up.fill") : QStringLiteral("star.fill"), color,
                            parts.chevron.right() + 8, rect, 16);
        const QString title = areas ? L::Focus::areasSection(model->areas().size())
                                    : L::Focus::tasksSection(model->tasks().size());
        ReviewPaint::text(*p, focusSectionFont(), Contrast::readable(color, theme.background()), title,
                          parts.title.left(), rect, parts.title.width());
        // The painter is shared by all rows of the list, so the pen is changed only between save()
        // and restore() and does not leak into the next row.
        p->save();
        p->setPen(HomeStyle::withAlpha(secondary, 0.15));
        p->drawLine(rect.left() + 4, rect.bottom(), rect.right() - 4, rect.bottom());
        p->restore();
        break;
    }
    case FocusKind::area: {
        const FocusAreaItem &area = model->areaOf(row);
        // The name starts 8 pixels after the point where the icon text ended, so a narrow icon
        // leaves no hole.
        int x = ReviewPaint::text(*p, HomeStyle::font(17), primary, area.icon, parts.title.left(), rect, 40) + 8;
        const QString count = L::Projects::projectCount(area.projects.size());
        // The count comes before the name because its left edge decides how much width the name
        // gets.
        const int countLeft = ReviewPaint::textRight(*p, focusCaptionFont(), secondary, count, parts.title.right(), rect);
        ReviewPaint::text(*p, focusAreaFont(), primary, area.name, x, rect, countLeft - 10 - x);
        break;
    }
    case FocusKind::project: {
        const FocusProjectData &project = model->projectOf(row);
        // The hover fill goes first so that symbols and text lie on top of it.
        if (hovered)
            ReviewPaint::fillRounded(*p, QRectF(rect).adjusted(kFocusIndent, 1, -kFocusIndent, -1), 6,
                                     HomeStyle::withAlpha(secondary, 0.08));
        // The open state is looked up by project id, not by row, since row numbers shift whenever
        // something above opens or closes.
        const bool expanded = model->isProjectExpanded(project.id);
        ReviewPaint::symbol(*p, w, expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), secondary,
                            parts.chevron.left(), rect, 12);
        ReviewPaint::symbol(*p, w, QStringLiteral("star.fill"), theme.statusFocus(), parts.star.left(), rect, 14);
        ReviewPaint::text(*p, focusProjectFont(), primary, OrgInlineText::shown(project.title), parts.title.left(), rect, parts.title.width());
        ReviewPaint::text(*p, focusMonoCaptionFont(), secondary, L::Focus::progressCount(project.doneCount, project.taskCount),
                          parts.trailing.left(), rect, parts.trailing.width() + 2);
        break;
    }
    case FocusKind::projectTask:
    case FocusKind::focusTask: {
        const bool compact = row.kind == FocusKind::projectTask;
        const FocusTaskData &task = model->taskOf(row);
        if (hovered)
            ReviewPaint::fillRounded(*p, QRectF(rect).adjusted(kFocusIndent, 1, -kFocusIndent, -1), 6,
                                     HomeStyle::withAlpha(secondary, 0.08));
        if (compact) {
            // Spans the full row height, so the pieces of neighbouring task rows join into one
            // guide line under the project.
            p->fillRect(QRect(rect.left() + kFocusIndent + 12 + kFocusCompactIndent, rect.top(), 1, rect.height()),
                        HomeStyle::withAlpha(secondary, 0.15));
        }
        const QColor stateColor = theme.stateColor(task.state);
        ReviewPaint::symbol(*p, w, stateSymbol(task.state), stateColor, parts.state.left(), rect, parts.state.width());
        if (!compact)
            ReviewPaint::symbol(*p, w, QStringLiteral("star.fill"), theme.statusFocus(), parts.star.left(), rect, 14);
        ReviewPaint::fillRounded(*p, parts.badge, 3, HomeStyle::withAlpha(stateColor, 0.2));
        p->save();
        p->setFont(focusBadgeFont(compact));
        // The badge fill is only 20 % opaque. The text colour is therefore checked against the
        // blend of fill and background, which is what actually lies behind it.
        p->setPen(Contrast::readable(stateColor, Contrast::over(HomeStyle::withAlpha(stateColor, 0.2), theme.background())));
        p->drawText(parts.badge, Qt::AlignCenter, GTDStateStyle::localizedStateName(task.state));
        p->restore();
        ReviewPaint::text(*p, focusTaskFont(compact), primary, OrgInlineText::shown(task.title), parts.title.left(), rect, parts.title.width());
        if (task.deadline) {
            // Without a function from setToday() the current date is read at each paint, so a
            // deadline turns overdue with the first repaint after midnight.
            const QDate today = m_today ? m_today() : QDate::currentDate();
            ReviewPaint::text(*p, focusCaptionFont(), task.isOverdue(today) ? theme.statusOverdue() : secondary,
                              focusDeadlineText(*task.deadline), parts.trailing.left(), rect, parts.trailing.width() + 2);
        }
        // Project tasks are tied together by the guide line instead, and the last focus task has
        // nothing below to be divided from.
        if (!compact && !row.last) {
            p->save();
            p->setPen(HomeStyle::withAlpha(secondary, 0.15));
            p->drawLine(rect.left() + kFocusIndent, rect.bottom(), rect.right() - kFocusIndent, rect.bottom());
            p->restore();
        }
        break;
    }
    }
}

bool FocusRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const auto *focus = qobject_cast<const FocusRowsModel *>(model);
    // Only the release of the left button acts; every other event keeps the base class behaviour.
    if (!focus || event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = mouse->position().toPoint();
    const Parts parts = FocusRowDelegate::parts(index, option.rect);
    // This refers into the model's row list, which a receiver may rebuild while the signal is
    // being handled. Nothing below may read it after an emit; the signals carry the plain number
    // instead.
    const FocusRowsModel::Row &row = focus->row(index.row());
    const int r = index.row();
    switch (row.kind) {
    case FocusKind::areasSection:
    case FocusKind::tasksSection: Q_EMIT sectionToggled(r); return true;
    // An area header has no action, but the click still counts as handled.
    case FocusKind::area: return true;
    case FocusKind::project:
        // The 14 pixel star answers within 20 by 20 pixels. The rest of the row, chevron included,
        // opens or closes the project.
        if (parts.star.adjusted(-3, -3, 3, 3).contains(at))
            Q_EMIT projectFocusClicked(r);
        else
            Q_EMIT projectToggled(r);
        return true;
    case FocusKind::projectTask:
    case FocusKind::focusTask:
        // A missing star has to be ruled out before widening: a null rectangle grown by 3 becomes
        // a 6 by 6 square at the view's origin and could match a click there. A click elsewhere on
        // the row is taken without a signal; FocusView opens a task through the list's
        // doubleClicked.
        if (parts.state.adjusted(-3, -3, 3, 3).contains(at))
            Q_EMIT taskCompleteClicked(r);
        else if (!parts.star.isNull() && parts.star.adjusted(-3, -3, 3, 3).contains(at))
            Q_EMIT taskFocusClicked(r);
        return true;
    }
    return true;
}

bool FocusRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const QRect star = parts(index, option.rect).star;
    // Anywhere but over a star the base class answers, which shows the model's ToolTipRole text,
    // such as the whole title of a task.
    if (event->type() == QEvent::ToolTip && !star.isNull() && star.adjusted(-3, -3, 3, 3).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), L::Focus::removeFromFocus(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

#include "moc_FocusRowDelegate.cpp"
