/*
 * Handles the requests that read and change the configured areas. One entry point picks the
 * operation by its action text, while the focus switch has an entry of its own. Changes check
 * their parameters first, then edit the area list inside a callback given to the store, reading
 * the list from the config object passed in and putting it back as the last step. A callback
 * reports an error by returning it, which the caller then throws, or by throwing directly through
 * requireArea. Only get() finds areas by loose matching; changes need the exact id.
 */
#include "halvornd/config/ConfigAreaCommands.h"

#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ConfigParams.h"
#include "halvornd/config/ConfigPaths.h"
#include "halvornd/config/ConfigRecords.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigViews.h"

#include <QDir>

#include <algorithm>

namespace {

const QString Areas = QStringLiteral("areas");
using ConfigKeys::Id;

QString stripAreas(QString dir)
{
    // Removes each occurrence, not just a leading one: `Areas/Health` gives `Health`, and
    // `Old/Areas/Health` gives `Old/Health`. The parameter is a copy, so the caller's text stays
    // as it was.
    return dir.remove(QStringLiteral("Areas/"));
}

// By id; else by folder; else by folder without "Areas/" wherever it stands;
// else by id or folder ignoring case.
qsizetype lookup(const QJsonArray &areas, const QString &key)
{
    // Each pass covers the whole list before the next looser one starts, so an exact id further
    // down beats a loose match near the top.
    for (const char *field : {"id", "dir"}) {
        const qsizetype at = ConfigRecords::indexOf(areas, QLatin1String(field), key);
        if (at >= 0)
            return at;
    }
    for (qsizetype i = 0; i < areas.size(); ++i)
        if (stripAreas(areas.at(i).toObject().value(QStringLiteral("dir")).toString()) == key)
            return i;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QJsonObject area = areas.at(i).toObject();
        const QString dir = area.value(QStringLiteral("dir")).toString();
        // With the folder `Areas/Health`, the key `health` matches here at the latest. Empty
        // candidates are skipped so that an area without an id or folder is not taken for a match.
        for (const QString &candidate : {area.value(Id).toString(), dir, stripAreas(dir)})
            if (!candidate.isEmpty() && candidate.compare(key, Qt::CaseInsensitive) == 0)
                return i;
    }
    return -1;
}

// Matches the exact id and throws if there is none. The modify callbacks call it before setList,
// so on failure the configuration object has not been touched.
qsizetype requireArea(const QJsonArray &areas, const QString &id)
{
    const qsizetype at = ConfigRecords::indexOf(areas, Id, id);
    if (at < 0)
        throw ConfigError::notFound(QStringLiteral("Area not found: %1").arg(id));
    return at;
}

// The id must pass as a single safe path component. An empty one gets a message of its own, since
// the general message would end in nothing.
void checkId(const QString &id)
{
    if (!ConfigPaths::isSafeComponent(id))
        throw ConfigError::invalid(id.isEmpty() ? QStringLiteral("Area id is empty")
                                                : QStringLiteral("Invalid area id: %1").arg(id));
}

void sortByOrder(QJsonArray &areas)
{
    QList<QJsonValue> list(areas.begin(), areas.end());
    // Areas with equal numbers keep their relative order. A missing sort_order counts as 0 and so
    // comes before the positive ones.
    std::stable_sort(list.begin(), list.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return a.toObject().value(QStringLiteral("sort_order")).toInteger()
            < b.toObject().value(QStringLiteral("sort_order")).toInteger();
    });
    areas = QJsonArray();
    for (const QJsonValue &value : list)
        areas.append(value);
}

// The members of an area that an update or add may carry, as given.
QJsonObject areaValues(const ConfigParams &params)
{
    // Only parameters that are present end up in the result, so an update leaves the other members
    // of the record alone. The id and folder are missing on purpose: each caller checks those by
    // its own rules.
    QJsonObject values;
    for (const char *key : {"name", "description", "icon", "color"})
        if (auto text = params.optionalText(QLatin1String(key)))
            values.insert(QLatin1String(key), *text);
    for (const char *key : {"calendars", "responsibilities", "standards", "review_questions"})
        if (auto list = params.optionalTextList(QLatin1String(key)))
            values.insert(QLatin1String(key), QJsonArray::fromStringList(*list));
    if (auto order = params.optionalInteger(QStringLiteral("sort_order"))) {
        // The order is a whole number of the screens' int: beyond that range
        // it would come back as another number.
        if (*order < -1000000000 || *order > 1000000000)
            throw ConfigError::invalid(QStringLiteral("Invalid parameter: sort_order %1 is out of range").arg(*order));
        values.insert(QStringLiteral("sort_order"), *order);
    }
    if (auto focus = params.optionalFlag(QStringLiteral("focus")))
        values.insert(QStringLiteral("focus"), *focus);
    return values;
}

} // namespace

// A missing or empty action means list. The `renamed` callback is handed only to update, the one
// action that can change an id.
QJsonValue ConfigAreaCommands::areas(ConfigStore &store, const ConfigParams &params, const AreaRenamed &renamed)
{
    const QString action = params.optionalText(QStringLiteral("action")).value_or(QString());
    if (action.isEmpty() || action == u"list")
        return ConfigViews::areaRows(store.config());
    if (action == u"get")
        return get(store, params);
    if (action == u"add")
        return add(store, params);
    if (action == u"update")
        return update(store, params, renamed);
    if (action == u"update_description")
        return updateDescription(store, params);
    if (action == u"reorder")
        return reorder(store, params);
    if (action == u"remove")
        return remove(store, params);
    throw ConfigError(QStringLiteral("unknown_command"), QStringLiteral("Unknown command: config/areas %1").arg(action));
}

QJsonValue ConfigAreaCommands::get(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    const QJsonArray areas = ConfigRecords::list(store.config(), Areas);
    // Accepts an id or a folder, in any case, so the id in the reply can differ from the one asked
    // for.
    const qsizetype at = lookup(areas, id);
    if (at < 0)
        throw ConfigError::notFound(QStringLiteral("Area not found: %1").arg(id));
    return ConfigViews::areaDetail(areas.at(at).toObject());
}

QJsonValue ConfigAreaCommands::add(ConfigStore &store, const ConfigParams &params)
{
    QJsonObject values = areaValues(params);
    const QString name = values.value(QStringLiteral("name")).toString();
    QString id = params.optionalId(Id).value_or(QString());
    // Without a given id, the slug of the name is used. The check comes after this step, so it
    // covers both sources and also rejects a request that yields an empty id.
    if (id.isEmpty())
        id = ConfigPaths::slugify(name);
    checkId(id);

    QString dirText = params.optionalText(QStringLiteral("dir")).value_or(QString());
    // A name `Health` without a folder gives `Areas/Health`; without a name the id takes its
    // place.
    if (dirText.isEmpty())
        dirText = QStringLiteral("Areas/") + (name.isEmpty() ? id : name);
    const QString root = store.writeRoot();
    const std::optional<QString> dir = ConfigPaths::areaDir(dirText, root);
    // A folder that cannot be used stops the add, whereas update() ignores it and carries on.
    if (!dir)
        throw ConfigError::invalid(QStringLiteral("Invalid area folder: %1").arg(dirText));

    // Tested before the folder is made, so that a duplicate id does not leave a new directory
    // behind. The callback tests again, against the list it is about to change.
    if (ConfigRecords::indexOf(ConfigRecords::list(store.config(), Areas), Id, id) >= 0)
        throw ConfigError::conflict(QStringLiteral("Area already exists: %1").arg(id));
    // mkpath also succeeds if the folder already exists, so an existing one can be adopted. It
    // runs before the entry is stored, so a failure here leaves the configuration unchanged.
    if (!QDir().mkpath(root + u'/' + *dir))
        throw ConfigError::io(QStringLiteral("Cannot create the area folder %1").arg(*dir));

    values.insert(Id, id);
    values.insert(QStringLiteral("dir"), *dir);
    // An icon or color given as empty text gets the default just like a missing one.
    if (values.value(QStringLiteral("icon")).toString().isEmpty())
        values.insert(QStringLiteral("icon"), QStringLiteral("📁"));
    if (values.value(QStringLiteral("color")).toString().isEmpty())
        values.insert(QStringLiteral("color"), QStringLiteral("#888888"));
    // A requested position is dropped, because a new area goes to the end of the order.
    values.remove(QStringLiteral("sort_order"));

    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray areas = ConfigRecords::list(config, Areas);
            if (ConfigRecords::indexOf(areas, Id, id) >= 0)
                return ConfigError::conflict(QStringLiteral("Area already exists: %1").arg(id));
            // Existing numbers 10, 20 and 35 give the new area 45. Starting from 0 means that an
            // empty list, or one with only negative numbers, gives 10.
            qint64 largest = 0;
            for (const QJsonValue &area : areas)
                largest = std::max(largest, area.toObject().value(QStringLiteral("sort_order")).toInteger());
            QJsonObject record = ConfigRecords::newRecord(Areas, values);
            record.insert(QStringLiteral("sort_order"), largest + 10);
            areas.append(record);
            ConfigRecords::setList(config, Areas, areas);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{Id, id}};
}

// Merges the given members into the stored record and can change its id. The folder setting is
// only stored: no directory is created or moved here, and a new name does not change the folder.
QJsonValue ConfigAreaCommands::update(ConfigStore &store, const ConfigParams &params, const AreaRenamed &renamed)
{
    const QString id = params.requiredId(Id);
    QJsonObject values = areaValues(params);

    QString newId = params.optionalId(QStringLiteral("new_id")).value_or(QString());
    // Giving the current id as new_id counts as no rename. Otherwise the conflict test below would
    // find the area itself and refuse the update.
    if (newId == id)
        newId.clear(); // an empty new_id (a name whose slug is empty) is ignored as well
    if (!newId.isEmpty())
        checkId(newId);

    // A folder outside the root (or the root itself) leaves the folder as it
    // is while the other members apply: the area sheet's chooser yields both.
    bool dirIgnored = false;
    if (auto dirText = params.optionalText(QStringLiteral("dir"))) {
        if (auto dir = ConfigPaths::areaDir(*dirText, store.writeRoot()))
            values.insert(QStringLiteral("dir"), *dir);
        else
            dirIgnored = true;
    }

    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray areas = ConfigRecords::list(config, Areas);
            const qsizetype at = requireArea(areas, id);
            if (!newId.isEmpty() && ConfigRecords::indexOf(areas, Id, newId) >= 0)
                return ConfigError::conflict(QStringLiteral("Area already exists: %1").arg(newId));
            QJsonObject area = areas.at(at).toObject();
            // Members not named in the request survive, including any this code does not know. The
            // new id is set after the merge, at the area's old position.
            for (auto it = values.begin(); it != values.end(); ++it)
                area.insert(it.key(), it.value());
            if (!newId.isEmpty())
                area.insert(Id, newId);
            areas.replace(at, area);
            // The list is sorted only if the request carried a sort_order; otherwise the area
            // keeps its place even where the numbers are out of order.
            if (values.contains(QStringLiteral("sort_order")))
                sortByOrder(areas);
            ConfigRecords::setList(config, Areas, areas);
            return std::nullopt;
        }))
        throw *error;

    // Called only once the store has accepted the change, so the listener does not act on a rename
    // that failed. It may be left empty.
    if (!newId.isEmpty() && renamed)
        renamed(id, newId);
    // Carries the id that is valid from now on, which a caller needs for its next request after a
    // rename.
    QJsonObject reply{{Id, newId.isEmpty() ? id : newId}};
    if (dirIgnored)
        reply.insert(QStringLiteral("dir_ignored"), true);
    return reply;
}

QJsonValue ConfigAreaCommands::updateDescription(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    // The parameter must be present, so that forgetting it does not wipe the text, but an empty
    // description is accepted and clears the stored one.
    if (!params.has(QStringLiteral("description")))
        throw ConfigError::missing(QStringLiteral("description"));
    const QString description = params.optionalText(QStringLiteral("description")).value_or(QString());
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray areas = ConfigRecords::list(config, Areas);
            const qsizetype at = requireArea(areas, id);
            QJsonObject area = areas.at(at).toObject();
            area.insert(QStringLiteral("description"), description);
            areas.replace(at, area);
            ConfigRecords::setList(config, Areas, areas);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{Id, id}};
}

QJsonValue ConfigAreaCommands::reorder(ConfigStore &store, const ConfigParams &params)
{
    const QStringList order = params.requiredTextList(QStringLiteral("order"));
    QStringList result;
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            const QJsonArray areas = ConfigRecords::list(config, Areas);
            // Holds positions in the stored list. With areas a, b, c, d and the order c, x, a, c,
            // the unknown x and the repeated c are skipped, giving c, a; the loop after it appends
            // b and d.
            QList<qsizetype> sequence;
            for (const QString &id : order) {
                const qsizetype at = ConfigRecords::indexOf(areas, Id, id);
                if (at >= 0 && !sequence.contains(at))
                    sequence.append(at);
            }
            for (qsizetype i = 0; i < areas.size(); ++i)
                if (!sequence.contains(i))
                    sequence.append(i);
            QJsonArray reordered;
            // Filled from scratch inside the callback, so running it again would not list the ids
            // twice.
            result.clear();
            qint64 sortOrder = 10;
            for (const qsizetype at : sequence) {
                QJsonValue value = areas.at(at);
                // Numbers run 10, 20, 30 and so on over the objects. An entry that is not an
                // object is kept in the list but takes no number and does not appear in the reply.
                if (value.isObject()) {
                    QJsonObject area = value.toObject();
                    area.insert(QStringLiteral("sort_order"), sortOrder);
                    sortOrder += 10;
                    result.append(area.value(Id).toString());
                    value = area;
                }
                reordered.append(value);
            }
            ConfigRecords::setList(config, Areas, reordered);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{QStringLiteral("order"), QJsonArray::fromStringList(result)}};
}

// Takes the area out of the configuration only: its folder and files stay
// where they are, and entries that name it keep their :AREA: property.
QJsonValue ConfigAreaCommands::remove(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray areas = ConfigRecords::list(config, Areas);
            const qsizetype at = ConfigRecords::indexOf(areas, Id, id);
            if (at < 0)
                return ConfigError::notFound(QStringLiteral("Area not found: %1").arg(id));
            // The other areas keep their numbers: after removing 20 from 10, 20, 30, the next
            // added area gets 40.
            areas.removeAt(at);
            ConfigRecords::setList(config, Areas, areas);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{Id, id}};
}

// Sets the focus flag and nothing else. Both parameters are mandatory, so leaving out focus is an
// error rather than a way to switch it off, and the id comes as `area_id` instead of `id`.
QJsonValue ConfigAreaCommands::updateArea(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(QStringLiteral("area_id"));
    const bool focus = params.requiredFlag(QStringLiteral("focus"));
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray areas = ConfigRecords::list(config, Areas);
            const qsizetype at = requireArea(areas, id);
            QJsonObject area = areas.at(at).toObject();
            area.insert(QStringLiteral("focus"), focus);
            areas.replace(at, area);
            ConfigRecords::setList(config, Areas, areas);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{QStringLiteral("area_id"), id}, {QStringLiteral("focus"), focus}};
}
