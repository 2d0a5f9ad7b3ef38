/*
 * Turns one AgendaDay into the flat rows a list view shows. setDay stores the day and calls
 * rebuild, which walks the day's lists in a fixed order and appends a header and item rows for
 * those that are not empty. Task rows point into the stored day, and most other item rows carry an
 * index into one of its lists. Rows and day therefore belong together: a row or its task pointer
 * must not be kept across a setDay.
 */
#include "review/AgendaRowsModel.h"

#include "kit/OrgInlineText.h"
#include "base/L.h"
#include "kit/NamedColor.h"
#include "review/AgendaLoader.h"
#include "review/ReviewPaint.h"

int AgendaRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgendaRowsModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset can lie past the end of a shorter list, so the row is
    // checked against the current size.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const Row &r = m_rows.at(index.row());
        // Task rows leave their own title empty and read it through the pointer; headers have it
        // in the row.
        return OrgInlineText::shown(r.task ? r.task->title : r.title);
    }
    if (role == Qt::ToolTipRole) {
        const Row &r = m_rows.at(index.row());
        // A task's row elides a long title: the tooltip has it whole.
        if (r.task)
            return OrgInlineText::titleToolTip(r.task->title);
        const QString links = OrgInlineText::linksToolTip(r.title);
        // An invalid QVariant, not an empty text, tells the view that there is no tooltip.
        return links.isEmpty() ? QVariant() : QVariant(links);
    }
    return {};
}

void AgendaRowsModel::setDay(const AgendaDay &day)
{
    // Replacing the day can leave the task pointers of the old rows dangling, so the rebuild
    // follows at once, with no row read in between.
    m_day = day;
    rebuild();
}

QStringList AgendaRowsModel::sectionTitles() const
{
    QStringList titles;
    for (const Row &r : m_rows)
        if (r.kind == Kind::header)
            titles << r.title;
    return titles;
}

void AgendaRowsModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    // The const reference matters: non-const access could detach a shared QList and move the items
    // the task rows point to.
    const AgendaDay &d = m_day;
    auto header = [this](const QString &title, const QString &symbol, const QColor &color) {
        Row r;
        r.kind = Kind::header;
        r.title = title;
        r.symbol = symbol;
        r.color = color;
        m_rows.append(r);
    };
    auto simple = [this](Kind kind, int index) {
        Row r;
        r.kind = kind;
        r.index = index;
        m_rows.append(r);
    };
    // The list must be one of m_day's own, as the rows keep the address of its items. The index
    // starts at 0 again with each call, so a scheduled and a due task can both have index 0; the
    // pointer tells them apart.
    auto tasks = [this](const QList<TaskItem> &list, const QString &symbol, const QColor &color, bool daysOverdue) {
        for (int i = 0; i < list.size(); ++i) {
            Row r;
            r.kind = Kind::task;
            r.symbol = symbol;
            r.color = color;
            r.index = i;
            r.task = &list.at(i);
            r.showDaysOverdue = daysOverdue;
            m_rows.append(r);
        }
    };

    if (!d.freeTimeSlots.isEmpty()) {
        header(L::Agenda::freeTime(), QStringLiteral("clock.fill"), ReviewPaint::teal());
        for (int i = 0; i < d.freeTimeSlots.size(); ++i)
            simple(Kind::freeSlot, i);
    }
    if (!d.focusProjects.isEmpty()) {
        header(L::Agenda::focusProjects(), QStringLiteral("star.fill"), NamedColor::purple());
        for (int i = 0; i < d.focusProjects.size(); ++i) {
            simple(Kind::focusProject, i);
            const FocusProject &p = d.focusProjects.at(i);
            for (int a = 0; a < p.nextActions.size(); ++a) {
                Row r;
                r.kind = Kind::focusAction;
                r.index = i;
                r.sub = a;
                m_rows.append(r);
            }
            // With no actions listed but a count of, say, 3, one count row stands in for them; a
            // count of 0 adds nothing.
            if (p.nextActions.isEmpty() && p.nextCount >= 1)
                simple(Kind::focusCount, i);
        }
    }
    if (!d.mailAccounts.isEmpty()) {
        const bool unread = d.totalInboxUnread() != 0;
        header(L::Agenda::inboxZero(), unread ? QStringLiteral("envelope.fill") : QStringLiteral("checkmark.circle.fill"),
               unread ? NamedColor::orange() : NamedColor::green());
        for (int i = 0; i < d.mailAccounts.size(); ++i)
            simple(Kind::mailAccount, i);
        // One account needs no sum. The index -1 marks a row that stands for no single item of a
        // list.
        if (d.mailAccounts.size() >= 2)
            simple(Kind::mailTotal, -1);
    }
    if (!d.callsToMake.isEmpty()) {
        header(L::Agenda::callsToMake(), QStringLiteral("phone.fill"), NamedColor::green());
        tasks(d.callsToMake, QStringLiteral("phone.fill"), NamedColor::green(), false);
    }
    if (!d.calendarEvents.isEmpty()) {
        header(L::Agenda::calendar(), QStringLiteral("calendar"), NamedColor::blue());
        for (int i = 0; i < d.calendarEvents.size(); ++i)
            simple(Kind::event, i);
    }
    if (!d.scheduledTasks.isEmpty() || !d.dueTasks.isEmpty()) {
        header(L::Agenda::today(), QStringLiteral("calendar.badge.clock"), NamedColor::green());
        tasks(d.scheduledTasks, QStringLiteral("calendar"), ReviewPaint::teal(), false);
        tasks(d.dueTasks, QStringLiteral("flag.fill"), NamedColor::orange(), false);
    }
    if (!d.overdueTasks.isEmpty()) {
        header(L::Agenda::overdue(), QStringLiteral("exclamationmark.triangle.fill"), NamedColor::red());
        tasks(d.overdueTasks, QStringLiteral("flame.fill"), NamedColor::red(), true);
    }
    if (!d.nextActions.isEmpty()) {
        header(L::Agenda::nextActions(), QStringLiteral("bolt.fill"), NamedColor::yellow());
        tasks(d.nextActions, QStringLiteral("bolt.fill"), NamedColor::yellow(), false);
        // A list that has just reached the limit may have been cut there, so equality already adds
        // the hint.
        if (d.nextActions.size() >= AgendaLoader::nextActionsLimit)
            simple(Kind::moreHint, -1);
    }
    if (!d.waitingFor.isEmpty()) {
        header(L::Agenda::waitingFor(), QStringLiteral("clock.fill"), NamedColor::orange());
        tasks(d.waitingFor, QStringLiteral("clock.fill"), NamedColor::orange(), false);
    }
    if (!d.stuckProjects.isEmpty()) {
        header(L::Agenda::stuckProjects(), QStringLiteral("exclamationmark.triangle"), NamedColor::red());
        for (int i = 0; i < d.stuckProjects.size(); ++i)
            simple(Kind::stuckProject, i);
    }
    endResetModel();
}

#include "moc_AgendaRowsModel.cpp"
