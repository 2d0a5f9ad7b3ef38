#include "delegates/DelegateRules.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "platform/ReplyReader.h"

#include <QJsonObject>

#include <algorithm>

QList<AreaEntry> DelegateRules::areaEntries(const QJsonArray &areas)
{
    QList<AreaEntry> entries;
    for (const QJsonValue &value : areas) {
        const QJsonObject area = value.toObject();
        const auto id = ReplyReader::optionalText(area, QStringLiteral("id"));
        if (!id)
            continue;
        entries.append(AreaEntry{*id, ReplyReader::text(area, QStringLiteral("name"), *id),
                                 ReplyReader::text(area, QStringLiteral("icon"), QStringLiteral("📁")),
                                 ReplyReader::integer(area, QStringLiteral("sort_order"), 999)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AreaEntry &a, const AreaEntry &b) { return a.sortOrder < b.sortOrder; });
    return entries;
}

QList<ProjectEntry> DelegateRules::projectEntries(const QJsonArray &projects)
{
    QList<ProjectEntry> entries;
    for (const QJsonValue &value : projects) {
        const QJsonObject project = value.toObject();
        const auto id = ReplyReader::optionalText(project, QStringLiteral("task_id"));
        const auto state = ReplyReader::optionalText(project, QStringLiteral("state"));
        if (!id || !state || *state == u"DONE" || *state == u"CANCELLED")
            continue;
        entries.append(ProjectEntry{*id, ReplyReader::text(project, QStringLiteral("title")),
                                    ReplyReader::text(project, QStringLiteral("area_id")),
                                    ReplyReader::text(project, QStringLiteral("file")),
                                    ReplyReader::integer(project, QStringLiteral("line"), 1)});
    }
    return entries;
}

QString DelegateRules::newDelegateId(const QString &name, const QSet<QString> &takenIds)
{
    const QString base = name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!takenIds.contains(base))
        return base;
    for (int suffix = 2;; ++suffix) {
        const QString candidate = base + QLatin1Char('_') + QString::number(suffix);
        if (!takenIds.contains(candidate))
            return candidate;
    }
}

std::optional<QString> DelegateRules::areaOf(const Delegate &delegate)
{
    if (!delegate.areaId || delegate.areaId->isEmpty())
        return std::nullopt;
    return delegate.areaId;
}

QString DelegateRules::initials(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    for (const QString &word : words.mid(0, 2))
        result += word.left(1).toUpper();
    return result;
}

QString DelegateRules::avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A letter outside the basic plane is two UTF-16 units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

int DelegateRules::stateRank(const QString &state)
{
    static const QHash<QString, int> ranks{{QStringLiteral("NEXT"), 0},    {QStringLiteral("WAITING"), 1},
                                           {QStringLiteral("TODO"), 2},    {QStringLiteral("SOMEDAY"), 3},
                                           {QStringLiteral("DONE"), 4},    {QStringLiteral("CANCELLED"), 5}};
    return ranks.value(state, 99);
}

QList<GTDTaskModel> DelegateRules::firstTasks(const QList<GTDTaskModel> &allTasks, const QString &projectId)
{
    QList<GTDTaskModel> tasks;
    for (const GTDTaskModel &task : allTasks) {
        if (task.projectId == projectId)
            tasks.append(task);
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const GTDTaskModel &a, const GTDTaskModel &b) {
        return stateRank(a.state) < stateRank(b.state);
    });
    return tasks.mid(0, 5);
}

QString DelegateRules::stateIcon(const QString &state)
{
    static const QHash<QString, QString> icons{{QStringLiteral("NEXT"), QStringLiteral("bolt.circle.fill")},
                                               {QStringLiteral("WAITING"), QStringLiteral("clock.circle.fill")},
                                               {QStringLiteral("TODO"), QStringLiteral("circle.fill")},
                                               {QStringLiteral("SOMEDAY"), QStringLiteral("cloud.circle.fill")},
                                               {QStringLiteral("DONE"), QStringLiteral("checkmark.circle.fill")},
                                               {QStringLiteral("CANCELLED"), QStringLiteral("xmark.circle.fill")}};
    return icons.value(state, QStringLiteral("circle.fill"));
}

QHash<QString, qint64> DelegateRules::unreadCounts(const QList<Delegate> &delegates,
                                                   const QList<IMAPLinkedFolder> &folders)
{
    QHash<QString, quint32> unreadById;
    for (const IMAPLinkedFolder &folder : folders) {
        // The first folder of an id wins.
        if (!unreadById.contains(folder.id()))
            unreadById.insert(folder.id(), folder.mailbox.unreadCount);
    }
    QHash<QString, qint64> counts;
    for (const Delegate &delegate : delegates) {
        qint64 sum = 0;
        for (const QString &folderId : delegate.imapFolderIds)
            sum += unreadById.value(folderId, 0);
        counts.insert(delegate.id, sum);
    }
    return counts;
}

QList<IMAPLinkedFolder> DelegateRules::linkedFolders(const Delegate &delegate, const QList<IMAPLinkedFolder> &folders)
{
    QList<IMAPLinkedFolder> linked;
    for (const IMAPLinkedFolder &folder : folders) {
        if (delegate.imapFolderIds.contains(folder.id()))
            linked.append(folder);
    }
    return linked;
}

QList<ProjectEntry> DelegateRules::assignedProjects(const Delegate &delegate, const QList<ProjectEntry> &projects)
{
    QList<ProjectEntry> assigned;
    for (const ProjectEntry &project : projects) {
        if (delegate.projectIds.contains(project.id))
            assigned.append(project);
    }
    return assigned;
}

Delegate DelegateRules::withoutProject(const Delegate &delegate, const QString &projectId)
{
    Delegate copy = delegate;
    copy.projectIds.removeAll(projectId);
    return copy;
}

QList<ProjectGroup> DelegateRules::projectGroups(const QList<ProjectEntry> &projects, const QList<AreaEntry> &areas)
{
    QList<ProjectGroup> groups;
    for (const ProjectEntry &project : projects) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ProjectGroup &g) { return g.key == project.areaId; });
        if (group == groups.end()) {
            groups.append(ProjectGroup{project.areaId, QString(), {}});
            group = groups.end() - 1;
        }
        group->projects.append(project);
    }
    QHash<QString, qint64> sortOrders;
    for (const AreaEntry &area : areas) {
        if (!sortOrders.contains(area.id))
            sortOrders.insert(area.id, area.sortOrder);
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const ProjectGroup &a, const ProjectGroup &b) {
        return sortOrders.value(a.key, 999) < sortOrders.value(b.key, 999);
    });
    for (ProjectGroup &group : groups) {
        if (group.key.isEmpty()) {
            group.heading = L::Delegates::noArea();
            continue;
        }
        group.heading = group.key;
        for (const AreaEntry &area : areas) {
            if (area.id == group.key) {
                group.heading = area.name;
                break;
            }
        }
    }
    return groups;
}

DelegateRules::Capacity DelegateRules::capacity(qint64 total)
{
    if (total <= 3)
        return Capacity::low;
    if (total <= 10)
        return Capacity::medium;
    if (total <= 20)
        return Capacity::high;
    return Capacity::veryHigh;
}

QString DelegateRules::capacityText(Capacity capacity)
{
    switch (capacity) {
    case Capacity::low:
        return L::Delegates::capacityLow();
    case Capacity::medium:
        return L::Delegates::capacityMedium();
    case Capacity::high:
        return L::Delegates::capacityHigh();
    case Capacity::veryHigh:
        break;
    }
    return L::Delegates::capacityVeryHigh();
}

QColor DelegateRules::capacityColor(Capacity capacity)
{
    switch (capacity) {
    case Capacity::low:
        return NamedColor::green();
    case Capacity::medium:
        return NamedColor::orange();
    case Capacity::high:
    case Capacity::veryHigh:
        break;
    }
    return NamedColor::red();
}

double DelegateRules::capacityFill(qint64 total)
{
    return std::min(1.0, double(std::max<qint64>(total, 0)) / 25.0);
}
