/*
 * Turns halvornd's task, project, archive and configuration lists and the bridge's events into the
 * figures and lists of one area's dashboard. A fetch asks for the area's rows alone and falls back
 * to the cached whole lists, then hands them to the assembly, which also serves lists given as
 * JSON. The assembly first works out the finish of each DONE row, then groups tasks by project,
 * and builds projects, standalone tasks, events and velocity from both. These two indexes hold
 * addresses of rows, so the row lists must neither move nor change until the assembly returns.
 */
#include "areas/AreaDashboardAssembly.h"

#include "areas/DashboardRowsReader.h"

#include "base/L.h"
#include "data/CachedBridgeClient.h"
#include "data/CachedHalvornClient.h"
#include "data/HalvornClient.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"

#include <QHash>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace {

// Sort rank of a state, the smallest first: NEXT (0) comes before WAITING (2). A state the table
// does not know gets 6 and lands after all known ones.
int dashboardStateRank(const QString &state)
{
    // Built on the first call and only read after that, so sorting does not make the table again
    // for each comparison.
    static const QHash<QString, int> ranks{{QStringLiteral("NEXT"), 0},     {QStringLiteral("TODO"), 1},
                                           {QStringLiteral("WAITING"), 2},  {QStringLiteral("SOMEDAY"), 3},
                                           {QStringLiteral("CANCELLED"), 4}, {QStringLiteral("DONE"), 5}};
    return ranks.value(state, 6);
}

// Wraps the text as JSON so that row stamps obey the same rule as event starts. Missing text and
// text that is no full instant both give nothing.
std::optional<QDateTime> dashboardInstant(const std::optional<QString> &text)
{
    return text ? AreaDashboardAssembly::parseInstant(QJsonValue(*text)) : std::nullopt;
}

// When a DONE row was finished: "completed_at", else "archived_at".
std::optional<QDateTime> dashboardCompletion(const DashboardRow &row)
{
    // The fallback also applies when "completed_at" is there but cannot be read as an instant.
    auto completed = dashboardInstant(row.completedAt);
    if (!completed)
        completed = dashboardInstant(row.archivedAt);
    return completed;
}

// When each DONE row of the lists was finished and how many whole weeks
// before now, worked out once per row: the projects' counts and the velocity
// both read them.
class DashboardFinished
{
public:
    struct Finished {
        // The finish as parsed, kept beside the week number because the velocity also compares it
        // with the start of its period.
        QDateTime at;
        qint64 weeksAgo = 0;
    };

    // Rows are keyed by their address, so `in` must outlive this object and its lists must not be
    // changed. A DONE row with no readable finish gets no entry and so counts in no weekly figure.
    DashboardFinished(const AreaDashboardAssembly::Rows &in, const QDateTime &now)
    {
        // An instant before now is compared with now in UTC: the same
        // instants, without turning the local time around for each row.
        const QDateTime nowUtc = now.toUTC();
        for (const QList<DashboardRow> *list : {&in.tasks, &in.archived}) {
            for (const DashboardRow &row : *list) {
                if (!row.isState(u"DONE"))
                    continue;
                const auto completed = dashboardCompletion(row);
                if (!completed)
                    continue;
                // For a finish after now, weeksBetween adds its days to the second instant, so now
                // stays in its own time zone there and clock changes are still taken into account.
                const QDateTime &to = *completed <= nowUtc ? nowUtc : now;
                m_finished.insert(&row, Finished{*completed, AreaDashboardAssembly::weeksBetween(*completed, to)});
            }
        }
    }

    // Takes the row itself out of the lists given to the constructor; a copy has another address
    // and finds nothing. The pointer stays good as long as this object, since the hash is filled
    // only in the constructor. Null means not DONE or no readable finish.
    const Finished *of(const DashboardRow &row) const
    {
        const auto it = m_finished.constFind(&row);
        return it == m_finished.cend() ? nullptr : &*it;
    }
    // A DONE row finished less than a week from now, as the velocity's "Now"
    // bar counts it.
    bool thisWeek(const DashboardRow &row) const
    {
        const Finished *finished = of(row);
        return finished && finished->weeksAgo == 0;
    }

private:
    QHash<const DashboardRow *, Finished> m_finished;
};

// Gives one row per entry, in the same order; an entry that is no object becomes a row read from
// an empty object.
QList<DashboardRow> dashboardRows(const QJsonArray &list)
{
    QList<DashboardRow> rows;
    rows.reserve(list.size());
    for (const QJsonValue &value : list)
        rows.append(DashboardRow::fromJson(value.toObject()));
    return rows;
}

// The task rows by their project reference (project headings left out), in
// halvornd's order, and the count of rows archived out of each project this
// week: read once, so the projects are matched in one pass over the lists.
struct DashboardRowsByProject {
    // Points into the task list given to the constructor, which must stay as it is while the
    // groups are in use.
    QHash<QString, QList<const DashboardRow *>> tasks;
    QHash<QString, qint64> archivedThisWeek;

    DashboardRowsByProject(const AreaDashboardAssembly::Rows &in, const DashboardFinished &finished)
    {
        // One group per project is the expected size; this only saves regrowing the hash.
        tasks.reserve(in.projects.size());
        for (const DashboardRow &task : in.tasks)
            if (!task.isState(u"PROJECT"))
                tasks[task.projectRef].append(&task);
        for (const DashboardRow &row : in.archived)
            if (!row.projectRef.isEmpty() && finished.thisWeek(row))
                ++archivedThisWeek[row.projectRef];
    }
};

// Makes one project from its heading row and the tasks that name its id. It only reads the shared
// indexes, which lets dashboardProjects call it from several threads at once.
DashboardProject dashboardProject(const DashboardRow &row, const QString &areaId, const DashboardRowsByProject &rows,
                                  const DashboardFinished &finished)
{
    DashboardProject project;
    project.id = row.taskId.value_or(QString());
    project.title = DashboardProject::withoutCookie(row.title);
    project.areaId = areaId;
    project.file = row.file;
    project.line = row.line;
    project.isFocus = row.focus;
    project.isEvergreen = row.evergreen;
    project.outcome = row.outcome;
    project.description = row.description;
    // A missing date is passed on as a JSON null, so the parser decides what both dates become
    // without one.
    project.scheduled = DashboardProject::parseProjectDate(row.scheduled ? QJsonValue(*row.scheduled) : QJsonValue());
    project.deadline = DashboardProject::parseProjectDate(row.deadline ? QJsonValue(*row.deadline) : QJsonValue());
    // A const lookup neither inserts nor detaches the hash, which matters because other threads
    // search it at the same time.
    const auto members = rows.tasks.constFind(project.id);
    if (members != rows.tasks.cend()) {
        for (const DashboardRow *task : *members) {
            const DashboardTask item = DashboardTask::fromRow(*task);
            // Counts finished and open members alike: one NEXT, one CANCELLED and one DONE task
            // give a taskCount of 3 and a doneCount of 1, with the cancelled one among the open
            // tasks.
            ++project.taskCount;
            if (finished.thisWeek(*task))
                ++project.completedThisWeek;
            if (item.state == u"DONE") {
                ++project.doneCount;
                project.doneTasks.append(item);
            } else {
                project.tasks.append(item);
            }
        }
    }
    // Tasks archived out of the project still count when they name it.
    project.completedThisWeek += rows.archivedThisWeek.value(project.id);
    return project;
}

// The projects of the area, in the order of their rows. Many thousands are
// made by a few threads at once, each filling its own range of the list.
QList<DashboardProject> dashboardProjects(const QList<const DashboardRow *> &shown, const QString &areaId,
                                          const DashboardRowsByProject &rows, const DashboardFinished &finished)
{
    // A second thread pays off only from 4000 projects on: 5000 / 2000 gives 2 parts, 3999 / 2000
    // still 1. The upper limit is 4 or the number of hardware threads, whichever is smaller; an
    // unknown number is reported as 0 and raised to 1.
    constexpr qsizetype projectsPerPart = 2000;
    constexpr int maxParts = 4;
    const int hardware = std::clamp(int(std::thread::hardware_concurrency()), 1, maxParts);
    const int parts = int(std::clamp<qsizetype>(shown.size() / projectsPerPart, 1, hardware));
    // The list gets its full size first and its data pointer is taken once, before any thread
    // starts. The threads then write only to their own slots and never touch the list object,
    // which could detach or reallocate.
    QList<DashboardProject> projects(shown.size());
    DashboardProject *const at = projects.data();
    const auto makePart = [&](int part) {
        // A part ends where the next begins, as both use the same formula, so no project is
        // skipped or made twice. With 4001 projects in 2 parts the ranges are 0 to 2000 and 2000
        // to 4001, the end not included.
        const qsizetype end = shown.size() * (part + 1) / parts;
        for (qsizetype p = shown.size() * part / parts; p < end; ++p)
            at[p] = dashboardProject(*shown.at(p), areaId, rows, finished);
    };
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async, makePart, part));
    // The calling thread does the first part itself, so a short list starts no thread at all.
    makePart(0);
    // Waits for each part, since they write into `projects` and read locals of this function;
    // get() also passes on an exception thrown in a part.
    for (std::future<void> &other : others)
        other.get();
    return projects;
}

} // namespace

// The first area entry with this id decides, even when it lists no calendars. An unknown area or a
// configuration without areas gives an empty list.
QStringList AreaDashboardAssembly::linkedCalendars(const QJsonObject &config, const QString &areaId)
{
    for (const QJsonValue &value : config.value(QStringLiteral("areas")).toArray()) {
        const QJsonObject area = value.toObject();
        const QJsonValue id = area.value(QStringLiteral("id"));
        // Without the type check an id that is no string would read as empty text and could match
        // an empty areaId.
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
    // The day runs from its first instant up to, but not including, that of the next day. Taking
    // both from the calendar keeps this right on days of 23 or 25 hours.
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
    // Days since the week began, with 7 added to avoid a negative remainder. On a Wednesday (3) a
    // Monday start gives (3 - 1 + 7) % 7 = 2 and a Sunday start gives (3 - 7 + 7) % 7 = 3.
    const int back = (today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    return today.addDays(-back).startOfDay();
}

qint64 AreaDashboardAssembly::weeksBetween(const QDateTime &from, const QDateTime &to)
{
    // The earlier instant is always the start, so the count is made forwards and gets its sign at
    // the end; this is what rounds towards zero in both directions.
    const bool forward = from <= to;
    const QDateTime start = forward ? from : to;
    const QDateTime end = forward ? to : from;
    // A first estimate in weeks of exactly 604800 seconds, which the two loops then correct
    // against the calendar.
    qint64 weeks = start.secsTo(end) / (7 * 24 * 3600);
    // Calendar weeks: a clock change on the way moves the boundary by an hour.
    while (weeks > 0 && start.addDays(7 * weeks) > end)
        --weeks;
    // In a zone that skips an hour in between, a calendar week lasts 167 hours, or 601200 seconds.
    // The estimate is then 0 and this loop raises it to 1.
    while (start.addDays(7 * (weeks + 1)) <= end)
        ++weeks;
    return forward ? weeks : -weeks;
}

std::optional<QDateTime> AreaDashboardAssembly::parseInstant(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // The shortest accepted form, yyyy-MM-ddTHH:mm:ssZ, has 20 characters, so a bare date or a
    // time in seconds without a zone ends here. The length is tested first, which keeps the look
    // at index 10 within the text.
    if (text.size() < 20 || text.at(10) != u'T')
        return std::nullopt;
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A time with milliseconds but no zone is long enough to get this far and parses as local
    // time. It is refused, as its instant would depend on the machine's zone.
    if (!stamp.isValid() || stamp.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return stamp;
}

DashboardData AreaDashboardAssembly::assemble(const Inputs &in, const QString &areaId, int statsWeeks,
                                              const QDateTime &now, Qt::DayOfWeek firstDayOfWeek)
{
    Rows rows;
    rows.tasks = dashboardRows(in.tasks);
    rows.projects = dashboardRows(in.projects);
    rows.archived = dashboardRows(in.archived);
    rows.config = in.config;
    rows.events = in.events;
    return assembleRows(rows, areaId, statsWeeks, now, firstDayOfWeek);
}

DashboardData AreaDashboardAssembly::assembleRows(const Rows &in, const QString &areaId, int statsWeeks,
                                                  const QDateTime &now, Qt::DayOfWeek firstDayOfWeek)
{
    DashboardData data;
    // At least one week, so the average never divides by zero and the bar for the current week is
    // always made.
    statsWeeks = std::max(1, statsWeeks);

    // The finishes come first because the grouping by project reads them to count this week's
    // archived rows.
    const DashboardFinished finished(in, now);
    const DashboardRowsByProject rows(in, finished);
    QList<const DashboardRow *> shown;
    for (const DashboardRow &row : in.projects) {
        // A heading with no area differs from every areaId and is left out too.
        if (row.area != areaId || row.isState(u"DONE") || row.isState(u"CANCELLED"))
            continue;
        shown.append(&row);
    }
    data.projects = dashboardProjects(shown, areaId, rows, finished);

    for (const DashboardRow &row : in.tasks) {
        if (row.area.value_or(QString()) != areaId || !row.projectRef.isEmpty())
            continue;
        // Project headings are shown as projects and DONE tasks only count in the velocity.
        // CANCELLED tasks stay and sort behind the active states.
        if (row.isState(u"PROJECT") || row.isState(u"DONE"))
            continue;
        data.standaloneTasks.append(DashboardTask::fromRow(row));
    }
    // By state, then by title in plain character order, so capitals come before small letters.
    // Rows equal in both keep the order they came in.
    std::stable_sort(data.standaloneTasks.begin(), data.standaloneTasks.end(),
                     [](const DashboardTask &a, const DashboardTask &b) {
                         const int ra = dashboardStateRank(a.state);
                         const int rb = dashboardStateRank(b.state);
                         return ra != rb ? ra < rb : a.title < b.title;
                     });

    const QStringList calendars = linkedCalendars(in.config, areaId);
    if (!calendars.isEmpty()) {
        // Local midnights, moved by calendar days. On a Wednesday with Monday as first day they
        // lie 2 days back, 9 days back, 5 days ahead and 12 days ahead.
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
            // An event without an id gets a new random one at each assembly, so such an id must
            // not be remembered across reloads.
            event.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
            event.title = title.toString();
            event.calendar = calendar.toString();
            event.startDate = *start;
            event.isAllDay = ReplyReader::boolean(row, QStringLiteral("is_all_day"), false);
            // Each week includes its first instant and excludes its last: an event at midnight
            // between two weeks belongs to the later one. Events outside the three weeks are
            // dropped.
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

    // The velocity looks back from this very moment, not from the start of a calendar week: 4
    // weeks reach back 28 days from now.
    const QDateTime statsStart = now.addDays(-7 * statsWeeks);
    QHash<qint64, qint64> counts;
    // Finished work may still be in the task list or already archived, so both are counted, by the
    // area on the row itself.
    for (const QList<DashboardRow> *list : {&in.tasks, &in.archived}) {
        for (const DashboardRow &row : *list) {
            if (row.area != areaId || !row.isState(u"DONE"))
                continue;
            const DashboardFinished::Finished *done = finished.of(row);
            if (!done || done->at < statsStart)
                continue;
            ++counts[done->weeksAgo];
            ++data.completedTotal;
        }
    }
    data.completedThisWeek = counts.value(0);
    // The oldest week comes first and the current one last: for 4 weeks the bars stand for 3, 2, 1
    // and 0 weeks ago. A week without finished rows gets 0.
    for (int i = statsWeeks - 1; i >= 0; --i)
        data.weeklyStats.append(WeekStat{i == 0 ? L::text(QStringLiteral("areas.velocityNow"))
                                                : L::format(QStringLiteral("areas.weeksShort"), {i}),
                                         counts.value(i), i == 0});
    // Divides by the whole period, weeks without finished work included: 6 rows in 4 weeks give
    // 1.5.
    data.avgPerWeek = double(data.completedTotal) / double(statsWeeks);
    return data;
}

// Fills only the tasks and projects; the caller adds the archive, configuration and events.
std::optional<AreaDashboardAssembly::Rows> AreaDashboardAssembly::fetchAreaRows(const QString &areaId)
{
    const auto reply = HalvornClient::exchange(DashboardRowsReader::request(areaId));
    if (!reply)
        return std::nullopt;
    auto tasks = DashboardRowsReader::read(*reply);
    if (!tasks)
        return std::nullopt;
    Rows rows;
    // The area's project headings are its projects list, in the same order.
    for (const DashboardRow &row : std::as_const(*tasks))
        if (row.isState(u"PROJECT") && row.area == areaId)
            rows.projects.append(row);
    // Moved only after the loop above has copied the headings out. The headings stay among the
    // tasks too, where the assembly skips them.
    rows.tasks = std::move(*tasks);
    return rows;
}

std::optional<DashboardData> AreaDashboardAssembly::fetch(const QString &areaId, int statsWeeks, bool forceRefresh)
{
    // halvornd sends the area's rows only (its entries and its projects'
    // tasks); a daemon that cannot gets the whole lists read.
    Rows rows;
    if (auto area = fetchAreaRows(areaId)) {
        rows = std::move(*area);
    } else {
        const auto tasks = CachedHalvornClient::tasks(forceRefresh);
        const auto projects = CachedHalvornClient::projects(forceRefresh);
        if (!tasks || !projects)
            return std::nullopt;
        rows.tasks = dashboardRows(*tasks);
        rows.projects = dashboardRows(*projects);
    }
    // A configuration that cannot be read is no failure: it links no calendars, so the dashboard
    // comes without events. It is read before the events because it decides whether the bridge is
    // asked at all.
    rows.config = CachedHalvornClient::config(forceRefresh).value_or(QJsonObject());
    if (!linkedCalendars(rows.config, areaId).isEmpty())
        rows.events = CachedBridgeClient::calendarEvents(14, 14, forceRefresh).value_or(QJsonArray());
    const auto archived = CachedHalvornClient::archived(forceRefresh);
    if (!archived)
        return std::nullopt;
    rows.archived = dashboardRows(*archived);
    // The result must be complete before the rows are moved away below, as the assembly works with
    // pointers into them.
    DashboardData data =
        assembleRows(rows, areaId, statsWeeks, QDateTime::currentDateTime(), QLocale::system().firstDayOfWeek());
    // The rows read, tens of thousands for a large area, are let go meanwhile
    // (the dashboard holds its own copies of what it shows).
    runInBackground([rows = std::move(rows)] {});
    return data;
}
