/*
 * Turns the stored configuration object into the JSON of the replies, leaving its input untouched
 * and keeping no state between calls. List sections first pass through objects(), which drops
 * entries that are not objects; their records then go through recordWithDefaults(), which fills
 * them out to the section's default keys, except for inbox_sources, whose records go out as
 * stored. all() is assembled from the other views, and the effective root and the active workspace
 * ids come from ConfigStore's static functions, so they follow the same rules as the store itself.
 */
#include "halvornd/config/ConfigViews.h"

#include "halvornd/config/ConfigPaths.h"
#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/ConfigStore.h"

namespace {

// The defaults decide which keys come out: a key they lack is dropped, and a stored value counts
// only when its JSON type equals the default's. If the default of a key is "", a stored 5 or null
// comes out as "", so readers can rely on the type.
QJsonObject recordWithDefaults(const QString &section, const QJsonObject &record)
{
    QJsonObject full = ConfigSchema::recordDefaults(section);
    for (auto it = full.begin(); it != full.end(); ++it)
        if (record.contains(it.key()) && record.value(it.key()).type() == it.value().type())
            it.value() = record.value(it.key());
    return full;
}

// toArray() turns a missing or wrongly typed section into an empty array, so callers can loop
// without checking. [1, {"id": "a"}, null] yields just the object; order is kept.
QJsonArray objects(const QJsonValue &list)
{
    QJsonArray out;
    for (const QJsonValue &value : list.toArray())
        if (value.isObject())
            out.append(value);
    return out;
}

} // namespace

QJsonObject ConfigViews::areaRow(const QJsonObject &area)
{
    QJsonObject row = recordWithDefaults(QStringLiteral("areas"), area);
    // Tested after the defaults are in: a stored "" has the right type and so replaces the
    // default, and would otherwise go out blank.
    if (row.value(QStringLiteral("icon")).toString().isEmpty())
        row.insert(QStringLiteral("icon"), QStringLiteral("📁"));
    if (row.value(QStringLiteral("color")).toString().isEmpty())
        row.insert(QStringLiteral("color"), QStringLiteral("#888888"));
    return row;
}

QJsonArray ConfigViews::areaRows(const QJsonObject &config)
{
    QJsonArray rows;
    for (const QJsonValue &area : objects(config.value(QStringLiteral("areas"))))
        rows.append(areaRow(area.toObject()));
    return rows;
}

QJsonObject ConfigViews::areaDetail(const QJsonObject &area)
{
    // Picked from the finished row, so detail and list agree on defaults, icon and colour. A key
    // the row lacks reads as undefined, and inserting that leaves the key out instead of writing
    // null.
    const QJsonObject row = areaRow(area);
    QJsonObject detail;
    for (const char *key : {"id", "name", "description", "responsibilities", "standards", "review_questions", "dir",
                            "icon", "color", "calendars", "focus"})
        detail.insert(QLatin1String(key), row.value(QLatin1String(key)));
    return detail;
}

QJsonObject ConfigViews::delegate(const QJsonObject &record)
{
    QJsonObject view = recordWithDefaults(QStringLiteral("delegates"), record);
    // Removed last, since filling in the defaults could bring an empty key back.
    for (const char *key : {"contact_id", "birthday"})
        if (view.value(QLatin1String(key)).toString().isEmpty())
            view.remove(QLatin1String(key));
    return view;
}

QJsonArray ConfigViews::delegates(const QJsonObject &config)
{
    QJsonArray list;
    for (const QJsonValue &record : objects(config.value(QStringLiteral("delegates"))))
        list.append(delegate(record.toObject()));
    return list;
}

QJsonObject ConfigViews::profiles(const QJsonObject &config)
{
    QJsonArray list;
    for (const QJsonValue &record : objects(config.value(QStringLiteral("profiles"))))
        list.append(recordWithDefaults(QStringLiteral("profiles"), record.toObject()));
    // The active id is passed on as stored, without a check that the list holds it; a missing one
    // becomes "".
    return {{QStringLiteral("profiles"), list},
            {QStringLiteral("active_profile"), config.value(QStringLiteral("active_profile")).toString()}};
}

QJsonObject ConfigViews::workspaces(const QJsonObject &config)
{
    // This entry is made here and not read from the list, so the reply has at least one workspace
    // and this one comes first. Its gtd_root is not expanded and may still begin with "~".
    QJsonArray list{QJsonObject{{QStringLiteral("id"), QStringLiteral("default")},
                                {QStringLiteral("name"), QStringLiteral("Personal")},
                                {QStringLiteral("icon"), QStringLiteral("person")},
                                {QStringLiteral("color"), QStringLiteral("#4A90D9")},
                                {QStringLiteral("gtd_root"), ConfigStore::effectiveGtdRoot(config)}}};
    for (const QJsonValue &record : objects(config.value(QStringLiteral("workspaces")))) {
        const QJsonObject workspace = recordWithDefaults(QStringLiteral("workspaces"), record.toObject());
        const QString id = workspace.value(QStringLiteral("id")).toString();
        // Keeps a stored record from doubling the entry made above: of the ids "", "default" and
        // "work", only "work" is added. Other repeated ids are not merged.
        if (id.isEmpty() || id == u"default")
            continue;
        list.append(workspace);
    }
    QJsonArray active;
    // Only the ids are taken from the roots, so no override path is passed.
    for (const ConfigWorkspaceRoot &root : ConfigStore::activeRoots(config, {}))
        active.append(root.id);
    return {{QStringLiteral("workspaces"), list}, {QStringLiteral("active"), active}};
}

QJsonObject ConfigViews::all(const QJsonObject &config, const QString &rootOverride)
{
    QJsonObject data;
    for (const char *key : {"identity", "integrations", "editor", "review", "org"})
        data.insert(QLatin1String(key), config.value(QLatin1String(key)).toObject());

    const QString root = ConfigStore::effectiveGtdRoot(config);
    QJsonObject paths = config.value(QStringLiteral("paths")).toObject();
    // An override shows only in the expanded path: with "~/org" configured and "/srv/org" as
    // override, gtd_root stays "~/org" and gtd_root_expanded is "/srv/org".
    paths.insert(QStringLiteral("gtd_root"), root);
    paths.insert(QStringLiteral("gtd_root_expanded"), rootOverride.isEmpty() ? ConfigPaths::expand(root) : rootOverride);
    data.insert(QStringLiteral("paths"), paths);

    QJsonArray contexts;
    for (const QJsonValue &record : objects(config.value(QStringLiteral("contexts"))))
        contexts.append(recordWithDefaults(QStringLiteral("contexts"), record.toObject()));
    data.insert(QStringLiteral("contexts"), contexts);
    const QJsonArray people = delegates(config);
    data.insert(QStringLiteral("people"), people);
    data.insert(QStringLiteral("delegates"), people);
    QJsonArray sources;
    for (const QJsonValue &record : objects(config.value(QStringLiteral("inbox_sources"))))
        sources.append(record);
    data.insert(QStringLiteral("inbox_sources"), sources);
    data.insert(QStringLiteral("areas"), areaRows(config));
    const QJsonObject profileList = profiles(config);
    data.insert(QStringLiteral("profiles"), profileList.value(QStringLiteral("profiles")));
    data.insert(QStringLiteral("active_profile"), profileList.value(QStringLiteral("active_profile")));
    // Unlike the list from workspaces(), this one holds the stored records alone: no default entry
    // is added and no id is skipped.
    QJsonArray workspaceList;
    for (const QJsonValue &record : objects(config.value(QStringLiteral("workspaces"))))
        workspaceList.append(recordWithDefaults(QStringLiteral("workspaces"), record.toObject()));
    data.insert(QStringLiteral("workspaces"), workspaceList);
    data.insert(QStringLiteral("active_workspaces"), workspaces(config).value(QStringLiteral("active")));
    return data;
}
