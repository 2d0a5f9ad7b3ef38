/*
 * Turns a snapshot of the home page's data and its page state into one flat list of rows, and
 * serves that list to a view. The static build functions lay the rows out in a fixed order: inbox,
 * calendar, today's work, active projects, stuck projects, spacer. On each change update takes
 * rows already built, swaps the calendar rows in place or resets the whole list, and it decides by
 * comparing with what the last rows were made of. The in-place swap counts on the order build lays
 * down, so the two have to change together.
 */
#include "home/HomeRowsModel.h"

#include "home/HomeSelection.h"
#include "home/HomeViewModel.h"
#include "base/L.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <utility>

namespace {
// The section defaults to Calendar, so inbox, divider and spacer rows carry it too. A search for a
// section's rows has to test the kind as well.
HomeRow rowOfKind(HomeRow::Kind kind, HomeSection section = HomeSection::Calendar)
{
    HomeRow row;
    row.kind = kind;
    row.section = section;
    return row;
}

HomeRow divider(int padding)
{
    HomeRow row = rowOfKind(HomeRow::Kind::Divider);
    row.padding = padding;
    return row;
}

HomeRow textRow(HomeRow::Kind kind, HomeSection section, const QString &text, const QString &symbol = {})
{
    HomeRow row = rowOfKind(kind, section);
    row.text = text;
    row.symbol = symbol;
    return row;
}

// Copies the whole task into the row, so the row stays valid after the snapshot is gone; the
// callers' pointers need to last only for this call.
HomeRow taskRow(const TaskItem &task, HomeSection section, bool indented)
{
    HomeRow row = rowOfKind(HomeRow::Kind::Task, section);
    row.task = task;
    row.indented = indented;
    return row;
}
} // namespace

HomeRowsModel::HomeRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

HomeRowsModel::~HomeRowsModel()
{
    // The closure's body is empty because its work is owning the two lists: they are released when
    // the closure is destroyed.
    runInBackground([old = std::move(m_rows), madeOf = std::move(m_madeOf)] {});
}

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the current size as well, since an index kept from before a reset
    // can point past a shorter list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HomeRow &row = m_rows.at(index.row());
    // The first record present gives the text: task, project, event, then the row's own text.
    // Dividers and section headers have none of these set, so they answer with an empty string.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (row.task)
            return row.task->title;
        if (row.project)
            return row.project->title;
        if (row.event)
            return row.event->title;
        return row.text;
    }
    return {};
}

void HomeRowsModel::setRows(QList<HomeRow> rows)
{
    // The swap has to stand between the two reset calls. A reset invalidates the view's persistent
    // indexes, so what hangs on them, such as the selection, is lost; update avoids this when only
    // the calendar changed.
    beginResetModel();
    std::swap(m_rows, rows);
    endResetModel();
    runInBackground([old = std::move(rows)] {});
}

// Rows passed in `built` have to match the model's current state: what is remembered for the next
// comparison is read from the model, not from those rows.
void HomeRowsModel::update(const HomeViewModel &model, std::optional<QList<HomeRow>> built)
{
    MadeOf now = madeOf(model);
    // m_madeOf is empty until the first update, so the first call makes the whole list.
    const bool calendarOnly = !built && m_madeOf && sameButTheCalendar(*m_madeOf, now);
    // replaceCalendar changes nothing before it returns false, so the full build can still follow
    // it.
    if (!calendarOnly || !replaceCalendar(model))
        setRows(built ? std::move(*built) : build(model));
    // The lists the last rows were made of may be the last hold on a load's
    // thousands of records: let go in the background.
    runInBackground([old = std::exchange(m_madeOf, std::move(now))] {});
}

// Copying a list here only shares its data. Holding the copy is what makes a later change in the
// view model detach, and it keeps the old storage from being reused by a new list. Whatever build
// reads outside the calendar section belongs here and in sameButTheCalendar, or its rows would go
// stale.
HomeRowsModel::MadeOf HomeRowsModel::madeOf(const HomeViewModel &model)
{
    const HomeSnapshot &snapshot = model.snapshot();
    return MadeOf{snapshot.todayTasks, snapshot.stuckProjects, snapshot.activeProjects, snapshot.gtdInboxFailed,
                  model.pageState()};
}

bool HomeRowsModel::sameButTheCalendar(const MadeOf &before, const MadeOf &now)
{
    // The lists are told apart by their shared data: a load brings new ones,
    // and any change to one detaches it. Either is a change here.
    const auto same = [](const auto &a, const auto &b) { return a.isSharedWith(b) || (a.isEmpty() && b.isEmpty()); };
    // The calendar's own fold and its filter are left out of the comparison, as replaceCalendar
    // reads both afresh. `today` is compared because the task filters depend on it: a new day can
    // change which tasks pass.
    const HomePageState &a = before.state;
    const HomePageState &b = now.state;
    const auto calendar = static_cast<size_t>(HomeSection::Calendar);
    bool otherFoldsSame = true;
    for (size_t i = 0; i < a.collapsed.size(); ++i)
        otherFoldsSame = otherFoldsSame && (i == calendar || a.collapsed[i] == b.collapsed[i]);
    return same(before.todayTasks, now.todayTasks) && same(before.stuckProjects, now.stuckProjects)
        && same(before.activeProjects, now.activeProjects) && before.gtdInboxFailed == now.gtdInboxFailed
        && otherFoldsSame && a.taskFilter == b.taskFilter && a.projectFilter == b.projectFilter
        && a.expandedProjects == b.expandedProjects && a.isLoading == b.isLoading && a.hasLoaded == b.hasLoaded
        && a.today == b.today;
}

// Overwrites the rows both versions have, then removes or inserts the difference at the end of the
// section. Say the calendar held rows 2 to 5 (header, two events, divider) and now needs six rows:
// rows 2 to 5 are overwritten and rows 6 and 7 inserted. Were three needed, rows 2 to 4 would be
// overwritten and row 5 removed.
bool HomeRowsModel::replaceCalendar(const HomeViewModel &model)
{
    // The calendar section follows the inbox row and its divider and ends
    // where the work section's header begins.
    constexpr int first = 2;
    const auto work = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const HomeRow &row) {
        return row.kind == HomeRow::Kind::SectionHeader && row.section == HomeSection::TodayWork;
    });
    // The size is tested first, since at(0) needs a row to be there.
    if (m_rows.size() < first || m_rows.at(0).kind != HomeRow::Kind::Inbox || work == m_rows.cend())
        return false;
    // One past the calendar's last row. The range includes the section's closing divider, which
    // appendCalendar makes anew.
    const int end = int(work - m_rows.cbegin());
    QList<HomeRow> calendar;
    appendCalendar(calendar, model.snapshot(), model.pageState());
    const int count = int(calendar.size());
    const int common = std::min(end - first, count);
    for (int i = 0; i < common; ++i)
        m_rows[first + i] = std::move(calendar[i]);
    // With nothing in common the range would run from 2 to 1, so no signal is sent. An overwritten
    // row can change its kind, as when a divider's place is taken by an event.
    if (common > 0)
        Q_EMIT dataChanged(index(first), index(first + common - 1));
    if (end - first > count) {
        beginRemoveRows({}, first + count, end - 1);
        m_rows.remove(first + count, end - first - count);
        endRemoveRows();
    } else if (count > end - first) {
        beginInsertRows({}, end, first + count - 1);
        // Blank rows open the gap in one step and are filled before endInsertRows, so the view is
        // not told of them while they are empty.
        m_rows.insert(end, count - (end - first), HomeRow());
        for (int i = common; i < count; ++i)
            m_rows[first + i] = std::move(calendar[i]);
        endInsertRows();
    }
    return true;
}

QList<HomeRow> HomeRowsModel::build(const HomeViewModel &model)
{
    return build(model.snapshot(), model.pageState());
}

QList<HomeRow> HomeRowsModel::build(const HomeSnapshot &snapshot, const HomePageState &state)
{
    using K = HomeRow::Kind;
    using S = HomeSection;
    // The filters are applied while the rows are made, without copying the
    // filtered lists first: only the tasks shown are copied into rows, and
    // the rest are only counted. The list is sized for every row up front:
    // rows hold whole records, and growing the list moved each of them again.
    const bool showActive = !snapshot.activeProjects.isEmpty() && !state.isCollapsed(S::ActiveProjects);
    // An upper estimate: 16 leaves room for the single rows such as headers, dividers and the
    // spacer. A project adds its header, a possible "more" row and up to five tasks, so one with
    // eight tasks adds 2 + 5 = 7, even if it is folded or the filter hides some.
    qsizetype expected = 16 + maxWorkTasks + maxStuckProjects + snapshot.calendarEvents.size();
    if (showActive)
        for (const ActiveProject &entry : snapshot.activeProjects)
            expected += 2 + std::min<qsizetype>(entry.tasks.size(), maxProjectTasks);
    QList<HomeRow> rows;
    rows.reserve(expected);
    rows.append(rowOfKind(K::Inbox));
    rows.append(divider(8));

    appendCalendar(rows, snapshot, state);
    appendTodayWork(rows, snapshot, state);
    if (!snapshot.activeProjects.isEmpty())
        appendActiveProjects(rows, snapshot, state, showActive);
    if (!snapshot.stuckProjects.isEmpty())
        appendStuckProjects(rows, snapshot, state);
    rows.append(rowOfKind(K::Spacer));
    return rows;
}

void HomeRowsModel::appendCalendar(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state)
{
    using K = HomeRow::Kind;
    using S = HomeSection;
    // Calendar: left out while the first events are still loading (a page
    // loaded once keeps the section while it loads again).
    const QList<DeduplicatedCalendarEvent> events = DeduplicatedCalendarEvent::deduplicate(snapshot.calendarEvents);
    // When skipped, the section adds no row at all, not even its divider. The work header is
    // appended regardless, which lets replaceCalendar find where the calendar ends.
    if (!(events.isEmpty() && state.isLoading && !state.hasLoaded)) {
        HomeRow header = rowOfKind(K::SectionHeader, S::Calendar);
        // Events that could not be read are not known, never "no events".
        header.taskCount = snapshot.calendarFailed ? HomeRow::unknownCount : events.size();
        rows.append(std::move(header));
        if (!state.isCollapsed(S::Calendar)) {
            // Failure is tested before emptiness, so a failed read does not pass for a day without
            // events.
            if (snapshot.calendarFailed) {
                rows.append(textRow(K::Empty, S::Calendar, L::text(QStringLiteral("home.eventsNotKnown")),
                                    QStringLiteral("questionmark.circle")));
            } else if (events.isEmpty()) {
                rows.append(textRow(K::Empty, S::Calendar, L::text(QStringLiteral("home.noEvents")),
                                    QStringLiteral("calendar.badge.checkmark")));
            } else {
                const bool showDate = !state.calendarFilter.showTodayOnly;
                for (const DeduplicatedCalendarEvent &event : events) {
                    HomeRow row = rowOfKind(K::Event, S::Calendar);
                    row.event = event;
                    row.showDate = showDate;
                    rows.append(row);
                }
            }
        }
        rows.append(divider(4));
    }
}

void HomeRowsModel::appendTodayWork(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state)
{
    using K = HomeRow::Kind;
    using S = HomeSection;
    // The work section: its first tasks and how many pass the filter.
    const auto workPasses = HomeSelection::taskFilter(state.taskFilter, state.today);
    // Pointers into the snapshot's list, which stays unchanged during this call; only the tasks
    // shown are copied, later, by taskRow.
    QList<const TaskItem *> work;
    qsizetype workCount = 0;
    for (const TaskItem &task : snapshot.todayTasks) {
        if (!workPasses(task))
            continue;
        // Counting goes on past the limit, so the header and the "show all" row give the full
        // number: 23 passing tasks make ten rows and a "show all" for 23, while exactly ten make
        // no extra row.
        if (work.size() < maxWorkTasks)
            work.append(&task);
        ++workCount;
    }
    HomeRow workHeader = rowOfKind(K::SectionHeader, S::TodayWork);
    // A task list that could not be read leaves today's work not known:
    // "no tasks for today" would tell a user there is no work.
    const bool unknown = snapshot.gtdInboxFailed && state.hasLoaded;
    workHeader.taskCount = unknown ? HomeRow::unknownCount : workCount;
    rows.append(std::move(workHeader));
    if (!state.isCollapsed(S::TodayWork)) {
        if (state.isLoading && !state.hasLoaded) {
            rows.append(textRow(K::Loading, S::TodayWork, L::text(QStringLiteral("home.loadingTasks"))));
        } else if (unknown) {
            rows.append(textRow(K::Empty, S::TodayWork, L::text(QStringLiteral("home.tasksNotKnown")),
                                QStringLiteral("questionmark.circle")));
        } else if (workCount == 0) {
            rows.append(textRow(K::Empty, S::TodayWork, L::text(QStringLiteral("home.noTasksForToday")),
                                QStringLiteral("checkmark.circle")));
        } else {
            for (const TaskItem *task : std::as_const(work))
                rows.append(taskRow(*task, S::TodayWork, false));
            if (workCount > maxWorkTasks) {
                HomeRow more = textRow(K::ShowAll, S::TodayWork,
                                       L::format(QStringLiteral("home.showAllTasks"), {qint64(workCount)}));
                more.target = NavigationItem::Tasks;
                rows.append(more);
            }
        }
    }
    rows.append(divider(4));
}

void HomeRowsModel::appendActiveProjects(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state,
                                         bool showActive)
{
    using K = HomeRow::Kind;
    using S = HomeSection;
    // The projects that keep a task under the filter, each with the
    // count of those tasks and its first few; the header counts them.
    const qsizetype headerAt = rows.size();
    // The header goes in before its count is known and is filled in after the loop. It is kept by
    // index because appending may move the rows in memory.
    rows.append(rowOfKind(K::SectionHeader, S::ActiveProjects));
    const auto projectPasses = HomeSelection::taskFilter(state.projectFilter, state.today);
    qsizetype activeCount = 0;
    QList<const TaskItem *> shown;
    for (const ActiveProject &entry : snapshot.activeProjects) {
        shown.clear();
        qsizetype taskCount = 0;
        for (const TaskItem &task : entry.tasks) {
            if (!projectPasses(task))
                continue;
            if (shown.size() < maxProjectTasks)
                shown.append(&task);
            ++taskCount;
        }
        // A project with no task under the filter gets no row and is not counted, though the
        // section's header stays even when the count is 0.
        if (taskCount == 0)
            continue;
        ++activeCount;
        // A folded section still runs the loop this far, for the count in its header.
        if (!showActive)
            continue;
        HomeRow header = rowOfKind(K::ProjectHeader, S::ActiveProjects);
        header.project = entry.project;
        header.taskCount = taskCount;
        header.expanded = state.expandedProjects.contains(entry.project.id);
        // Read before the header is moved into the list, since a moved-from row should not be
        // relied on.
        const bool expanded = header.expanded;
        rows.append(std::move(header));
        if (!expanded)
            continue;
        for (const TaskItem *task : std::as_const(shown))
            rows.append(taskRow(*task, S::ActiveProjects, true));
        // With eight passing tasks, five are shown and this row says 3 more.
        if (taskCount > maxProjectTasks)
            rows.append(textRow(K::MoreTasks, S::ActiveProjects,
                                L::format(QStringLiteral("home.moreTasks"), {qint64(taskCount - maxProjectTasks)})));
    }
    rows[headerAt].taskCount = activeCount;
    rows.append(divider(4));
}

void HomeRowsModel::appendStuckProjects(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state)
{
    using K = HomeRow::Kind;
    using S = HomeSection;
    HomeRow header = rowOfKind(K::SectionHeader, S::StuckProjects);
    // Counts all stuck projects, not just those shown: seven give five rows and a "show all" for
    // 7.
    header.taskCount = snapshot.stuckProjects.size();
    rows.append(std::move(header));
    if (!state.isCollapsed(S::StuckProjects)) {
        const QList<ProjectInfo> &stuck = snapshot.stuckProjects;
        for (qsizetype i = 0; i < stuck.size() && i < maxStuckProjects; ++i) {
            HomeRow row = rowOfKind(K::StuckProject, S::StuckProjects);
            row.project = stuck.at(i);
            rows.append(std::move(row));
        }
        if (stuck.size() > maxStuckProjects) {
            HomeRow more = textRow(K::ShowAll, S::StuckProjects,
                                   L::format(QStringLiteral("home.showAllStuckProjects"), {qint64(stuck.size())}));
            more.target = NavigationItem::Projects;
            rows.append(more);
        }
    }
}

#include "moc_HomeRowsModel.cpp"
