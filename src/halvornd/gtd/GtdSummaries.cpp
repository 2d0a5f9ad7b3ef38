/*
 * Turns one model snapshot into JSON replies that count or group entries. The areas, the agenda
 * and the project review walk the entries through forEach, while the tags and metrics go file by
 * file. TaskViews supplies the agenda's task objects and the review's health verdicts, and is
 * given the same moment that m_today is taken from, so one reply does not mix two days. The
 * methods are const and need no order among themselves.
 */
#include "halvornd/gtd/GtdSummaries.h"

#include <QSet>

#include <algorithm>

// Members are initialised in the order the header declares them: m_views reads now before it is
// moved into m_now, and m_today is then taken from m_now. Reordering those fields would break
// this. The model is kept by reference, so it must outlive this object.
GtdSummaries::GtdSummaries(const GtdModel &model, QDateTime now)
    : m_model(model), m_views(model, now), m_now(std::move(now)), m_today(m_now.date())
{
}

// Tallies the open entries by area in one pass, then writes one object per configured area, in the
// order of the settings. Entries whose area id is not configured are tallied but appear in no
// object.
QJsonArray GtdSummaries::areas() const
{
    struct Counts { int projects = 0, tasks = 0, next = 0, focusProjects = 0; };
    QHash<QString, Counts> counts;
    m_model.forEach([&](GtdModel::Ref ref) {
        const TaskEntry &e = m_model.entry(ref);
        if (!e.isOpen())
            return;
        Counts &c = counts[m_model.resolved(ref).areaId];
        if (e.isProject) {
            ++c.projects;
            if (e.isFocus)
                ++c.focusProjects;
        } else {
            // NEXT tasks are counted here as well, so next_count is a part of task_count, not an
            // addition to it.
            ++c.tasks;
            if (e.state == QLatin1String("NEXT"))
                ++c.next;
        }
    });
    QJsonArray out;
    const GtdSettings &s = m_model.settings();
    const QString writeRoot = s.workspaces.isEmpty() ? QString() : s.workspaces.first().root;
    for (const AreaConfig &a : s.areas) {
        // value() gives zeros for an area without open entries, so that area is still listed.
        const Counts c = counts.value(a.id);
        QJsonObject o;
        o.insert(QStringLiteral("id"), a.id);
        o.insert(QStringLiteral("area_id"), a.id);
        o.insert(QStringLiteral("name"), a.name);
        o.insert(QStringLiteral("title"), a.name);
        o.insert(QStringLiteral("icon"), a.icon);
        o.insert(QStringLiteral("color"), a.color);
        o.insert(QStringLiteral("sort_order"), a.sortOrder);
        o.insert(QStringLiteral("description"), a.description);
        o.insert(QStringLiteral("dir"), a.dir);
        o.insert(QStringLiteral("path"), writeRoot + QLatin1Char('/') + a.dir);
        o.insert(QStringLiteral("focus"), a.focus);
        o.insert(QStringLiteral("project_count"), c.projects);
        o.insert(QStringLiteral("task_count"), c.tasks);
        o.insert(QStringLiteral("next_count"), c.next);
        o.insert(QStringLiteral("focus_project_count"), c.focusProjects);
        out.append(o);
    }
    return out;
}

// Joins the configured context tags with those of files and entries, the set dropping duplicates.
// Closed entries contribute too; mirror files do not.
QJsonArray GtdSummaries::tags() const
{
    QSet<QString> all;
    for (const QString &t : m_model.settings().contextTags)
        if (!t.isEmpty())
            all.insert(t);
    for (const auto &f : m_model.files()) {
        if (f->isMirror)
            continue;
        for (const QString &t : f->fileTags)
            all.insert(t);
        for (const TaskEntry &e : f->entries)
            for (const QString &t : e.tags)
                all.insert(t);
    }
    QStringList sorted(all.begin(), all.end());
    // A QSet has no dependable order, so sorting keeps the reply repeatable. Comparing UTF-8 bytes
    // orders by code point, whereas QString's own comparison goes by UTF-16 units and differs for
    // characters outside the basic plane.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return QJsonArray::fromStringList(sorted);
}

QJsonObject GtdSummaries::metrics() const
{
    // Summed from each file's counts (made when the file was loaded), so the
    // reply after a one-file change costs one record per file, not one visit
    // per entry. Only the day-dependent counts look at dates, by binary search
    // in each file's sorted days.
    qint64 inbox = 0, next = 0, waiting = 0, someday = 0, scheduled = 0, projects = 0, overdue = 0, dueToday = 0,
           dueSoon = 0, focus = 0, total = 0, done = 0, todo = 0, cancelled = 0, recurring = 0, reminders = 0;
    const QDate soon = m_today.addDays(7);
    for (const auto &f : m_model.files()) {
        const FileSnapshot::Counts &c = f->counts;
        inbox += c.inboxItems;
        focus += c.openFocus;
        reminders += c.reminders;
        next += c.stateNext;
        waiting += c.stateWaiting;
        someday += c.stateSomeday;
        todo += c.stateTodo;
        cancelled += c.stateCancelled;
        done += c.stateDone;
        projects += c.projectHeadings;
        recurring += c.recurring;
        total += c.openTasks;
        const auto &s = c.openTaskScheduled;
        // Counts only days after today; a task scheduled for today is not included. The binary
        // searches here and below need the lists sorted ascending.
        scheduled += s.end() - std::upper_bound(s.begin(), s.end(), m_today);
        const auto &d = c.openDeadlines;
        // The three bounds cut the sorted deadlines into adjoining ranges, so no deadline is
        // counted twice. With today 10 May and deadlines on 8, 10, 10, 15, 17 and 18 May, overdue
        // is 1, due today 2 and due soon 2: the 17th, seven days ahead, still counts and the 18th
        // does not.
        const auto todayStart = std::lower_bound(d.begin(), d.end(), m_today);
        const auto todayEnd = std::upper_bound(todayStart, d.end(), m_today);
        const auto soonEnd = std::upper_bound(todayEnd, d.end(), soon);
        overdue += todayStart - d.begin();
        dueToday += todayEnd - todayStart;
        dueSoon += soonEnd - todayEnd;
    }
    return QJsonObject{
        {QStringLiteral("inbox"), inbox}, {QStringLiteral("next"), next}, {QStringLiteral("waiting"), waiting},
        {QStringLiteral("someday"), someday}, {QStringLiteral("scheduled"), scheduled},
        {QStringLiteral("projects"), projects}, {QStringLiteral("overdue"), overdue},
        {QStringLiteral("due_today"), dueToday}, {QStringLiteral("due_soon"), dueSoon},
        {QStringLiteral("focus"), focus}, {QStringLiteral("total"), total}, {QStringLiteral("done"), done},
        {QStringLiteral("todo"), todo}, {QStringLiteral("cancelled"), cancelled},
        {QStringLiteral("recurring"), recurring}, {QStringLiteral("reminders"), reminders},
        {QStringLiteral("updated_at"), m_now.toSecsSinceEpoch()}};
}

namespace {

// Whether a (possibly repeating) timestamp falls on `day`.
bool occursOn(const OrgTimestamp &s, const QDate &day)
{
    if (!s.isValid() || day < s.date())
        return false;
    if (s.date() == day)
        return true;
    const auto rep = s.repeater();
    // An hourly repeater is matched on its own date only, which was tested above.
    if (!rep || rep->unit == OrgTimestamp::Unit::Hour)
        return false;
    // At least 1, since n is a divisor below and a zero would make the remainder undefined.
    const int n = std::max(1, rep->value);
    switch (rep->unit) {
    case OrgTimestamp::Unit::Day:
        return s.date().daysTo(day) % n == 0;
    case OrgTimestamp::Unit::Week:
        return s.date().daysTo(day) % (7 * n) == 0;
    case OrgTimestamp::Unit::Month: {
        // A whole number of intervals from the date, a day past a month's
        // end running on into the next month as org counts it (the 31st
        // repeats on 3 March): that day may lie a month after the one named.
        const int months = (day.year() - s.date().year()) * 12 + day.month() - s.date().month();
        // For 31 January repeating monthly and 3 March of a common year, months is 2: two months
        // on gives 31 March, no match, but one month on runs over to 3 March and matches. k > 0
        // leaves out the start date, handled above.
        for (const int k : {months, months - 1})
            if (k > 0 && k % n == 0 && OrgTimestamp::addUnits(s.date(), k, OrgTimestamp::Unit::Month) == day)
                return true;
        return false;
    }
    case OrgTimestamp::Unit::Year: {
        const int years = day.year() - s.date().year();
        // A later day in the start year passes the remainder test with years at 0, so the date
        // comparison has to decide.
        return years % n == 0 && OrgTimestamp::addUnits(s.date(), years, OrgTimestamp::Unit::Year) == day;
    }
    default:
        return false;
    }
}

} // namespace

// Lists open tasks, not projects, for the given day. "Overdue" is measured against that day rather
// than today, and a task with both timestamps can appear under scheduled and under a deadline
// list.
QJsonObject GtdSummaries::agenda(const QDate &day) const
{
    struct Item { QTime time; bool timed; int order; GtdModel::Ref ref; };
    QList<Item> scheduledToday, dueToday, overdue;
    int order = 0;
    const bool isToday = day == m_today;
    m_model.forEach([&](GtdModel::Ref ref) {
        const TaskEntry &e = m_model.entry(ref);
        ++order;
        if (!e.isOpen() || e.isProject)
            return;
        // Unfinished tasks from earlier days are carried over only when the day asked for is
        // today: one scheduled on 8 May shows on 10 May if that is today, but not in a look ahead
        // to 11 May.
        if (e.scheduled.isValid() && (occursOn(e.scheduled, day) || (isToday && e.scheduled.date() < day)))
            scheduledToday << Item{e.scheduled.time().value_or(QTime()), e.scheduled.time().has_value(), order, ref};
        // Recurrence is tested first, so a weekly deadline from 3 May is due on 10 May, yet
        // overdue when 9 May is asked for.
        if (e.deadline.isValid() && occursOn(e.deadline, day))
            dueToday << Item{e.deadline.time().value_or(QTime()), e.deadline.time().has_value(), order, ref};
        else if (e.deadline.isValid() && e.deadline.date() < day)
            overdue << Item{e.deadline.time().value_or(QTime()), e.deadline.time().has_value(), order, ref};
    });
    // Timed items come first, by time; the rest, and equal times, keep the model's order.
    auto sorted = [&](QList<Item> items) {
        std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
            if (a.timed != b.timed)
                return a.timed;
            if (a.timed && a.time != b.time)
                return a.time < b.time;
            return a.order < b.order;
        });
        QJsonArray out;
        for (const Item &i : items)
            out.append(m_views.task(i.ref));
        return out;
    };
    return QJsonObject{{QStringLiteral("date"), day.toString(Qt::ISODate)},
                       {QStringLiteral("scheduled_today"), sorted(scheduledToday)},
                       {QStringLiteral("due_today"), sorted(dueToday)},
                       {QStringLiteral("overdue"), sorted(overdue)}};
}

QJsonObject GtdSummaries::reviewProjects() const
{
    QHash<QString, QJsonArray> lists;
    // Every group is created up front so that one without projects still appears as an empty
    // array.
    for (const char *k : {"healthy", "stale", "stuck", "blocked", "empty"})
        lists.insert(QLatin1String(k), QJsonArray());
    m_model.forEach([&](GtdModel::Ref ref) {
        const TaskEntry &e = m_model.entry(ref);
        if (!e.isProject || !e.isOpen() || m_model.file(ref.file).isMirror)
            return;
        // The pair holds the group's name and the stale days; the name picks the list the project
        // joins.
        const auto h = m_views.health(ref);
        lists[h.first].append(QJsonObject{{QStringLiteral("task_id"), m_model.resolved(ref).taskId},
                                          {QStringLiteral("stale_days"), h.second},
                                          {QStringLiteral("title"), e.title}});
    });
    QJsonObject out;
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
        out.insert(it.key(), it.value());
    out.insert(QStringLiteral("stale_after_days"), m_model.settings().staleDays);
    return out;
}
