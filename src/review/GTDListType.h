#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The eight GTD lists of the lists screen, in their order of declaration.
enum class GTDListType {
    nextActions,
    projects,
    waitingFor,
    somedayMaybe,
    stuckProjects,
    agenda,
    overdue,
    allTasks,
};

namespace GTDLists {
const QList<GTDListType> &all();
// The English title, which is also the list's raw value.
QString rawValue(GTDListType type);
std::optional<GTDListType> fromRawValue(const QString &raw);
// The title and subtitle shown, from the string table.
QString title(GTDListType type);
QString subtitle(GTDListType type);
QString symbol(GTDListType type);
// The list's fixed colour; somedayMaybe has none of its own (the secondary
// text colour), shown as an invalid colour here.
QColor color(GTDListType type);
// The key by which another part of the application asks for a list
// ("nextActions", "stuckProjects"...), compared exactly.
QString targetKey(GTDListType type);
std::optional<GTDListType> fromTargetKey(const QString &key);
// The rows of the sidebar: three groups.
QList<QList<GTDListType>> sidebarGroups();
// Lists whose badge turns red while their count is above zero.
bool highlightsWhenPositive(GTDListType type);
} // namespace GTDLists

inline size_t qHash(GTDListType type, size_t seed = 0)
{
    return ::qHash(int(type), seed);
}
