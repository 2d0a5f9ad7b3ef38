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

QFont agendaHeaderFont() { return HomeStyle::font(13, QFont::DemiBold); }
QFont agendaBodyFont() { return HomeStyle::font(13); }
QFont agendaCaptionFont() { return HomeStyle::font(11); }

constexpr int kAgendaIndent = 12;
constexpr int kAgendaActionIndent = 24;
} // namespace

QSize AgendaRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const AgendaRowsModel *>(index.model());
    const int width = ReviewPaint::rowWidth(option, 600);
    const int body = QFontMetrics(agendaBodyFont()).height();
    const int caption = QFontMetrics(agendaCaptionFont()).height();
    if (!model)
        return {width, body};
    const AgendaRowsModel::Row &row = model->row(index.row());
    switch (row.kind) {
    case AgendaKind::header:
        // Space above every header but the first separates the sections.
        return {width, QFontMetrics(agendaHeaderFont()).height() + 14 + (index.row() == 0 ? 4 : 22)};
    case AgendaKind::focusAction:
    case AgendaKind::focusCount:
    case AgendaKind::moreHint: return {width, caption + 6};
    case AgendaKind::mailAccount:
    case AgendaKind::stuckProject: return {width, body + 6};
    case AgendaKind::mailTotal: return {width, body + 12};
    default: return {width, body + 10};
    }
}

void AgendaRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const AgendaRowsModel *>(index.model());
    if (!model)
        return;
    const QWidget *w = option.widget;
    const QColor primary = HomeStyle::primary(w);
    const QColor secondary = HomeStyle::secondary(w);
    const AgendaRowsModel::Row &row = model->row(index.row());
    const AgendaDay &day = model->day();
    const QRect full = option.rect;
    const int right = full.right() - kAgendaIndent;
    const int glyph = QFontMetrics(agendaBodyFont()).height() - 2;
    const int small = QFontMetrics(agendaCaptionFont()).height() - 2;

    switch (row.kind) {
    case AgendaKind::header: {
        const QRect r = full.adjusted(0, index.row() == 0 ? 4 : 22, 0, -8);
        int x = ReviewPaint::symbol(*p, w, row.symbol, row.color, full.left() + 4, r, glyph) + 8;
        ReviewPaint::text(*p, agendaHeaderFont(), row.color, row.title, x, r, right - x);
        p->fillRect(QRect(full.left(), full.bottom() - 3, full.width(), 1), HomeStyle::withAlpha(row.color, 0.3));
        break;
    }
    case AgendaKind::freeSlot: {
        const FreeTimeSlot &slot = day.freeTimeSlots.at(row.index);
        int x = ReviewPaint::symbol(*p, w, QStringLiteral("clock"), ReviewPaint::teal(), full.left() + kAgendaIndent, full,
                                    glyph)
                + 8;
        const int left = ReviewPaint::textRight(*p, agendaCaptionFont(), secondary, slot.durationFormatted(), right, full);
        ReviewPaint::text(*p, agendaBodyFont(), NamedColor::green(), slot.timeRange(), x, full, left - 8 - x);
        break;
    }
    case AgendaKind::focusProject: {
        const FocusProject &project = day.focusProjects.at(row.index);
        int x = ReviewPaint::symbol(*p, w, QStringLiteral("folder.fill"), NamedColor::purple(), full.left() + kAgendaIndent,
                                    full, glyph)
                + 8;
        const QString area = project.area.isEmpty() ? QString() : QStringLiteral("[%1]").arg(project.area);
        const int areaWidth = area.isEmpty() ? 0 : ReviewPaint::width(agendaCaptionFont(), area) + 8;
        x = ReviewPaint::text(*p, agendaBodyFont(), primary, OrgInlineText::shown(project.title), x, full, right - x - areaWidth) + 8;
        if (!area.isEmpty())
            ReviewPaint::text(*p, agendaCaptionFont(), secondary, area, x, full, right - x);
        break;
    }
    case AgendaKind::focusAction:
    case AgendaKind::focusCount: {
        const FocusProject &project = day.focusProjects.at(row.index);
        int x = full.left() + kAgendaIndent + kAgendaActionIndent;
        if (row.kind == AgendaKind::focusAction) {
            x = ReviewPaint::symbol(*p, w, QStringLiteral("bolt.fill"), NamedColor::yellow(), x, full, small) + 6;
            ReviewPaint::text(*p, agendaCaptionFont(), secondary, OrgInlineText::shown(project.nextActions.at(row.sub).title), x, full, right - x);
        } else {
            ReviewPaint::text(*p, agendaCaptionFont(), secondary, L::Agenda::nextActionCount(project.nextCount), x, full,
                              right - x);
        }
        break;
    }
    case AgendaKind::mailAccount: {
        const AgendaMailAccount &account = day.mailAccounts.at(row.index);
        const bool unread = account.inboxUnread != 0;
        int x = ReviewPaint::symbol(*p, w, unread ? QStringLiteral("envelope.badge") : QStringLiteral("checkmark.circle.fill"),
                                    unread ? NamedColor::orange() : NamedColor::green(), full.left() + kAgendaIndent, full,
                                    glyph)
                + 8;
        const QString counts = QStringLiteral("%1/%2").arg(account.inboxUnread).arg(account.totalUnread);
        const int left = ReviewPaint::textRight(*p, agendaCaptionFont(), secondary, counts, right, full);
        ReviewPaint::text(*p, agendaBodyFont(), primary, account.name, x, full, left - 8 - x);
        break;
    }
    case AgendaKind::mailTotal: {
        p->fillRect(QRect(full.left() + kAgendaIndent, full.top() + 2, full.width() - 2 * kAgendaIndent, 1),
                    HomeStyle::withAlpha(secondary, 0.15));
        const QRect r = full.adjusted(0, 4, 0, 0);
        const qint64 total = day.totalInboxUnread();
        ReviewPaint::textRight(*p, agendaBodyFont(), total != 0 ? NamedColor::orange() : NamedColor::green(),
                               L::Agenda::inboxCount(total), right, r);
        ReviewPaint::text(*p, agendaBodyFont(), secondary, L::Agenda::total(), full.left() + kAgendaIndent, r,
                          full.width() / 2);
        break;
    }
    case AgendaKind::event: {
        const CalendarEvent &event = day.calendarEvents.at(row.index);
        const QString time = event.isAllDay ? L::Datetime::allDay()
                                            : event.startDate.toLocalTime().time().toString(QStringLiteral("HH:mm"));
        const int timeLeft = full.left() + kAgendaIndent;
        ReviewPaint::text(*p, agendaCaptionFont(), NamedColor::blue(), time, timeLeft, full, 60);
        int x = timeLeft + 68;
        int end = right;
        if (event.location && !event.location->isEmpty()) {
            const int locWidth = qMin((right - x) / 3, ReviewPaint::width(agendaCaptionFont(), *event.location));
            const int locLeft = right - locWidth;
            ReviewPaint::text(*p, agendaCaptionFont(), secondary, *event.location, locLeft, full, locWidth);
            ReviewPaint::symbol(*p, w, QStringLiteral("mappin"), secondary, locLeft - small - 2, full, small);
            end = locLeft - small - 10;
        }
        const QString calendar = event.calendar.isEmpty() ? QString() : QStringLiteral("(%1)").arg(event.calendar);
        const int calWidth = calendar.isEmpty() ? 0 : qMin((end - x) / 3, ReviewPaint::width(agendaCaptionFont(), calendar)) + 8;
        x = ReviewPaint::text(*p, agendaBodyFont(), primary, event.title, x, full, end - x - calWidth) + 8;
        if (!calendar.isEmpty())
            ReviewPaint::text(*p, agendaCaptionFont(), secondary, calendar, x, full, end - x);
        break;
    }
    case AgendaKind::task: {
        const TaskItem &task = *row.task;
        const QRect r = full.adjusted(0, 1, 0, -1);
        if (option.state & QStyle::State_MouseOver)
            ReviewPaint::fillRounded(*p, r, 4, HomeStyle::withAlpha(secondary, 0.15));
        int x = ReviewPaint::symbol(*p, w, row.symbol, row.color, full.left() + kAgendaIndent, full, small) + 8;
        int end = right;
        if (row.showDaysOverdue) {
            const QDate today = m_today ? m_today() : QDate::currentDate();
            const int days = AgendaRules::daysOverdue(task.deadline, today);
            if (days > 0)
                end = ReviewPaint::textRight(*p, agendaCaptionFont(), NamedColor::red(), QStringLiteral("(%1d)").arg(days),
                                             right, full)
                      - 8;
        }
        const QString project = task.project.isEmpty() ? QString() : QStringLiteral(":") + task.project;
        const int projectWidth = project.isEmpty() ? 0 : qMin((end - x) / 3, ReviewPaint::width(agendaCaptionFont(), project)) + 8;
        x = ReviewPaint::text(*p, agendaBodyFont(), primary, OrgInlineText::shown(task.title), x, full, end - x - projectWidth) + 8;
        if (!project.isEmpty())
            ReviewPaint::text(*p, agendaCaptionFont(), NamedColor::purple(), project, x, full, end - x);
        break;
    }
    case AgendaKind::moreHint:
        ReviewPaint::text(*p, agendaCaptionFont(), secondary, L::Agenda::moreInTasksView(), full.left() + kAgendaIndent, full,
                          right - full.left());
        break;
    case AgendaKind::stuckProject: {
        const ProjectInfo &project = day.stuckProjects.at(row.index);
        int x = ReviewPaint::symbol(*p, w, QStringLiteral("folder.fill"), NamedColor::red(), full.left() + kAgendaIndent,
                                    full, glyph)
                + 8;
        const int left = ReviewPaint::textRight(*p, agendaCaptionFont(), NamedColor::red(), L::Agenda::needsNext(), right, full);
        ReviewPaint::text(*p, agendaBodyFont(), primary, OrgInlineText::shown(project.title), x, full, left - 8 - x);
        break;
    }
    }
}

#include "moc_AgendaRowDelegate.cpp"
