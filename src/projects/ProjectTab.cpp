/*
 * Turns the detail's tabs and the Kanban tab's task filters into texts and back, and keeps the
 * user's tab order. Both allCases lists drive the parsing, so a case absent there is not found by
 * fromRaw. For the order, currentOrder passes the saved text through ordered, moved works out the
 * new list after a drag, and storeOrder saves a list in the form storedText writes. The raw values
 * are part of the translation keys and, for tabs, of the saved order, so renaming one affects
 * both.
 */
#include "projects/ProjectTab.h"

#include "base/L.h"
#include "platform/Defaults.h"

#include <QStringList>

namespace ProjectTabs {

const QList<ProjectTab> &allCases()
{
    // The sequence matters, since ordered appends missing tabs in it. The list is built once, on
    // the first call, so the returned reference stays valid for later callers.
    static const QList<ProjectTab> cases{ProjectTab::kanban, ProjectTab::details, ProjectTab::states,
                                         ProjectTab::timeline, ProjectTab::reference};
    return cases;
}

QString rawValue(ProjectTab tab)
{
    switch (tab) {
    case ProjectTab::kanban: return QStringLiteral("Kanban");
    case ProjectTab::details: return QStringLiteral("Details");
    case ProjectTab::states: return QStringLiteral("States");
    case ProjectTab::timeline: return QStringLiteral("Timeline");
    case ProjectTab::reference: return QStringLiteral("Reference");
    }
    return {};
}

QString title(ProjectTab tab)
{
    // The raw value completes the key: kanban looks up "projects.tabKanban".
    return L::text(QStringLiteral("projects.tab") + rawValue(tab));
}

std::optional<ProjectTab> fromRaw(const QString &text)
{
    for (ProjectTab tab : allCases()) {
        if (rawValue(tab) == text)
            return tab;
    }
    return std::nullopt;
}

QString symbolName(ProjectTab tab)
{
    switch (tab) {
    case ProjectTab::kanban: return QStringLiteral("square.grid.2x2");
    case ProjectTab::details: return QStringLiteral("info.circle");
    case ProjectTab::states: return QStringLiteral("chart.bar");
    case ProjectTab::timeline: return QStringLiteral("calendar");
    case ProjectTab::reference: return QStringLiteral("link");
    }
    return {};
}

QList<ProjectTab> ordered(const QString &storedOrder)
{
    QList<ProjectTab> order;
    for (const QString &piece : storedOrder.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // storedText writes lower case while fromRaw is case-sensitive, so "timeline" has to
        // become "Timeline" before the lookup. A piece that names no tab is dropped.
        const QString capitalized = piece.left(1).toUpper() + piece.mid(1).toLower();
        if (const auto tab = fromRaw(capitalized))
            order.append(*tab);
    }
    // Fills the gaps, so that an empty or outdated text still yields all the tabs: "states,kanban"
    // gives states, kanban, details, timeline, reference.
    for (ProjectTab tab : allCases()) {
        if (!order.contains(tab))
            order.append(tab);
    }
    return order;
}

std::optional<QList<ProjectTab>> moved(const QList<ProjectTab> &order, ProjectTab source, ProjectTab target)
{
    if (source == target)
        return std::nullopt;
    const qsizetype from = order.indexOf(source);
    const qsizetype to = order.indexOf(target);
    if (from < 0 || to < 0)
        return std::nullopt;
    QList<ProjectTab> result = order;
    // `to` is the target's index before the removal and is used unchanged, so the dragged tab ends
    // up at that index in either direction. With kanban, details, states: kanban onto states gives
    // details, states, kanban, and states onto kanban gives states, kanban, details.
    result.removeAt(from);
    result.insert(to, source);
    return result;
}

QString storedText(const QList<ProjectTab> &order)
{
    QStringList names;
    for (ProjectTab tab : order)
        names << rawValue(tab).toLower();
    return names.join(QLatin1Char(','));
}

QList<ProjectTab> currentOrder()
{
    return ordered(Defaults::standard().string(QLatin1String(orderKey)).value_or(QLatin1String(defaultOrder)));
}

void storeOrder(const QList<ProjectTab> &order)
{
    Defaults::standard().setValue(QLatin1String(orderKey), storedText(order));
}

} // namespace ProjectTabs

namespace ProjectTaskFilters {

const QList<ProjectTaskFilter> &allCases()
{
    static const QList<ProjectTaskFilter> cases{ProjectTaskFilter::all, ProjectTaskFilter::active,
                                                ProjectTaskFilter::next, ProjectTaskFilter::done,
                                                ProjectTaskFilter::someday};
    return cases;
}

QString rawValue(ProjectTaskFilter filter)
{
    switch (filter) {
    case ProjectTaskFilter::all: return QStringLiteral("All");
    case ProjectTaskFilter::active: return QStringLiteral("Active");
    case ProjectTaskFilter::next: return QStringLiteral("NEXT");
    case ProjectTaskFilter::done: return QStringLiteral("Done");
    case ProjectTaskFilter::someday: return QStringLiteral("Someday");
    }
    return {};
}

QString title(ProjectTaskFilter filter)
{
    const QString raw = rawValue(filter);
    // The keys are capitalized like the others, NEXT included.
    return L::text(QStringLiteral("projects.filter") + raw.left(1) + raw.mid(1).toLower());
}

std::optional<ProjectTaskFilter> fromRaw(const QString &text)
{
    for (ProjectTaskFilter filter : allCases()) {
        if (rawValue(filter) == text)
            return filter;
    }
    return std::nullopt;
}

bool matches(ProjectTaskFilter filter, const QString &state)
{
    switch (filter) {
    case ProjectTaskFilter::all: return true;
    // Defined by exclusion, so WAITING, SOMEDAY and a state unknown here count as active too.
    case ProjectTaskFilter::active: return state != QLatin1String("DONE") && state != QLatin1String("CANCELLED");
    case ProjectTaskFilter::next: return state == QLatin1String("NEXT");
    case ProjectTaskFilter::done: return state == QLatin1String("DONE");
    case ProjectTaskFilter::someday: return state == QLatin1String("SOMEDAY");
    }
    return false;
}

QList<ProjectTask> filtered(ProjectTaskFilter filter, const QList<ProjectTask> &tasks)
{
    QList<ProjectTask> out;
    for (const ProjectTask &task : tasks) {
        if (matches(filter, task.state))
            out.append(task);
    }
    return out;
}

} // namespace ProjectTaskFilters
