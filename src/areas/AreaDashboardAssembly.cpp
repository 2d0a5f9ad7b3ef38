#include "areas/AreaDashboardAssembly.h"

#include "base/L.h"
#include "data/CachedBridgeClient.h"
#include "data/CachedHalvornClient.h"
#include "data/HalvornClient.h"
#include "platform/ReplyReader.h"

#include <QHash>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <future>

namespace {

// "area_id" when it is a text, else "area" when it is a text.
std::optional<QString> dashboardAreaValue(const QJsonObject &row)
{
    const QJsonValue areaId = row.value(QStringLiteral("area_id"));
    if (areaId.isString())
        return areaId.toString();
    const QJsonValue area = row.value(QStringLiteral("area"));
    if (area.isString())
        return area.toString();
    return std::nullopt;
}

// "project_id" when it is a text, else the PROJECT property, else empty.
QString dashboardProjectRef(const QJsonObject &row)
{
    const QJsonValue projectId = row.value(QStringLiteral("project_id"));
    if (projectId.isString())
        return projectId.toString();
    const QJsonValue property = ReplyReader::object(row, QStringLiteral("properties")).value(QStringLiteral("PROJECT"));
    return property.isString() ? property.toString() : QString();
}

bool dashboardFlag(const QJsonObject &properties, const QString &key)
{
    const QJsonValue value = properties.value(key);
    return value.isString() && value.toString().toLower() == u"t";
}

int dashboardStateRank(const QString &state)
{
    static const QHash<QString, int> ranks{{QStringLiteral("NEXT"), 0},     {QStringLiteral("TODO"), 1},
                                           {QStringLiteral("WAITING"), 2},  {QStringLiteral("SOMEDAY"), 3},
                                           {QStringLiteral("CANCELLED"), 4}, {QStringLiteral("DONE"), 5}};
    return ranks.value(state, 6);
}

// When a DONE row was finished: "completed_at", else "archived_at".
std::optional<QDateTime> dashboardCompletion(const QJsonObject &row)
{
    auto completed = AreaDashboardAssembly::parseInstant(row.value(QStringLiteral("completed_at")));
    if (!completed)
        completed = AreaDashboardAssembly::parseInstant(row.value(QStringLiteral("archived_at")));
    return completed;
}

// A DONE row finished less than a week from now, as the velocity's "Now" bar
// counts it.
bool dashboardDoneThisWeek(const QJsonObject &row, const QDateTime &now)
{
    const QJsonValue state = row.value(QStringLiteral("state"));
    if (!state.isString() || state.toString() != u"DONE")
        return false;
    const auto completed = dashboardCompletion(row);
    return completed && AreaDashboardAssembly::weeksBetween(*completed, now) == 0;
}

// The task rows by their project reference (project headings left out), in
// halvornd's order, and the count of rows archived out of each project this
// week: read once, so the projects are matched in one pass over the lists.
struct DashboardRowsByProject {
    QHash<QString, QList<QJsonObject>> tasks;
    QHash<QString, qint64> archivedThisWeek;

    DashboardRowsByProject(const AreaDashboardAssembly::Inputs &in, const QDateTime &now)
    {
        for (const QJsonValue &value : in.tasks) {
            const QJsonObject task = value.toObject();
            const QJsonValue state = task.value(QStringLiteral("state"));
            if (!(state.isString() && state.toString() == u"PROJECT"))
                tasks[dashboardProjectRef(task)].append(task);
        }
        for (const QJsonValue &value : in.archived) {
            const QJsonObject row = value.toObject();
            const QString ref = dashboardProjectRef(row);
            if (!ref.isEmpty() && dashboardDoneThisWeek(row, now))
                ++archivedThisWeek[ref];
        }
    }
};

DashboardProject dashboardProject(const QJsonObject &row, const QString &areaId, const DashboardRowsByProject &rows,
                                  const QDateTime &now)
{
    using R = ReplyReader;
    DashboardProject project;
    project.id = R::text(row, QStringLiteral("task_id"));
    project.title = DashboardProject::withoutCookie(R::text(row, QStringLiteral("title")));
    project.areaId = areaId;
    project.file = R::text(row, QStringLiteral("file"));
    project.line = R::integer(row, QStringLiteral("line"), 1);
    const QJsonObject props = R::object(row, QStringLiteral("properties"));
    project.isFocus = dashboardFlag(props, QStringLiteral("FOCUS"));
    project.isEvergreen = dashboardFlag(props, QStringLiteral("EVERGREEN"));
    project.outcome = R::optionalText(props, QStringLiteral("OUTCOME"));
    project.description = R::optionalText(props, QStringLiteral("DESCRIPTION"));
    project.scheduled = DashboardProject::parseProjectDate(row.value(QStringLiteral("scheduled")));
    project.deadline = DashboardProject::parseProjectDate(row.value(QStringLiteral("deadline")));
    for (const QJsonObject &task : rows.tasks.value(project.id)) {
        const DashboardTask item = DashboardTask::fromRow(task);
        ++project.taskCount;
        if (dashboardDoneThisWeek(task, now))
            ++project.completedThisWeek;
        if (item.state == u"DONE") {
            ++project.doneCount;
            project.doneTasks.append(item);
        } else {
            project.tasks.append(item);
        }
    }
    // Tasks archived out of the project still count when they name it.
    project.completedThisWeek += rows.archivedThisWeek.value(project.id);
    return project;
}

} // namespace

QStringList AreaDashboardAssembly::linkedCalendars(const QJsonObject &config, const QString &areaId)
{
    for (const QJsonValue &value : config.value(QStringLiteral("areas")).toArray()) {
        const QJsonObject area = value.toObject();
        const QJsonValue id = area.value(QStringLiteral("id"));
        if (!id.isString() || id.toString() != areaId)
            continue;
        QStringList titles;
        for (const QJsonValue &title : area.value(QStringLiteral("calendars")).toArray())
            if (title.isString())
                titles.append(title.toString());
        return titles;
    }
    return {};
}

qint64 AreaDashboardAssembly::todayEventsCount(const QList<AreaCalendarEvent> &events, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDateTime start = today.startOfDay();
    const QDateTime end = today.addDays(1).startOfDay();
    qint64 count = 0;
    for (const AreaCalendarEvent &event : events)
        if (event.startDate >= start && event.startDate < end)
            ++count;
    return count;
}

QDateTime AreaDashboardAssembly::weekStart(const QDateTime &now, Qt::DayOfWeek firstDayOfWeek)
{
    const QDate today = now.toLocalTime().date();
    const int back = (today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    return today.addDays(-back).startOfDay();
}

qint64 AreaDashboardAssembly::weeksBetween(const QDateTime &from, const QDateTime &to)
{
    const bool forward = from <= to;
    const QDateTime start = forward ? from : to;
    const QDateTime end = forward ? to : from;
    qint64 weeks = start.secsTo(end) / (7 * 24 * 3600);
    // Calendar weeks: a clock change on the way moves the boundary by an hour.
    while (weeks > 0 && start.addDays(7 * weeks) > end)
        --weeks;
    while (start.addDays(7 * (weeks + 1)) <= end)
        ++weeks;
    return forward ? weeks : -weeks;
}

std::optional<QDateTime> AreaDashboardAssembly::parseInstant(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() < 20 || text.at(10) != u'T')
        return std::nullopt;
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!stamp.isValid() || stamp.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return stamp;
}

DashboardData AreaDashboardAssembly::assemble(const Inputs &in, const QString &areaId, int statsWeeks,
                                              const QDateTime &now, Qt::DayOfWeek firstDayOfWeek)
{
    DashboardData data;
    statsWeeks = std::max(1, statsWeeks);

    const DashboardRowsByProject rows(in, now);
    for (const QJsonValue &value : in.projects) {
        const QJsonObject row = value.toObject();
        if (dashboardAreaValue(row) != areaId)
            continue;
        const QJsonValue state = row.value(QStringLiteral("state"));
        if (state.isString() && (state.toString() == u"DONE" || state.toString() == u"CANCELLED"))
            continue;
        data.projects.append(dashboardProject(row, areaId, rows, now));
    }

    for (const QJsonValue &value : in.tasks) {
        const QJsonObject row = value.toObject();
        if (dashboardAreaValue(row).value_or(QString()) != areaId || !dashboardProjectRef(row).isEmpty())
            continue;
        const QString state = ReplyReader::text(row, QStringLiteral("state"));
        if (state == u"PROJECT" || state == u"DONE")
            continue;
        data.standaloneTasks.append(DashboardTask::fromRow(row));
    }
    std::stable_sort(data.standaloneTasks.begin(), data.standaloneTasks.end(),
                     [](const DashboardTask &a, const DashboardTask &b) {
                         const int ra = dashboardStateRank(a.state);
                         const int rb = dashboardStateRank(b.state);
                         return ra != rb ? ra < rb : a.title < b.title;
                     });

    const QStringList calendars = linkedCalendars(in.config, areaId);
    if (!calendars.isEmpty()) {
        const QDateTime thisWeek = weekStart(now, firstDayOfWeek);
        const QDateTime lastWeek = thisWeek.addDays(-7);
        const QDateTime nextWeek = thisWeek.addDays(7);
        const QDateTime weekAfter = thisWeek.addDays(14);
        for (const QJsonValue &value : in.events) {
            const QJsonObject row = value.toObject();
            const QJsonValue title = row.value(QStringLiteral("title"));
            const QJsonValue calendar = row.value(QStringLiteral("calendar"));
            if (!title.isString() || !calendar.isString() || !calendars.contains(calendar.toString()))
                continue;
            const auto start = parseInstant(row.value(QStringLiteral("start")));
            if (!start)
                continue;
            AreaCalendarEvent event;
            const std::optional<QString> id = ReplyReader::optionalText(row, QStringLiteral("id"));
            event.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
            event.title = title.toString();
            event.calendar = calendar.toString();
            event.startDate = *start;
            event.isAllDay = ReplyReader::boolean(row, QStringLiteral("is_all_day"), false);
            if (*start >= lastWeek && *start < thisWeek)
                data.lastWeekEvents.append(event);
            else if (*start >= thisWeek && *start < nextWeek)
                data.thisWeekEvents.append(event);
            else if (*start >= nextWeek && *start < weekAfter)
                data.nextWeekEvents.append(event);
        }
        for (auto *list : {&data.lastWeekEvents, &data.thisWeekEvents, &data.nextWeekEvents})
            std::stable_sort(list->begin(), list->end(), [](const AreaCalendarEvent &a, const AreaCalendarEvent &b) {
                return a.startDate < b.startDate;
            });
    }

    const QDateTime statsStart = now.addDays(-7 * statsWeeks);
    QHash<qint64, qint64> counts;
    for (const QJsonArray *list : {&in.tasks, &in.archived}) {
        for (const QJsonValue &value : *list) {
            const QJsonObject row = value.toObject();
            const QJsonValue state = row.value(QStringLiteral("state"));
            if (dashboardAreaValue(row) != areaId || !state.isString() || state.toString() != u"DONE")
                continue;
            const auto completed = dashboardCompletion(row);
            if (!completed || *completed < statsStart)
                continue;
            ++counts[weeksBetween(*completed, now)];
            ++data.completedTotal;
        }
    }
    data.completedThisWeek = counts.value(0);
    for (int i = statsWeeks - 1; i >= 0; --i)
        data.weeklyStats.append(WeekStat{i == 0 ? L::text(QStringLiteral("areas.velocityNow"))
                                                : L::format(QStringLiteral("areas.weeksShort"), {i}),
                                         counts.value(i), i == 0});
    data.avgPerWeek = double(data.completedTotal) / double(statsWeeks);
    return data;
}

DashboardData AreaDashboardAssembly::fetch(const QString &areaId, int statsWeeks, bool forceRefresh)
{
    Inputs in;
    // halvornd sends the area's rows only (its entries and its projects'
    // tasks); a daemon that answers otherwise gets the whole lists read.
    // The two go to halvornd at once.
    const QJsonObject area{{QStringLiteral("area_id"), areaId}};
    auto projectsReply = std::async(std::launch::async, [area] {
        return HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"), area);
    });
    const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"), area);
    const auto projects = projectsReply.get();
    if (tasks && tasks->isArray() && projects && projects->isArray()) {
        in.tasks = tasks->toArray();
        in.projects = projects->toArray();
    } else {
        in.tasks = CachedHalvornClient::tasks(forceRefresh).value_or(QJsonArray());
        in.projects = CachedHalvornClient::projects(forceRefresh).value_or(QJsonArray());
    }
    in.config = CachedHalvornClient::config(forceRefresh).value_or(QJsonObject());
    if (!linkedCalendars(in.config, areaId).isEmpty())
        in.events = CachedBridgeClient::calendarEvents(14, 14, forceRefresh).value_or(QJsonArray());
    in.archived = CachedHalvornClient::archived(forceRefresh).value_or(QJsonArray());
    return assemble(in, areaId, statsWeeks, QDateTime::currentDateTime(), QLocale::system().firstDayOfWeek());
}
