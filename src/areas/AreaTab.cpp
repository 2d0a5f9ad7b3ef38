/*
 * Describes the tabs of an area and converts their order and the selected one to and from stored
 * text. The raw value is the link between them: joined() writes it in lower case, ordered()
 * restores its capital and looks it up, and selected() expects it exactly. A reordering passes the
 * stored text through ordered(), moves one tab and returns new text for the caller to store.
 */
#include "areas/AreaTab.h"

#include "base/L.h"

#include <QStringList>

QList<AreaTab> AreaTabs::all()
{
    // This is also the order in which ordered() adds tabs the stored text leaves out, so it should
    // agree with defaultOrder().
    return {AreaTab::overview, AreaTab::calendar, AreaTab::projects,
            AreaTab::tasks,    AreaTab::references, AreaTab::delegates};
}

QString AreaTabs::title(AreaTab tab)
{
    switch (tab) {
    case AreaTab::overview: return L::text(QStringLiteral("areas.overview"));
    case AreaTab::calendar: return L::text(QStringLiteral("common.calendar"));
    case AreaTab::projects: return L::text(QStringLiteral("nav.projects"));
    case AreaTab::tasks: return L::text(QStringLiteral("nav.tasks"));
    case AreaTab::references: return L::text(QStringLiteral("nav.references"));
    case AreaTab::delegates: return L::text(QStringLiteral("nav.delegates"));
    }
    return rawValue(tab);
}

// Stored settings are matched against these words, so they are not translated; changing one makes
// older stored values unknown.
QString AreaTabs::rawValue(AreaTab tab)
{
    switch (tab) {
    case AreaTab::overview: return QStringLiteral("Overview");
    case AreaTab::calendar: return QStringLiteral("Calendar");
    case AreaTab::projects: return QStringLiteral("Projects");
    case AreaTab::tasks: return QStringLiteral("Tasks");
    case AreaTab::references: return QStringLiteral("References");
    case AreaTab::delegates: return QStringLiteral("Delegates");
    }
    return {};
}

QString AreaTabs::symbolName(AreaTab tab)
{
    switch (tab) {
    case AreaTab::overview: return QStringLiteral("chart.bar.fill");
    case AreaTab::calendar: return QStringLiteral("calendar");
    case AreaTab::projects: return QStringLiteral("folder.fill");
    case AreaTab::tasks: return QStringLiteral("checkmark.square");
    case AreaTab::references: return QStringLiteral("paperclip");
    case AreaTab::delegates: return QStringLiteral("person.2.fill");
    }
    return {};
}

// The main symbol comes first, followed by an alternative for some tabs.
QStringList AreaTabs::symbolCandidates(AreaTab tab)
{
    switch (tab) {
    case AreaTab::overview: return {symbolName(tab), QStringLiteral("chart.bar")};
    case AreaTab::tasks: return {symbolName(tab), QStringLiteral("checkmark.circle")};
    case AreaTab::references: return {symbolName(tab), QStringLiteral("link")};
    default: return {symbolName(tab)};
    }
}

std::optional<AreaTab> AreaTabs::fromRawValue(const QString &raw)
{
    for (AreaTab tab : all())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString AreaTabs::defaultOrder()
{
    return QStringLiteral("overview,calendar,projects,tasks,references,delegates");
}

// Returns each tab once, whatever was stored: unknown names and repeats are skipped.
// "tasks,bogus,tasks" gives tasks, then overview, calendar, projects, references and delegates.
QList<AreaTab> AreaTabs::ordered(const QString &stored)
{
    QList<AreaTab> tabs;
    for (const QString &piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Raw values are single words with one capital, so "projects" or "PROJECTS" becomes
        // "Projects" and matches.
        const QString capitalised = piece.left(1).toUpper() + piece.mid(1).toLower();
        const auto tab = fromRawValue(capitalised);
        if (tab && !tabs.contains(*tab))
            tabs.append(*tab);
    }
    for (AreaTab tab : all())
        if (!tabs.contains(tab))
            tabs.append(tab);
    return tabs;
}

QString AreaTabs::joined(const QList<AreaTab> &tabs)
{
    QStringList names;
    for (AreaTab tab : tabs)
        names.append(rawValue(tab).toLower());
    return names.join(QLatin1Char(','));
}

// Gives nothing when the order would not change, so the caller has nothing to store.
std::optional<QString> AreaTabs::moved(const QString &stored, AreaTab from, AreaTab to)
{
    if (from == to)
        return std::nullopt;
    QList<AreaTab> tabs = ordered(stored);
    const qsizetype source = tabs.indexOf(from);
    const qsizetype target = tabs.indexOf(to);
    if (source < 0 || target < 0)
        return std::nullopt;
    // The tab takes the target's position: overview moved to projects in the default order gives
    // calendar, projects, overview, tasks and so on, while a move towards the front lands before
    // the target.
    tabs.move(source, target);
    return joined(tabs);
}

AreaTab AreaTabs::selected(const std::optional<QString> &stored)
{
    if (!stored)
        return AreaTab::overview;
    // The match is case-sensitive: "Tasks" selects the tasks tab, but "tasks" falls back to the
    // overview.
    return fromRawValue(*stored).value_or(AreaTab::overview);
}
