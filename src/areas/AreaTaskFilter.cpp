/*
 * Translates a project row's filters to and from their names and decides which task states each
 * lets through. apply walks the joined task list and asks keeps about each task, so filtering
 * never changes the order.
 */
#include "areas/AreaTaskFilter.h"

QList<AreaTaskFilter> AreaTaskFilters::all()
{
    return {AreaTaskFilter::all, AreaTaskFilter::active, AreaTaskFilter::next, AreaTaskFilter::done,
            AreaTaskFilter::someday};
}

QString AreaTaskFilters::rawValue(AreaTaskFilter filter)
{
    switch (filter) {
    case AreaTaskFilter::all: return QStringLiteral("All");
    case AreaTaskFilter::active: return QStringLiteral("Active");
    case AreaTaskFilter::next: return QStringLiteral("NEXT");
    case AreaTaskFilter::done: return QStringLiteral("Done");
    case AreaTaskFilter::someday: return QStringLiteral("Someday");
    }
    return {};
}

std::optional<AreaTaskFilter> AreaTaskFilters::fromRawValue(const QString &raw)
{
    // Searching through rawValue keeps both directions in step: "NEXT" is found, "Next" gives
    // nothing.
    for (AreaTaskFilter filter : all())
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

bool AreaTaskFilters::keeps(AreaTaskFilter filter, const QString &state)
{
    switch (filter) {
    case AreaTaskFilter::all: return true;
    // Defined by exclusion, so an empty or unfamiliar state counts as active, and a SOMEDAY task
    // passes both here and under Someday.
    case AreaTaskFilter::active: return state != u"DONE" && state != u"CANCELLED";
    case AreaTaskFilter::next: return state == u"NEXT";
    // Cancelled tasks are not done ones; they pass only under All.
    case AreaTaskFilter::done: return state == u"DONE";
    case AreaTaskFilter::someday: return state == u"SOMEDAY";
    }
    return false;
}

QList<DashboardTask> AreaTaskFilters::everyTask(const DashboardProject &project)
{
    return project.tasks + project.doneTasks;
}

QList<DashboardTask> AreaTaskFilters::apply(AreaTaskFilter filter, const DashboardProject &project)
{
    QList<DashboardTask> kept;
    for (const DashboardTask &task : everyTask(project))
        if (keeps(filter, task.state))
            kept.append(task);
    return kept;
}
