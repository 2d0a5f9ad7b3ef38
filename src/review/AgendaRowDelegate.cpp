/*
 * Measures and paints the rows of the agenda list. The model's row says what kind it is and, for
 * kinds backed by a list, which entry of the model's AgendaDay to show; a task row brings its task
 * along. `paint` gathers the painter, colours and sizes into one AgendaPaint and hands it to the
 * function for that kind. These functions mostly place the fixed pieces first and give the title
 * the width that is left. The heights in `sizeHint` and the offsets in the paint functions belong
 * together, so a change to one usually needs the other.
 */
#include "review/AgendaRowDelegate.h"

#include "base/L.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "review/AgendaRowsModel.h"
#include "review/AgendaRules.h"
#include "review/ReviewPaint.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

namespace {
using AgendaKind = AgendaRowsModel::Kind;

// Measuring and painting share these fonts, which keeps the row heights in step with the text
// drawn.
QFont agendaHeaderFont() { return HomeStyle::font(13, QFont::DemiBold); }
QFont agendaBodyFont() { return HomeStyle::font(13); }
QFont agendaCaptionFont() { return HomeStyle::font(11); }

// Kept free at the left of the row's content and, through `right` in AgendaPaint, at its right as
// well.
constexpr int kAgendaIndent = 12;
// Added to kAgendaIndent, so lines below a focus project start 36 pixels in.
constexpr int kAgendaActionIndent = 24;
} // namespace

QSize AgendaRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const AgendaRowsModel *>(index.model());
    const int width = ReviewPaint::rowWidth(option, 600);
    const int body = QFontMetrics(agendaBodyFont()).height();
    const int caption = QFontMetrics(agendaCaptionFont()).height();
    // With another model, a proxy for example, the cast gives null: the row gets a plain height
    // here and `paint` draws nothing.
    if (!model)
        return {width, body};
    const AgendaRowsModel::Row &row = model->row(index.row());
    switch (row.kind) {
    // paintHeader takes the same 4 or 22 off the top and 8 off the bottom, which leaves font
    // height + 6 for the title: a later header is height + 36 tall, less 30.
    case AgendaKind::header:
        // Space above every header but the first separates the sections.
        return {width, QFontMetrics(agendaHeaderFont()).height() + 14 + (index.row() == 0 ? 4 : 22)};
    case AgendaKind::focusAction:
    case AgendaKind::focusCount:
    case AgendaKind::moreHint: return {width, caption + 6};
    case AgendaKind::mailAccount:
    case AgendaKind::stuckProject: return {width, body + 6};
    // Six pixels more than an account row, for the line that paintMailTotal draws above the sum.
    case AgendaKind::mailTotal: return {width, body + 12};
    // Free slots, focus projects, events and tasks.
    default: return {width, body + 10};
    }
}

namespace {

// What every kind of agenda row is painted with.
struct AgendaPaint
{
    // `paint` fills these fields by position, so their order must match the initialiser there.
    QPainter *p;
    const QWidget *w;
    QColor primary;
    QColor secondary;
    QRect full;
    // The x where right-aligned text ends, kAgendaIndent inside the row's edge.
    int right;
    // Symbol sizes: two pixels less than the body font's height here, and than the caption font's
    // in `small`.
    int glyph;
    int small;
};

void paintHeader(const AgendaPaint &a, const AgendaRowsModel::Row &row, bool first)
{
    const QRect r = a.full.adjusted(0, first ? 4 : 22, 0, -8);
    int x = ReviewPaint::symbol(*a.p, a.w, row.symbol, row.color, a.full.left() + 4, r, a.glyph) + 8;
    ReviewPaint::text(*a.p, agendaHeaderFont(), row.color, row.title, x, r, a.right - x);
    // The line lies in the 8 pixels kept free below the title, with four clear pixels above it and
    // three below.
    a.p->fillRect(QRect(a.full.left(), a.full.bottom() - 3, a.full.width(), 1), HomeStyle::withAlpha(row.color, 0.3));
}

void paintFreeSlot(const AgendaPaint &a, const FreeTimeSlot &slot)
{
    int x = ReviewPaint::symbol(*a.p, a.w, QStringLiteral("clock"), ReviewPaint::teal(), a.full.left() + kAgendaIndent,
                                a.full, a.glyph)
            + 8;
    // Drawn before the time range, because its left edge decides how wide that text may be.
    const int left = ReviewPaint::textRight(*a.p, agendaCaptionFont(), a.secondary, slot.durationFormatted(), a.right, a.full);
    ReviewPaint::text(*a.p, agendaBodyFont(), NamedColor::green(), slot.timeRange(), x, a.full, left - 8 - x);
}

void paintFocusProject(const AgendaPaint &a, const FocusProject &project)
{
    int x = ReviewPaint::symbol(*a.p, a.w, QStringLiteral("folder.fill"), NamedColor::purple(),
                                a.full.left() + kAgendaIndent, a.full, a.glyph)
            + 8;
    const QString area = project.area.isEmpty() ? QString() : QStringLiteral("[%1]").arg(project.area);
    // The title gives up the area's width plus the gap before it. With x at 40, `right` at 500 and
    // an area 60 wide, the title may take 392 pixels; if it fills them, the area starts at 440 and
    // just fits.
    const int areaWidth = area.isEmpty() ? 0 : ReviewPaint::width(agendaCaptionFont(), area) + 8;
    x = ReviewPaint::text(*a.p, agendaBodyFont(), a.primary, OrgInlineText::shown(project.title), x, a.full,
                          a.right - x - areaWidth)
        + 8;
    // Follows the end of the title instead of standing at the right edge.
    if (!area.isEmpty())
        ReviewPaint::text(*a.p, agendaCaptionFont(), a.secondary, area, x, a.full, a.right - x);
}

void paintFocusLine(const AgendaPaint &a, const AgendaRowsModel::Row &row, const FocusProject &project)
{
    int x = a.full.left() + kAgendaIndent + kAgendaActionIndent;
    if (row.kind == AgendaKind::focusAction) {
        x = ReviewPaint::symbol(*a.p, a.w, QStringLiteral("bolt.fill"), NamedColor::yellow(), x, a.full, a.small) + 6;
        // `sub` picks the action within the project and is read only for focusAction rows; it must
        // be a valid position in nextActions.
        ReviewPaint::text(*a.p, agendaCaptionFont(), a.secondary, OrgInlineText::shown(project.nextActions.at(row.sub).title),
                          x, a.full, a.right - x);
    } else {
        ReviewPaint::text(*a.p, agendaCaptionFont(), a.secondary, L::Agenda::nextActionCount(project.nextCount), x, a.full,
                          a.right - x);
    }
}

void paintMailAccount(const AgendaPaint &a, const AgendaMailAccount &account)
{
    // Only the inbox decides symbol and colour: an account with 0 unread in the inbox and 7 in
    // total shows the green check mark beside "0/7".
    const bool unread = account.inboxUnread != 0;
    int x = ReviewPaint::symbol(*a.p, a.w, unread ? QStringLiteral("envelope.badge") : QStringLiteral("checkmark.circle.fill"),
                                unread ? NamedColor::orange() : NamedColor::green(), a.full.left() + kAgendaIndent, a.full,
                                a.glyph)
            + 8;
    const QString counts = QStringLiteral("%1/%2").arg(account.inboxUnread).arg(account.totalUnread);
    const int left = ReviewPaint::textRight(*a.p, agendaCaptionFont(), a.secondary, counts, a.right, a.full);
    ReviewPaint::text(*a.p, agendaBodyFont(), a.primary, account.name, x, a.full, left - 8 - x);
}

void paintMailTotal(const AgendaPaint &a, qint64 total)
{
    a.p->fillRect(QRect(a.full.left() + kAgendaIndent, a.full.top() + 2, a.full.width() - 2 * kAgendaIndent, 1),
                  HomeStyle::withAlpha(a.secondary, 0.15));
    // Moves the texts down, clear of the line drawn at the top of the row.
    const QRect r = a.full.adjusted(0, 4, 0, 0);
    ReviewPaint::textRight(*a.p, agendaBodyFont(), total != 0 ? NamedColor::orange() : NamedColor::green(),
                           L::Agenda::inboxCount(total), a.right, r);
    ReviewPaint::text(*a.p, agendaBodyFont(), a.secondary, L::Agenda::total(), a.full.left() + kAgendaIndent, r,
                      a.full.width() / 2);
}

void paintEvent(const AgendaPaint &a, const CalendarEvent &event)
{
    // The start is converted to local time before its hour is shown.
    const QString time = event.isAllDay ? L::Datetime::allDay()
                                        : event.startDate.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    const int timeLeft = a.full.left() + kAgendaIndent;
    ReviewPaint::text(*a.p, agendaCaptionFont(), NamedColor::blue(), time, timeLeft, a.full, 60);
    // The title column starts at a fixed place, 8 pixels after the 60 allowed for the time, so
    // titles line up whether the row shows a time or the all-day label.
    int x = timeLeft + 68;
    int end = a.right;
    if (event.location && !event.location->isEmpty()) {
        // A long location gets at most a third of the space: with x at 80 and `right` at 500 that
        // is 140 pixels.
        const int locWidth = qMin((a.right - x) / 3, ReviewPaint::width(agendaCaptionFont(), *event.location));
        const int locLeft = a.right - locWidth;
        ReviewPaint::text(*a.p, agendaCaptionFont(), a.secondary, *event.location, locLeft, a.full, locWidth);
        ReviewPaint::symbol(*a.p, a.w, QStringLiteral("mappin"), a.secondary, locLeft - a.small - 2, a.full, a.small);
        // Ends the title's space 8 pixels before the pin, which itself stands 2 pixels before the
        // location.
        end = locLeft - a.small - 10;
    }
    const QString calendar = event.calendar.isEmpty() ? QString() : QStringLiteral("(%1)").arg(event.calendar);
    // The third is taken before the gap is added. With 300 pixels between x and `end`, a long
    // calendar name reserves 100 + 8 and the title gets 192; a name 40 wide reserves only 48.
    const int calWidth = calendar.isEmpty() ? 0 : qMin((end - x) / 3, ReviewPaint::width(agendaCaptionFont(), calendar)) + 8;
    x = ReviewPaint::text(*a.p, agendaBodyFont(), a.primary, event.title, x, a.full, end - x - calWidth) + 8;
    if (!calendar.isEmpty())
        ReviewPaint::text(*a.p, agendaCaptionFont(), a.secondary, calendar, x, a.full, end - x);
}

void paintTask(const AgendaPaint &a, const AgendaRowsModel::Row &row, bool hovered, const QDate &today)
{
    // A task row must carry its task, which is read here without a test.
    const TaskItem &task = *row.task;
    // The tint stays a pixel inside the row at top and bottom, so it does not touch the
    // neighbouring rows.
    const QRect r = a.full.adjusted(0, 1, 0, -1);
    // The pointer's tint, which the row's texts are made readable on.
    const QColor under = hovered ? HomeStyle::withAlpha(a.secondary, 0.15) : QColor();
    if (hovered)
        ReviewPaint::fillRounded(*a.p, r, 4, under);
    int x = ReviewPaint::symbol(*a.p, a.w, row.symbol, row.color, a.full.left() + kAgendaIndent, a.full, a.small) + 8;
    int end = a.right;
    if (row.showDaysOverdue) {
        // Zero or fewer days draw nothing and leave the full width to the texts; three days show
        // "(3d)" and move `end` to 8 pixels before it.
        const int days = AgendaRules::daysOverdue(task.deadline, today);
        if (days > 0)
            end = ReviewPaint::textRight(*a.p, agendaCaptionFont(), NamedColor::red(), QStringLiteral("(%1d)").arg(days),
                                         a.right, a.full, under)
                  - 8;
    }
    const QString project = task.project.isEmpty() ? QString() : QStringLiteral(":") + task.project;
    // Same sharing as for an event's calendar: the project reserves at most a third of the space
    // plus the gap, and the title gets the rest.
    const int projectWidth = project.isEmpty() ? 0 : qMin((end - x) / 3, ReviewPaint::width(agendaCaptionFont(), project)) + 8;
    x = ReviewPaint::text(*a.p, agendaBodyFont(), a.primary, OrgInlineText::shown(task.title), x, a.full,
                          end - x - projectWidth, under)
        + 8;
    if (!project.isEmpty())
        ReviewPaint::text(*a.p, agendaCaptionFont(), NamedColor::purple(), project, x, a.full, end - x, under);
}

void paintStuckProject(const AgendaPaint &a, const ProjectInfo &project)
{
    int x = ReviewPaint::symbol(*a.p, a.w, QStringLiteral("folder.fill"), NamedColor::red(), a.full.left() + kAgendaIndent,
                                a.full, a.glyph)
            + 8;
    // The fixed label goes first and the title is fitted into what remains to its left.
    const int left = ReviewPaint::textRight(*a.p, agendaCaptionFont(), NamedColor::red(), L::Agenda::needsNext(), a.right, a.full);
    ReviewPaint::text(*a.p, agendaBodyFont(), a.primary, OrgInlineText::shown(project.title), x, a.full, left - 8 - x);
}

} // namespace

void AgendaRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const AgendaRowsModel *>(index.model());
    if (!model)
        return;
    const QWidget *w = option.widget;
    const QRect full = option.rect;
    const AgendaPaint a{p,
                        w,
                        HomeStyle::primary(w),
                        HomeStyle::secondary(w),
                        full,
                        full.right() - kAgendaIndent,
                        QFontMetrics(agendaBodyFont()).height() - 2,
                        QFontMetrics(agendaCaptionFont()).height() - 2};
    const AgendaRowsModel::Row &row = model->row(index.row());
    // `row.index` counts within the list that belongs to the row's kind, so rows and day must come
    // from the same load for the `at` calls below to stay in range.
    const AgendaDay &day = model->day();
    switch (row.kind) {
    case AgendaKind::header: paintHeader(a, row, index.row() == 0); break;
    case AgendaKind::freeSlot: paintFreeSlot(a, day.freeTimeSlots.at(row.index)); break;
    case AgendaKind::focusProject: paintFocusProject(a, day.focusProjects.at(row.index)); break;
    case AgendaKind::focusAction:
    case AgendaKind::focusCount: paintFocusLine(a, row, day.focusProjects.at(row.index)); break;
    case AgendaKind::mailAccount: paintMailAccount(a, day.mailAccounts.at(row.index)); break;
    case AgendaKind::mailTotal: paintMailTotal(a, day.totalInboxUnread()); break;
    case AgendaKind::event: paintEvent(a, day.calendarEvents.at(row.index)); break;
    case AgendaKind::task:
        // `m_today` may replace the current date that overdue days are counted from; when it is
        // not set, the system's date is used.
        paintTask(a, row, option.state & QStyle::State_MouseOver, m_today ? m_today() : QDate::currentDate());
        break;
    case AgendaKind::moreHint:
        ReviewPaint::text(*p, agendaCaptionFont(), a.secondary, L::Agenda::moreInTasksView(), full.left() + kAgendaIndent,
                          full, a.right - full.left());
        break;
    case AgendaKind::stuckProject: paintStuckProject(a, day.stuckProjects.at(row.index)); break;
    }
}

#include "moc_AgendaRowDelegate.cpp"
