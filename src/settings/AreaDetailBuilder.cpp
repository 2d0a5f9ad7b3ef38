/*
 * Joins the replies into one AreaDetail, using belongsTo to pick out the items of the area. The
 * area's own reply gives the base, on which the listed area's folder and calendars, the people and
 * mail folders of the configuration and the counts are laid. Each optional list is handled in its
 * own block, so a missing one does not disturb the others.
 */
#include "settings/AreaDetailBuilder.h"

#include "settings/ConfigJson.h"

namespace {

// A value that is not an array gives an empty list and entries that are not objects are dropped,
// so the loops in build need no such checks.
QList<QJsonObject> areaDetailObjects(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    if (!value.isArray())
        return objects;
    for (const QJsonValue &entry : value.toArray())
        if (entry.isObject())
            objects.append(entry.toObject());
    return objects;
}

} // namespace

bool AreaDetailBuilder::belongsTo(const QJsonObject &item, const QString &id)
{
    const QJsonValue areaId = item.value(QStringLiteral("area_id"));
    // An "area_id" naming another area does not rule the item out; "area" is still tested.
    if (areaId.isString() && areaId.toString() == id)
        return true;
    const QJsonValue area = item.value(QStringLiteral("area"));
    return area.isString() && area.toString() == id;
}

AreaDetail AreaDetailBuilder::build(const ConfigAreaItem &area, const std::optional<QJsonObject> &detailObject,
                                    const std::optional<QJsonObject> &config,
                                    const std::optional<QJsonArray> &projects, const std::optional<QJsonArray> &tasks)
{
    using namespace ConfigJson;
    AreaDetail detail = AreaDetail::fromJson(detailObject.value_or(QJsonObject()));
    detail.directory = area.dir;
    detail.calendars = area.calendars;
    if (config) {
        for (const QJsonObject &person : areaDetailObjects(config->value(QStringLiteral("delegates"))))
            if (belongsTo(person, area.id) && person.value(QStringLiteral("name")).isString())
                detail.delegates.append(person.value(QStringLiteral("name")).toString());
        for (const QJsonObject &source : areaDetailObjects(config->value(QStringLiteral("inbox_sources")))) {
            if (text(source, QStringLiteral("type")) != u"imap" || !belongsTo(source, area.id))
                continue;
            // "name" stands in only when "folder" is not a string. Account "work" with folder
            // "Clients" gives "work/Clients".
            const QString folder = source.value(QStringLiteral("folder")).isString()
                ? text(source, QStringLiteral("folder"))
                : text(source, QStringLiteral("name"));
            if (!folder.isEmpty())
                detail.imapFolders.append(text(source, QStringLiteral("account")) + u'/' + folder);
        }
    }
    if (projects) {
        for (const QJsonObject &project : areaDetailObjects(*projects)) {
            if (!belongsTo(project, area.id))
                continue;
            ++detail.projectCount;
            const QString state = text(project, QStringLiteral("state"));
            // Whatever is not one of these three counts as active: projects in NEXT, DONE and
            // WAITING give a total of 3 and 2 active.
            if (state != u"DONE" && state != u"CANCELLED" && state != u"ARCHIVED")
                ++detail.activeProjectCount;
        }
    }
    if (tasks) {
        for (const QJsonObject &task : areaDetailObjects(*tasks)) {
            if (!belongsTo(task, area.id))
                continue;
            ++detail.taskCount;
            if (text(task, QStringLiteral("state")) == u"NEXT")
                ++detail.nextActionCount;
        }
    }
    return detail;
}
