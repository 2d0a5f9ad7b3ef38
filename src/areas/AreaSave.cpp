#include "areas/AreaSave.h"

#include "areas/AreaRequest.h"
#include "areas/AreaSlug.h"
#include "base/L.h"
#include "data/CachedHalvornClient.h"
#include "data/DelegateStore.h"
#include "data/GTDOps.h"
#include "data/InfoLog.h"

#include <QJsonArray>
#include <QSet>

QString AreaSave::newId(const AreaInfo &area, const Values &values)
{
    return isRename(area, values) ? AreaSlug::slugify(values.name) : area.id;
}

bool AreaSave::isRename(const AreaInfo &area, const Values &values)
{
    return values.name != area.name && AreaSlug::slugify(values.name) != area.id;
}

bool AreaSave::changesAnything(const AreaInfo &area, const Values &values)
{
    const QSet<QString> before(area.calendars.begin(), area.calendars.end());
    const QSet<QString> after(values.calendars.begin(), values.calendars.end());
    return values.name != area.name || values.description != area.description || values.icon != area.icon
           || before != after;
}

std::optional<QString> AreaSave::refusal(const AreaInfo &area, const Values &values, const QStringList &areaIds)
{
    if (values.name.trimmed().isEmpty())
        return L::text(QStringLiteral("areas.nameRequired"));
    if (!isRename(area, values))
        return std::nullopt;
    const QString id = AreaSlug::slugify(values.name);
    if (id.isEmpty())
        return L::text(QStringLiteral("areas.nameNeedsLetter"));
    for (const QString &other : areaIds)
        if (other != area.id && other.compare(id, Qt::CaseInsensitive) == 0)
            return L::format(QStringLiteral("areas.idTaken"), {id});
    return std::nullopt;
}

namespace {

using Reply = AreaRequest::Reply;

// Ends a save at a step that failed: a step (or an undo step) left
// unanswered may still be made, so the message says the change may still be
// saved; a refusal names the step and halvornd's reason.
AreaSave::Result &stopped(AreaSave::Result &result, const char *key, const Reply &reply)
{
    if (reply.unanswered || result.unanswered) {
        result.unanswered = true;
        result.error = L::text(QStringLiteral("areas.saveUnanswered"));
    } else {
        result.error = L::format(QString::fromLatin1(key), {reply.error});
    }
    InfoLog::log(QStringLiteral("[AreaEdit] ") + result.error);
    GTDOps::shared().notifyBulkChange();
    return result;
}

// One request that undoes a step of a rename.
struct UndoStep {
    QString module;
    QString cmd;
    QJsonObject params;
    QString failure; // logged when it fails
};

// Sends the undo steps of a rename that could not be completed, in order.
// An undo step left unanswered may still be made, and the steps after it
// would no longer match what it leaves: they are not sent, and the save
// counts as unanswered.
void undo(AreaSave::Result &result, const QList<UndoStep> &steps)
{
    // The action's steps now stand undone: sent again they are to be made
    // again, not answered from halvornd's memory.
    result.undone = true;
    for (const UndoStep &step : steps) {
        const Reply reply = AreaRequest::send(step.module, step.cmd, step.params);
        if (reply.ok)
            continue;
        InfoLog::log(QStringLiteral("[AreaEdit] ") + step.failure);
        if (reply.unanswered) {
            result.unanswered = true;
            return;
        }
    }
}

// The configuration entry's update: only what the user changed, so a change
// made meanwhile to another field (another window, a hand edit of
// config.yaml) stays. `id` is the entry's id now; `newId`, when not empty,
// the one it is to get.
QJsonObject entryUpdate(const AreaInfo &area, const AreaSave::Values &values, const QString &id, const QString &newId)
{
    QJsonObject update{{QStringLiteral("action"), QStringLiteral("update")}, {QStringLiteral("id"), id}};
    if (!newId.isEmpty())
        update.insert(QStringLiteral("new_id"), newId);
    if (values.name != area.name)
        update.insert(QStringLiteral("name"), values.name);
    if (values.description != area.description)
        update.insert(QStringLiteral("description"), values.description);
    if (values.icon != area.icon)
        update.insert(QStringLiteral("icon"), values.icon);
    if (QSet<QString>(values.calendars.cbegin(), values.calendars.cend())
        != QSet<QString>(area.calendars.cbegin(), area.calendars.cend()))
        update.insert(QStringLiteral("calendars"), QJsonArray::fromStringList(values.calendars));
    return update;
}

// The org files and the delegates follow the entry's new id. A rename is
// whole or not at all: when halvornd refuses a step (it renames the files
// all or none), the steps already done are undone, the configuration entry
// last. A step left unanswered undoes nothing: it may still be made, and
// Save pressed again completes the rename. False when the save stops here.
bool renameEverywhere(const AreaInfo &area, AreaSave::Result &result)
{
    const UndoStep restoreEntry{
        QStringLiteral("config"),
        QStringLiteral("areas"),
        {{QStringLiteral("action"), QStringLiteral("update")},
         {QStringLiteral("id"), result.newId},
         {QStringLiteral("new_id"), area.id},
         {QStringLiteral("name"), area.name},
         {QStringLiteral("description"), area.description},
         {QStringLiteral("icon"), area.icon},
         {QStringLiteral("calendars"), QJsonArray::fromStringList(area.calendars)}},
        QStringLiteral("The area's configuration could not be put back to '%1'").arg(area.id)};
    const QJsonObject ids{{QStringLiteral("old_id"), area.id}, {QStringLiteral("new_id"), result.newId}};
    const Reply files = AreaRequest::send(QStringLiteral("gtd"), QStringLiteral("rename_area"), ids);
    if (!files.ok) {
        if (!files.unanswered)
            undo(result, {restoreEntry});
        stopped(result, "areas.renameFilesFailed", files);
        return false;
    }
    QJsonObject delegates = ids;
    delegates.insert(QStringLiteral("action"), QStringLiteral("rename_area"));
    const Reply moved = AreaRequest::send(QStringLiteral("config"), QStringLiteral("delegates"), delegates);
    if (!moved.ok) {
        if (!moved.unanswered) {
            const UndoStep filesBack{
                QStringLiteral("gtd"), QStringLiteral("rename_area"),
                {{QStringLiteral("old_id"), result.newId}, {QStringLiteral("new_id"), area.id}},
                QStringLiteral("The org files could not be given the area id '%1' back").arg(area.id)};
            undo(result, {filesBack, restoreEntry});
        }
        stopped(result, "areas.renameDelegatesFailed", moved);
        return false;
    }
    DelegateStore::shared().loadFromDaemon();
    return true;
}

} // namespace

AreaSave::Result AreaSave::perform(const AreaInfo &area, const Values &values)
{
    Result result;
    const bool rename = isRename(area, values);
    result.newId = newId(area, values);

    // The ids halvornd has now, not the ones the screen last read.
    QStringList ids;
    if (const auto areas = CachedHalvornClient::configAreas(true))
        for (const QJsonValue &entry : *areas)
            ids.append(entry.toObject().value(QStringLiteral("id")).toString());
    // The entry already has the new id and the old one is gone: this very
    // rename was made by an earlier Save that got no answer in time (or the
    // same rename elsewhere). The new id is then not another area's, and
    // the rest of the rename follows.
    const bool entryRenamed = rename && ids.contains(result.newId) && !ids.contains(area.id);
    if (entryRenamed)
        ids.removeAll(result.newId);
    if (const auto refused = refusal(area, values, ids)) {
        result.error = *refused;
        return result;
    }
    if (rename)
        InfoLog::log(QStringLiteral("[AreaEdit] Area name changed: '%1' -> '%2', ID: '%3' -> '%4'")
                         .arg(area.name, values.name, area.id, result.newId));

    const QJsonObject update = entryRenamed ? entryUpdate(area, values, result.newId, QString())
                                            : entryUpdate(area, values, area.id, rename ? result.newId : QString());
    const Reply updated = AreaRequest::send(QStringLiteral("config"), QStringLiteral("areas"), update);
    if (!updated.ok)
        return stopped(result, "areas.updateFailed", updated);
    if (rename && !renameEverywhere(area, result))
        return result;

    const Reply saved = AreaRequest::send(QStringLiteral("config"), QStringLiteral("save"), QJsonObject());
    if (!saved.ok)
        return stopped(result, "areas.saveConfigFailed", saved);
    GTDOps::shared().notifyBulkChange();
    result.ok = true;
    return result;
}

QStringList AreaSave::conflicts(const AreaInfo &loaded, const AreaInfo &onDisk, const Values &values)
{
    const auto calendarSet = [](const QStringList &titles) { return QSet<QString>(titles.cbegin(), titles.cend()); };
    QStringList clashes;
    const auto check = [&clashes](const char *member, bool mine, bool theirs, bool same) {
        if (mine && theirs && !same)
            clashes.append(QString::fromLatin1(member));
    };
    check("name", values.name != loaded.name, onDisk.name != loaded.name, onDisk.name == values.name);
    check("description", values.description != loaded.description, onDisk.description != loaded.description,
          onDisk.description == values.description);
    check("icon", values.icon != loaded.icon, onDisk.icon != loaded.icon, onDisk.icon == values.icon);
    check("calendars", calendarSet(values.calendars) != calendarSet(loaded.calendars),
          calendarSet(onDisk.calendars) != calendarSet(loaded.calendars),
          calendarSet(onDisk.calendars) == calendarSet(values.calendars));
    return clashes;
}

std::optional<AreaInfo> AreaSave::reread(const QString &areaId)
{
    const auto areas = CachedHalvornClient::configAreas(true);
    if (!areas)
        return std::nullopt;
    for (const QJsonValue &entry : *areas) {
        if (entry.toObject().value(QStringLiteral("id")).toString() == areaId)
            return AreaInfo::fromConfigEntry(entry.toObject());
    }
    return std::nullopt;
}
