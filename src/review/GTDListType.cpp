/*
 * Describes the GTD lists through one constant table plus switches for what is localised or
 * coloured. The table gives each list its raw value, symbol and target key, and is read in two
 * ways: by the enum's number to describe a list, and by a scan to turn a string back into a list.
 * Titles, subtitles and colours come from switches over the same enum, so a new list has to be
 * added in the table, the switches and the sidebar groups.
 */
#include "review/GTDListType.h"

#include "base/L.h"
#include "kit/NamedColor.h"

namespace {
struct GTDListInfo
{
    GTDListType type;
    const char *raw;
    const char *symbol;
    const char *key;
};

// The rows must stand in the enum's order, because gtdListInfo() uses the enum's number as the
// index: agenda is 5 and finds the sixth row. A row out of place would give a list another one's
// strings.
const GTDListInfo kLists[] = {
    {GTDListType::nextActions, "Next Actions", "bolt.fill", "nextActions"},
    {GTDListType::projects, "Projects", "folder.fill", "projects"},
    {GTDListType::waitingFor, "Waiting For", "clock.fill", "waitingFor"},
    {GTDListType::somedayMaybe, "Someday/Maybe", "cloud.fill", "somedayMaybe"},
    {GTDListType::stuckProjects, "Stuck Projects", "exclamationmark.triangle.fill", "stuckProjects"},
    {GTDListType::agenda, "Agenda", "calendar", "agenda"},
    {GTDListType::overdue, "Overdue", "flame.fill", "overdue"},
    {GTDListType::allTasks, "All Tasks", "list.bullet", "allTasks"},
};

const GTDListInfo &gtdListInfo(GTDListType type)
{
    return kLists[int(type)];
}
} // namespace

const QList<GTDListType> &GTDLists::all()
{
    // Built once, on the first call, so the reference handed out stays valid and the order is the
    // table's.
    static const QList<GTDListType> types = [] {
        QList<GTDListType> list;
        for (const GTDListInfo &info : kLists)
            list << info.type;
        return list;
    }();
    return types;
}

QString GTDLists::rawValue(GTDListType type)
{
    return QString::fromUtf8(gtdListInfo(type).raw);
}

// The match is exact, case included: "Next Actions" gives nextActions, while "next actions" or an
// empty string gives nullopt.
std::optional<GTDListType> GTDLists::fromRawValue(const QString &raw)
{
    for (const GTDListInfo &info : kLists)
        if (raw == QString::fromUtf8(info.raw))
            return info.type;
    return std::nullopt;
}

QString GTDLists::title(GTDListType type)
{
    switch (type) {
    case GTDListType::nextActions: return L::Lists::nextActions();
    case GTDListType::projects: return L::Lists::projects();
    case GTDListType::waitingFor: return L::Lists::waitingFor();
    case GTDListType::somedayMaybe: return L::Lists::somedayMaybe();
    case GTDListType::stuckProjects: return L::Lists::stuckProjects();
    case GTDListType::agenda: return L::Lists::agenda();
    case GTDListType::overdue: return L::Lists::overdue();
    case GTDListType::allTasks: return L::Lists::allTasks();
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new list lacks its title.
    return {};
}

QString GTDLists::subtitle(GTDListType type)
{
    switch (type) {
    case GTDListType::nextActions: return L::Lists::nextActionsSubtitle();
    case GTDListType::projects: return L::Lists::projectsSubtitle();
    case GTDListType::waitingFor: return L::Lists::waitingForSubtitle();
    case GTDListType::somedayMaybe: return L::Lists::somedayMaybeSubtitle();
    case GTDListType::stuckProjects: return L::Lists::stuckProjectsSubtitle();
    case GTDListType::agenda: return L::Lists::agendaSubtitle();
    case GTDListType::overdue: return L::Lists::overdueSubtitle();
    case GTDListType::allTasks: return L::Lists::allTasksSubtitle();
    }
    return {};
}

QString GTDLists::symbol(GTDListType type)
{
    return QString::fromUtf8(gtdListInfo(type).symbol);
}

// A caller has to test isValid() and supply its own colour for somedayMaybe, as
// ListTypeRowDelegate does. Stuck projects and overdue share red, so a colour does not identify a
// list.
QColor GTDLists::color(GTDListType type)
{
    switch (type) {
    case GTDListType::nextActions: return NamedColor::yellow();
    case GTDListType::projects: return NamedColor::purple();
    case GTDListType::waitingFor: return NamedColor::orange();
    case GTDListType::somedayMaybe: return {};
    case GTDListType::stuckProjects: return NamedColor::red();
    case GTDListType::agenda: return QColor(48, 176, 199); // teal
    case GTDListType::overdue: return NamedColor::red();
    case GTDListType::allTasks: return NamedColor::blue();
    }
    return {};
}

QString GTDLists::targetKey(GTDListType type)
{
    return QString::fromUtf8(gtdListInfo(type).key);
}

std::optional<GTDListType> GTDLists::fromTargetKey(const QString &key)
{
    for (const GTDListInfo &info : kLists)
        if (key == QString::fromUtf8(info.key))
            return info.type;
    return std::nullopt;
}

// The groups of 4, 2 and 2 hold each of the eight lists once, but not in the order of all():
// overdue comes before agenda here.
QList<QList<GTDListType>> GTDLists::sidebarGroups()
{
    return {{GTDListType::nextActions, GTDListType::projects, GTDListType::waitingFor, GTDListType::somedayMaybe},
            {GTDListType::stuckProjects, GTDListType::overdue},
            {GTDListType::agenda, GTDListType::allTasks}};
}

bool GTDLists::highlightsWhenPositive(GTDListType type)
{
    return type == GTDListType::stuckProjects || type == GTDListType::overdue;
}
