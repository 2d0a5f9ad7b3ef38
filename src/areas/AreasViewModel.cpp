/*
 * Loads the areas off the main thread, publishes them there, and adds unread mail counts in a
 * second pass. A reorder is published first and sent to halvornd afterwards. m_generation ties
 * these together: each load or reorder raises it, and an answer carrying an older number is
 * dropped.
 */
#include "areas/AreasViewModel.h"

#include "areas/AreaRequest.h"
#include "data/CachedHalvornClient.h"
#include "data/DelegateStore.h"
#include "data/GTDOps.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

QString projectAreaKey(const QJsonObject &project)
{
    // A string area_id wins over area, even when it is empty. With neither, the project is counted
    // under the empty key.
    const QJsonValue areaId = project.value(QStringLiteral("area_id"));
    if (areaId.isString())
        return areaId.toString();
    const QJsonValue area = project.value(QStringLiteral("area"));
    return area.isString() ? area.toString() : QString();
}

bool projectIsOpen(const QJsonObject &project)
{
    const QJsonValue state = project.value(QStringLiteral("state"));
    // A project without a readable state counts as open.
    if (!state.isString())
        return true;
    return state.toString() != u"DONE" && state.toString() != u"CANCELLED";
}

} // namespace

AreasViewModel::AreasViewModel(QObject *parent)
    : QObject(parent)
{
}

QList<AreaInfo> AreasViewModel::build(const QJsonArray &configAreas, const QJsonArray &projects,
                                      const DelegateLookup &delegateForArea)
{
    // The open projects by their area, counted in one pass over the list.
    QHash<QString, qint64> openByArea;
    for (const QJsonValue &row : projects) {
        const QJsonObject project = row.toObject();
        // Both sides are lowered, so a project filed under "Work" counts for the area "work".
        if (projectIsOpen(project))
            ++openByArea[projectAreaKey(project).toLower()];
    }
    QList<AreaInfo> list;
    for (const QJsonValue &value : configAreas) {
        if (!value.isObject())
            continue;
        AreaInfo area = AreaInfo::fromConfigEntry(value.toObject());
        area.projectCount = openByArea.value(area.id.toLower());
        if (delegateForArea) {
            if (const auto delegate = delegateForArea(area.id)) {
                area.delegate = delegate->name;
                area.imapFolderIds = delegate->imapFolderIds;
            }
        }
        list.append(area);
    }
    // Areas with equal sort orders keep the order of the configuration.
    std::stable_sort(list.begin(), list.end(),
                     [](const AreaInfo &a, const AreaInfo &b) { return a.sortOrder < b.sortOrder; });
    return list;
}

std::optional<QList<AreaInfo>> AreasViewModel::reordered(const QList<AreaInfo> &areas, const QString &fromId,
                                                         const QString &toId)
{
    if (fromId == toId)
        return std::nullopt;
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        // With duplicate ids the first match is used.
        if (from < 0 && areas.at(i).id == fromId)
            from = i;
        if (to < 0 && areas.at(i).id == toId)
            to = i;
    }
    if (from < 0 || to < 0)
        return std::nullopt;
    QList<AreaInfo> list = areas;
    const AreaInfo moved = list.takeAt(from);
    // The target index is deliberately not adjusted after the removal. In A B C D, moving A onto C
    // gives B C A D, after the target; moving D onto B gives A D B C, before it.
    list.insert(to, moved);
    return list;
}

void AreasViewModel::publish(const QList<AreaInfo> &areas)
{
    m_areas = areas;
    Q_EMIT changed();
}

void AreasViewModel::loadAreas(bool forceRefresh)
{
    const quint64 generation = ++m_generation;
    // Only a load that starts with an empty list counts as loading; a reload behind visible rows
    // does not set the flag.
    const bool loading = m_areas.isEmpty();
    if (loading != m_isLoading) {
        m_isLoading = loading;
        Q_EMIT loadingChanged(m_isLoading);
    }
    QPointer<AreasViewModel> self(this);
    runInBackground([self, generation, forceRefresh] {
        QList<AreaInfo> list;
        DelegateStore::shared().waitUntilLoaded();   // off the GUI thread
        const auto configAreas = CachedHalvornClient::configAreas(forceRefresh);
        if (configAreas) {
            // Only the members the count reads (area and state), in halvornd's
            // compact form.
            const QJsonArray projects = CachedHalvornClient::projectSummaries(forceRefresh).value_or(QJsonArray());
            list = build(*configAreas, projects,
                         [](const QString &id) { return DelegateStore::shared().delegateForArea(id); });
        }
        // Only the areas decide this: an empty configuration is a success, and a missing project
        // list merely leaves the counts at zero.
        const bool failed = !configAreas;
        runOnMain(self, [self, generation, list, failed] {
            if (!self || generation != self->m_generation)
                return;
            // Both flags are set before publish, because receivers of changed read them. A failed
            // load publishes an empty list in place of the earlier rows.
            self->m_loadFailed = failed;
            if (self->m_isLoading) {
                self->m_isLoading = false;
                Q_EMIT self->loadingChanged(false);
            }
            self->publish(list);
            self->loadUnreadCounts(generation);
        });
    });
}

void AreasViewModel::loadUnreadCounts(quint64 generation)
{
    // The worker reads this copy, as m_areas may change on the main thread meanwhile.
    QList<AreaInfo> copy = m_areas;
    QPointer<AreasViewModel> self(this);
    runInBackground([self, generation, copy] {
        QHash<QString, qint64> totals;
        for (const AreaInfo &area : copy) {
            if (area.imapFolderIds.isEmpty())
                continue;
            Delegate folders;
            folders.imapFolderIds = area.imapFolderIds;
            const qint64 total = DelegateStore::shared().getUnreadCount(folders);
            // Areas without unread mail are left out; if none has any, changed is not emitted a
            // second time.
            if (total >= 1)
                totals.insert(area.id, total);
        }
        if (totals.isEmpty())
            return;
        runOnMain(self, [self, generation, totals] {
            if (!self || generation != self->m_generation)
                return;
            for (AreaInfo &area : self->m_areas)
                if (totals.contains(area.id))
                    area.emailUnreadCount = totals.value(area.id);
            Q_EMIT self->changed();
        });
    });
}

bool AreasViewModel::reorderArea(const QString &fromId, const QString &toId)
{
    const auto list = reordered(m_areas, fromId, toId);
    if (!list)
        return false;
    // A load still in flight must not put the old order back.
    ++m_generation;
    // Shown at once, before halvornd has stored anything.
    publish(*list);
    QStringList ids;
    for (const AreaInfo &area : *list)
        ids.append(area.id);
    QPointer<AreasViewModel> self(this);
    runInBackground([self, ids] {
        QString error;
        // Positions are sent one at a time as 10, 20, 30 and so on, stopping at the first failure.
        // Earlier areas may then already have their new position.
        for (qsizetype i = 0; i < ids.size() && error.isEmpty(); ++i) {
            const auto reply = AreaRequest::send(QStringLiteral("config"), QStringLiteral("areas"),
                                                 QJsonObject{{QStringLiteral("action"), QStringLiteral("update")},
                                                             {QStringLiteral("id"), ids.at(i)},
                                                             {QStringLiteral("sort_order"), (i + 1) * 10}});
            if (!reply.ok)
                error = reply.error;
        }
        // The save is requested only after all updates were accepted.
        if (error.isEmpty()) {
            const auto saved = AreaRequest::send(QStringLiteral("config"), QStringLiteral("save"), QJsonObject());
            if (!saved.ok)
                error = saved.error;
        }
        // Whatever was stored is announced: the read cache is emptied and
        // the screens read the order halvornd now has.
        GTDOps::shared().notifyBulkChange();
        // The optimistic order may now differ from the stored one, so the list is read again with
        // a forced refresh after the error is reported.
        if (!error.isEmpty()) {
            runOnMain(self, [self, error] {
                if (!self)
                    return;
                Q_EMIT self->reorderFailed(error);
                self->loadAreas(true);
            });
        }
    });
    // Means the move was valid and is being sent, not that it was stored.
    return true;
}

#include "moc_AreasViewModel.cpp"
