#include "home/HomeRowsModel.h"

#include "home/HomeViewModel.h"
#include "base/L.h"

#include <algorithm>

namespace {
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

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HomeRow &row = m_rows.at(index.row());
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
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QList<HomeRow> HomeRowsModel::build(const HomeViewModel &model)
{
    using K = HomeRow::Kind;
    using S = HomeSection;
    // The active projects are worked out once, and the list is sized for
    // every row up front: rows hold whole records, and growing the list
    // moved each of them again.
    const HomeSnapshot &snapshot = model.snapshot();
    const bool showActive = !snapshot.activeProjects.isEmpty() && !model.isCollapsed(S::ActiveProjects);
    const QList<ActiveProject> active = showActive ? model.filteredActiveProjects() : QList<ActiveProject>();
    qsizetype expected = 16 + maxWorkTasks + maxStuckProjects + snapshot.calendarEvents.size();
    for (const ActiveProject &entry : active)
        expected += 2 + std::min<qsizetype>(entry.tasks.size(), maxProjectTasks);
    QList<HomeRow> rows;
    rows.reserve(expected);
    rows.append(rowOfKind(K::Inbox));
    rows.append(divider(8));

    // Calendar: left out while the first events are still loading.
    const QList<DeduplicatedCalendarEvent> events = model.calendarRows();
    if (!(events.isEmpty() && model.isLoading())) {
        rows.append(rowOfKind(K::SectionHeader, S::Calendar));
        if (!model.isCollapsed(S::Calendar)) {
            if (events.isEmpty()) {
                rows.append(textRow(K::Empty, S::Calendar, L::text(QStringLiteral("home.noEvents")),
                                    QStringLiteral("calendar.badge.checkmark")));
            } else {
                const bool showDate = !model.calendarFilter().showTodayOnly;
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

    rows.append(rowOfKind(K::SectionHeader, S::TodayWork));
    if (!model.isCollapsed(S::TodayWork)) {
        const QList<TaskItem> tasks = model.filteredTodayTasks();
        if (model.isLoading() && !model.hasLoaded()) {
            rows.append(textRow(K::Loading, S::TodayWork, L::text(QStringLiteral("home.loadingTasks"))));
        } else if (tasks.isEmpty()) {
            rows.append(textRow(K::Empty, S::TodayWork, L::text(QStringLiteral("home.noTasksForToday")),
                                QStringLiteral("checkmark.circle")));
        } else {
            for (qsizetype i = 0; i < tasks.size() && i < maxWorkTasks; ++i)
                rows.append(taskRow(tasks.at(i), S::TodayWork, false));
            if (tasks.size() > maxWorkTasks) {
                HomeRow more = textRow(K::ShowAll, S::TodayWork,
                                       L::format(QStringLiteral("home.showAllTasks"), {qint64(tasks.size())}));
                more.target = NavigationItem::Tasks;
                rows.append(more);
            }
        }
    }
    rows.append(divider(4));

    if (!snapshot.activeProjects.isEmpty()) {
        rows.append(rowOfKind(K::SectionHeader, S::ActiveProjects));
        if (showActive) {
            for (const ActiveProject &entry : active) {
                HomeRow header = rowOfKind(K::ProjectHeader, S::ActiveProjects);
                header.project = entry.project;
                header.taskCount = entry.tasks.size();
                header.expanded = model.isProjectExpanded(entry.project.id);
                const bool expanded = header.expanded;
                rows.append(std::move(header));
                if (!expanded)
                    continue;
                for (qsizetype i = 0; i < entry.tasks.size() && i < maxProjectTasks; ++i)
                    rows.append(taskRow(entry.tasks.at(i), S::ActiveProjects, true));
                if (entry.tasks.size() > maxProjectTasks)
                    rows.append(textRow(K::MoreTasks, S::ActiveProjects,
                                        L::format(QStringLiteral("home.moreTasks"),
                                                  {qint64(entry.tasks.size() - maxProjectTasks)})));
            }
        }
        rows.append(divider(4));
    }

    if (!snapshot.stuckProjects.isEmpty()) {
        rows.append(rowOfKind(K::SectionHeader, S::StuckProjects));
        if (!model.isCollapsed(S::StuckProjects)) {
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
    rows.append(rowOfKind(K::Spacer));
    return rows;
}

#include "moc_HomeRowsModel.cpp"
