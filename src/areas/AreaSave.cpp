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
    if (const auto refused = refusal(area, values, ids)) {
        result.error = *refused;
        return result;
    }
    if (rename)
        InfoLog::log(QStringLiteral("[AreaEdit] Area name changed: '%1' -> '%2', ID: '%3' -> '%4'")
                         .arg(area.name, values.name, area.id, result.newId));

    auto failed = [&result](const char *key, const QString &error) {
        result.error = L::format(QString::fromLatin1(key), {error});
        InfoLog::log(QStringLiteral("[AreaEdit] ") + result.error);
        GTDOps::shared().notifyBulkChange();
        return result;
    };

    // Only what the user changed, so a change made meanwhile to another
    // field (another window, a hand edit of config.yaml) stays.
    QJsonObject update{{QStringLiteral("action"), QStringLiteral("update")}, {QStringLiteral("id"), area.id}};
    if (rename)
        update.insert(QStringLiteral("new_id"), result.newId);
    if (values.name != area.name)
        update.insert(QStringLiteral("name"), values.name);
    if (values.description != area.description)
        update.insert(QStringLiteral("description"), values.description);
    if (values.icon != area.icon)
        update.insert(QStringLiteral("icon"), values.icon);
    if (QSet<QString>(values.calendars.cbegin(), values.calendars.cend())
        != QSet<QString>(area.calendars.cbegin(), area.calendars.cend()))
        update.insert(QStringLiteral("calendars"), QJsonArray::fromStringList(values.calendars));
    const auto updated = AreaRequest::send(QStringLiteral("config"), QStringLiteral("areas"), update);
    if (!updated.ok)
        return failed("areas.updateFailed", updated.error);

    if (rename) {
        // A rename is whole or not at all: when the org files (halvornd
        // renames them all or none) or the delegates cannot follow, the
        // steps already done are undone, the configuration entry last.
        const auto restoreEntry = [&] {
            const QJsonObject back{{QStringLiteral("action"), QStringLiteral("update")},
                                   {QStringLiteral("id"), result.newId},
                                   {QStringLiteral("new_id"), area.id},
                                   {QStringLiteral("name"), area.name},
                                   {QStringLiteral("description"), area.description},
                                   {QStringLiteral("icon"), area.icon},
                                   {QStringLiteral("calendars"), QJsonArray::fromStringList(area.calendars)}};
            if (!AreaRequest::send(QStringLiteral("config"), QStringLiteral("areas"), back).ok)
                InfoLog::log(QStringLiteral("[AreaEdit] The area's configuration could not be put back to '%1'").arg(area.id));
        };
        const QJsonObject ids{{QStringLiteral("old_id"), area.id}, {QStringLiteral("new_id"), result.newId}};
        const auto files = AreaRequest::send(QStringLiteral("gtd"), QStringLiteral("rename_area"), ids);
        if (!files.ok) {
            restoreEntry();
            return failed("areas.renameFilesFailed", files.error);
        }
        QJsonObject delegates = ids;
        delegates.insert(QStringLiteral("action"), QStringLiteral("rename_area"));
        const auto moved = AreaRequest::send(QStringLiteral("config"), QStringLiteral("delegates"), delegates);
        if (!moved.ok) {
            const QJsonObject backIds{{QStringLiteral("old_id"), result.newId}, {QStringLiteral("new_id"), area.id}};
            if (!AreaRequest::send(QStringLiteral("gtd"), QStringLiteral("rename_area"), backIds).ok)
                InfoLog::log(QStringLiteral("[AreaEdit] The org files could not be given the area id '%1' back").arg(area.id));
            restoreEntry();
            return failed("areas.renameDelegatesFailed", moved.error);
        }
        DelegateStore::shared().loadFromDaemon();
    }

    const auto saved = AreaRequest::send(QStringLiteral("config"), QStringLiteral("save"), QJsonObject());
    if (!saved.ok)
        return failed("areas.saveConfigFailed", saved.error);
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
