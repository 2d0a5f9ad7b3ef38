/*
 * Works out the state shares, summary counts, timeline categories, dot positions and legend from a
 * list of tasks. Apart from startOfToday, the functions take the current time as an argument where
 * they need it, so one caller can use a single moment for all of them. For the strip, dateRange
 * spans the dated tasks, dotDate picks the date that stands for a task, and position maps it to a
 * place in that range. category sorts a task into the group whose text label gives and whose place
 * in the legend legendRank sets.
 */
#include "projects/ProjectTimeline.h"

#include "base/DateText.h"
#include "base/L.h"
#include "kit/GTDStateStyle.h"
#include "kit/OrgInlineText.h"

#include <QLocale>

#include <algorithm>

namespace ProjectTimeline {

QList<Segment> stateSegments(const QList<ProjectTask> &tasks)
{
    const qint64 total = tasks.size();
    QList<Segment> segments;
    // The order of this list is the order of the segments. A task in another state, such as
    // CANCELLED, gets no segment but stays in the total, so the shares can add up to less than
    // 100.
    for (const char *state : {"DONE", "NEXT", "TODO", "WAITING", "SOMEDAY"}) {
        const QString name = QString::fromLatin1(state);
        const qint64 count = std::count_if(tasks.begin(), tasks.end(),
                                           [&name](const ProjectTask &t) { return t.state == name; });
        if (count < 1)
            continue;
        Segment s;
        s.state = name;
        s.count = count;
        // For example, 3 of 12 tasks give 25 % and show their count, while 1 of 40 gives 2.5 % and
        // does not.
        s.share = total == 0 ? 0.0 : double(count) / double(total) * 100.0;
        s.showsCount = s.share > 5.0;
        segments.append(s);
    }
    return segments;
}

Summary summary(const QList<ProjectTask> &tasks, const QDateTime &now)
{
    Summary s;
    s.total = tasks.size();
    for (const ProjectTask &t : tasks) {
        if (t.state == QLatin1String("DONE"))
            ++s.done;
        else if (t.state == QLatin1String("NEXT"))
            ++s.next;
        else if (t.state == QLatin1String("WAITING"))
            ++s.waiting;
        // Counted apart from the states above, so a WAITING task past its deadline raises both
        // waiting and overdue. The limit is the exact moment `now`: at 15:00, a deadline at 09:00
        // the same day has passed.
        if (t.deadline && *t.deadline < now && t.state != QLatin1String("DONE") && t.state != QLatin1String("CANCELLED"))
            ++s.overdue;
    }
    return s;
}

QString label(Category category)
{
    switch (category) {
    case Category::doneOnTime: return L::text(QStringLiteral("projects.timeline.doneOnTime"));
    case Category::doneLate: return L::text(QStringLiteral("projects.timeline.doneLate"));
    case Category::overdue: return L::text(QStringLiteral("projects.timeline.overdue"));
    case Category::next: return GTDStateStyle::localizedStateName(QStringLiteral("NEXT"));
    case Category::todo: return GTDStateStyle::localizedStateName(QStringLiteral("TODO"));
    case Category::waiting: return GTDStateStyle::localizedStateName(QStringLiteral("WAITING"));
    case Category::someday: return GTDStateStyle::localizedStateName(QStringLiteral("SOMEDAY"));
    }
    return {};
}

// Sets the legend's order independently of the enum's, where overdue comes third; here it follows
// the open states and only someday comes after it.
int legendRank(Category category)
{
    switch (category) {
    case Category::doneOnTime: return 0;
    case Category::doneLate: return 1;
    case Category::next: return 2;
    case Category::todo: return 3;
    case Category::waiting: return 4;
    case Category::overdue: return 5;
    case Category::someday: return 6;
    }
    return 7;
}

Category category(const ProjectTask &task, const QDateTime &startOfToday)
{
    if (task.state == QLatin1String("DONE")) {
        // Late needs both dates, with the completion strictly after the deadline. If either is
        // missing, the task counts as done on time.
        if (task.completedAt && task.deadline && *task.deadline < *task.completedAt)
            return Category::doneLate;
        return Category::doneOnTime;
    }
    // Tested before the open states, so a NEXT task with a missed deadline shows as overdue.
    // Measured from midnight, unlike in summary: a deadline earlier today is not overdue yet.
    if (task.deadline && *task.deadline < startOfToday)
        return Category::overdue;
    if (task.state == QLatin1String("NEXT"))
        return Category::next;
    if (task.state == QLatin1String("TODO"))
        return Category::todo;
    if (task.state == QLatin1String("WAITING"))
        return Category::waiting;
    return Category::someday;
}

QList<ProjectTask> tasksWithDates(const QList<ProjectTask> &tasks)
{
    QList<ProjectTask> out;
    for (const ProjectTask &t : tasks) {
        if (t.deadline || t.scheduled || t.completedAt)
            out.append(t);
    }
    return out;
}

std::optional<Range> dateRange(const QList<ProjectTask> &tasks, const QDateTime &startOfToday)
{
    QList<QDateTime> dates;
    for (const ProjectTask &t : tasksWithDates(tasks)) {
        // All the dates of a task count, not just the one dotDate picks, so each dot of these
        // tasks falls inside the range.
        for (const auto &d : {t.deadline, t.scheduled, t.completedAt}) {
            if (d)
                dates.append(*d);
        }
    }
    if (dates.isEmpty())
        return std::nullopt;
    const auto [earliest, latest] = std::minmax_element(dates.begin(), dates.end());
    Range range;
    // Today and the two weeks after it are always included, so the range is never empty. With
    // today 12 March and tasks on 10 and 20 March, it runs from 10 to 26 March.
    range.start = startOfToday < *earliest ? startOfToday : *earliest;
    const QDateTime horizon = startOfToday.addDays(14);
    range.end = horizon >= *latest ? horizon : *latest;
    return range;
}

QDateTime dotDate(const ProjectTask &task, const QDateTime &startOfToday)
{
    if (task.deadline)
        return *task.deadline;
    if (task.scheduled)
        return *task.scheduled;
    if (task.completedAt)
        return *task.completedAt;
    return startOfToday;
}

double position(const QDateTime &date, const Range &range, double width)
{
    const double span = double(range.start.secsTo(range.end));
    // Guards the division below against a range without length.
    if (span <= 0)
        return 0;
    // In a range of 16 days on a strip 320 wide, a date 2 days after the start lands at 40.
    // `width` must not be negative, as std::clamp needs its lower bound to be no greater than its
    // upper one.
    const double x = width * double(range.start.secsTo(date)) / span;
    return std::clamp(x, 0.0, width);
}

QString tooltip(const ProjectTask &task, Category category)
{
    QString text = OrgInlineText::shown(task.title) + QStringLiteral(" \u2013 ") + label(category);
    // Converted to local time first, so that the day shown is the user's even if the stored time
    // has another offset.
    if (task.deadline)
        text += u'\n' + L::text(QStringLiteral("projects.timeline.due"))
            + DateText::dayMonth(task.deadline->toLocalTime().date());
    if (task.completedAt)
        text += u'\n' + L::text(QStringLiteral("projects.timeline.completed"))
            + DateText::dayMonth(task.completedAt->toLocalTime().date());
    return text;
}

QList<LegendItem> legend(const QList<ProjectTask> &tasks, const QDateTime &startOfToday)
{
    QList<LegendItem> items;
    for (const ProjectTask &t : tasksWithDates(tasks)) {
        const Category c = category(t, startOfToday);
        // A linear search is enough, as there is at most one item per category. The counts cover
        // dated tasks only.
        auto it = std::find_if(items.begin(), items.end(), [c](const LegendItem &i) { return i.category == c; });
        if (it == items.end())
            items.append(LegendItem{c, 1});
        else
            ++it->count;
    }
    // The items were gathered in the order of the tasks; sorting by rank keeps the legend's order
    // the same whatever that order is.
    std::stable_sort(items.begin(), items.end(),
                     [](const LegendItem &a, const LegendItem &b) { return legendRank(a.category) < legendRank(b.category); });
    return items;
}

QDateTime startOfToday()
{
    // Midnight in local time, the limit that category and dateRange expect.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace ProjectTimeline
