#pragma once

#include "data/AreaOption.h"
#include "data/ProjectItem.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// How the projects sidebar filters, groups and orders its projects, and
// which properties the project sheets and the details tab list. Every sort
// is stable.
namespace ProjectListOrder {

// The key of the group that holds projects without an area; always last.
inline constexpr const char *noAreaKey = "no-area";

// A project's group key: its area id, or "no-area" when it has none.
QString areaKey(const ProjectItem &project);

// What the sidebar shows of the view model's projects, in their order.
struct Filter {
    // Titles of the enabled reminder lists: a project of the "reminders"
    // area (any letter case) stays only when its title is one of them.
    QSet<QString> enabledReminderLists;
    bool onlyStuck = false;   // only projects without a next action
    QString searchText;       // empty: no search; blanks count as text

    bool operator==(const Filter &) const = default;
};
QList<ProjectItem> filtered(const QList<ProjectItem> &projects, const Filter &filter,
                            const QHash<QString, QString> &taskTitles);

// The projects of each group key, each in the input order.
QHash<QString, QList<ProjectItem>> grouped(const QList<ProjectItem> &projects);
// Group keys in display order: configured areas by their sort order (the
// key looked up lower-cased first), unknown keys as 999, ties by a localized
// comparison of the keys, "no-area" last.
QStringList sortedAreaKeys(const QList<QString> &keys, const QList<AreaOption> &areas);
// A section's projects by title (localized comparison, stable).
QList<ProjectItem> sortedByTitle(const QList<ProjectItem> &projects);
// The indexes of the projects in that order.
QList<qsizetype> titleOrder(const QList<ProjectItem> &projects);

// The name and icon of a group key (the first area whose id equals the key
// or the key lower-cased).
QString areaDisplayName(const QString &key, const QList<AreaOption> &areas);
QString areaIcon(const QString &key, const QList<AreaOption> &areas);

// The edit sheet's read-only properties: without FOCUS, DESCRIPTION,
// OUTCOME, LINKS and empty values, by key in code-point order.
QList<QPair<QString, QString>> editSheetProperties(const QMap<QString, QString> &properties);
// The details tab's properties: without TASK_ID, ID, OUTCOME and empty
// values, by key.
QList<QPair<QString, QString>> detailsProperties(const QMap<QString, QString> &properties);

} // namespace ProjectListOrder
