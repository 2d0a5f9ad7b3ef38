/*
 * Plain functions that turn the project list into what the sidebar and the project sheets show.
 * Projects are filtered, grouped under an area key and sorted by title, and the area keys are
 * sorted separately by the configured areas. One collator per thread serves the title sorts and
 * the ties between areas, so the two agree on letter order. The inputs are left unchanged, and the
 * results are new lists.
 */
#include "projects/ProjectListOrder.h"

#include "base/L.h"
#include "kit/AreaLabel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {
// The user's locale's order; under the bare C locale, English order, so
// "alpha" still comes before "Beta".
QCollator &titleCollator()
{
    // Made at a thread's first comparison and then kept, so a default locale set later does not
    // change that thread's order.
    static thread_local QCollator collator{QLocale().language() == QLocale::C ? QLocale(QLocale::English)
                                                                               : QLocale()};
    return collator;
}

int localizedCompare(const QString &a, const QString &b)
{
    return titleCollator().compare(a, b);
}

bool containsText(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// Keeps the properties that have a value and whose key is not hidden; keys are compared with their
// letter case. With ID=7, TAGS empty and STYLE=x, hiding "ID" leaves only STYLE.
QList<QPair<QString, QString>> propertiesWithout(const QMap<QString, QString> &properties,
                                                 std::initializer_list<const char *> hidden)
{
    QList<QPair<QString, QString>> out;
    // QMap iterates by key in code-point order already.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        bool skip = false;
        for (const char *key : hidden)
            skip = skip || it.key() == QLatin1String(key);
        if (!skip)
            out.append({it.key(), it.value()});
    }
    return out;
}

// The first match in list order wins. Key "Work" finds an area with id "Work" or "work", but key
// "work" does not find id "Work". The result points into the given list, so it is valid only while
// that list lives unchanged, and it is null when nothing matches.
const AreaOption *matchingArea(const QString &key, const QList<AreaOption> &areas)
{
    const QString lower = key.toLower();
    for (const AreaOption &area : areas) {
        if (area.id == key || area.id == lower)
            return &area;
    }
    return nullptr;
}
} // namespace

namespace ProjectListOrder {

QString areaKey(const ProjectItem &project)
{
    return project.areaId.isEmpty() ? QString::fromLatin1(noAreaKey) : project.areaId;
}

QList<ProjectItem> filtered(const QList<ProjectItem> &projects, const Filter &filter,
                            const QHash<QString, QString> &taskTitles)
{
    QList<ProjectItem> out;
    for (const ProjectItem &p : projects) {
        if (!p.isConsidered(filter.enabledReminderLists))
            continue;
        if (filter.onlyStuck && !p.isStuck())
            continue;
        if (!filter.searchText.isEmpty()) {
            const QString &s = filter.searchText;
            // A missing property or task title reads as an empty string, which cannot contain the
            // non-empty search text, so absent values need no check.
            const bool found = containsText(p.title, s) || containsText(p.area, s) || containsText(p.description, s)
                || containsText(p.properties.value(QStringLiteral("OUTCOME")), s)
                || containsText(p.properties.value(QStringLiteral("TAGS")), s)
                || containsText(p.properties.value(QStringLiteral("WAITING_FOR")), s)
                || containsText(taskTitles.value(p.taskId), s);
            if (!found)
                continue;
        }
        out.append(p);
    }
    return out;
}

// A group comes into being with its first project, so areas without projects have no key in the
// result.
QHash<QString, QList<ProjectItem>> grouped(const QList<ProjectItem> &projects)
{
    QHash<QString, QList<ProjectItem>> groups;
    for (const ProjectItem &p : projects)
        groups[areaKey(p)].append(p);
    return groups;
}

QStringList sortedAreaKeys(const QList<QString> &keys, const QList<AreaOption> &areas)
{
    QHash<QString, qint64> order;
    for (const AreaOption &area : areas) {
        // When two areas share an id, the first one's sort order counts.
        if (!order.contains(area.id))
            order.insert(area.id, area.sortOrder);
    }
    // Key "Work" takes the order of area "work" if there is one, then that of "Work", then 999. An
    // area configured above 999 therefore sorts after the unknown keys.
    auto orderOf = [&order](const QString &key) -> qint64 {
        const QString lower = key.toLower();
        if (order.contains(lower))
            return order.value(lower);
        return order.value(key, 999);
    };
    QStringList sorted;
    for (const QString &key : keys) {
        if (!sorted.contains(key))
            sorted.append(key);
    }
    const QString noArea = QString::fromLatin1(noAreaKey);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        // Testing a first makes "no-area" compared with itself false, as a sort comparison must
        // be. Both tests precede the numbers, so "no-area" stays behind even an order above 999.
        if (a == noArea)
            return false;
        if (b == noArea)
            return true;
        const qint64 oa = orderOf(a);
        const qint64 ob = orderOf(b);
        if (oa != ob)
            return oa < ob;
        return localizedCompare(a, b) < 0;
    });
    return sorted;
}

QList<ProjectItem> sortedByTitle(const QList<ProjectItem> &projects)
{
    QList<ProjectItem> sorted = projects;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ProjectItem &a, const ProjectItem &b) {
        return localizedCompare(a.title, b.title) < 0;
    });
    return sorted;
}

// Sorts positions instead of projects: titles "Beta", "alpha", "Gamma" give 1, 0, 2. The keys stay
// at their project's position throughout, so an index always finds its own key. Equal titles keep
// their list order.
QList<qsizetype> titleOrder(const QList<ProjectItem> &projects)
{
    // Each title's sort key is made once; comparing two keys is a plain
    // byte comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(projects.size()));
    for (const ProjectItem &p : projects)
        keys.push_back(titleCollator().sortKey(p.title));
    QList<qsizetype> order(projects.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return order;
}

QString areaDisplayName(const QString &key, const QList<AreaOption> &areas)
{
    // Tested before the lookup, so a configured area whose id happens to be "no-area" cannot
    // rename this group.
    if (key == QLatin1String(noAreaKey))
        return L::text(QStringLiteral("taskDetail.noArea"));
    if (const AreaOption *area = matchingArea(key, areas))
        return area->name;
    // The mirrored reminder lists' built-in area, which is not configured.
    return AreaLabel::shown(key, key);
}

QString areaIcon(const QString &key, const QList<AreaOption> &areas)
{
    if (key != QLatin1String(noAreaKey)) {
        if (const AreaOption *area = matchingArea(key, areas))
            return area->icon;
    }
    // Used both for the group without an area and for a key that matches no configured area; a
    // matched area's icon is returned as it is, even if empty.
    return QStringLiteral("\U0001F4C1");
}

QList<QPair<QString, QString>> editSheetProperties(const QMap<QString, QString> &properties)
{
    return propertiesWithout(properties, {"FOCUS", "DESCRIPTION", "OUTCOME", "LINKS"});
}

QList<QPair<QString, QString>> detailsProperties(const QMap<QString, QString> &properties)
{
    return propertiesWithout(properties, {"TASK_ID", "ID", "OUTCOME"});
}

} // namespace ProjectListOrder
