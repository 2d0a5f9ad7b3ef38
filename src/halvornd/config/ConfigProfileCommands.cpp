/*
 * Answers the requests that list, edit and switch profiles and choose the active workspaces. Reads
 * build a view from a copy of the configuration; changes check their parameters first and then
 * hand ConfigStore::modify() a lambda that edits the record list. The store may run that lambda
 * several times, each time on a freshly read configuration, so checks against existing records sit
 * inside it and captured results are set anew on each run. An error returned from the lambda
 * leaves the file unwritten and is thrown to the caller.
 */
#include "halvornd/config/ConfigProfileCommands.h"

#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ConfigParams.h"
#include "halvornd/config/ConfigPaths.h"
#include "halvornd/config/ConfigRecords.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigViews.h"

namespace {

const QString Profiles = QStringLiteral("profiles");
using ConfigKeys::Id;
const QString ActiveProfile = QStringLiteral("active_profile");

// The active profile as it takes effect: "" when it names no profile.
QString effectiveProfile(const QJsonObject &config)
{
    // A missing key reads as "", and so does an id whose profile has gone from the list, for
    // instance after a hand edit. ConfigStore::effectiveGtdRoot() likewise passes over such an id.
    const QString active = config.value(ActiveProfile).toString();
    if (active.isEmpty() || ConfigRecords::indexOf(ConfigRecords::list(config, Profiles), Id, active) < 0)
        return QString();
    return active;
}

QJsonObject profileValues(const ConfigParams &params)
{
    // Holds only the parameters that were sent, so update() leaves the other keys of the record as
    // they are. The id is not among them: an update cannot rename a profile's id.
    QJsonObject values;
    for (const char *key : {"name", "description", "icon", "color"})
        if (auto text = params.optionalText(QLatin1String(key)))
            values.insert(QLatin1String(key), *text);
    if (auto root = params.optionalText(QStringLiteral("gtd_root"))) {
        // A blank root is refused, but the text is stored as it was sent: "~" is expanded later,
        // when ConfigStore::activeRoots() builds the paths.
        if (root->trimmed().isEmpty())
            throw ConfigError::invalid(QStringLiteral("Invalid parameter gtd_root: empty"));
        values.insert(QStringLiteral("gtd_root"), *root);
    }
    return values;
}

QJsonObject ok(const QString &id)
{
    return {{QStringLiteral("success"), true}, {Id, id}};
}

} // namespace

QJsonValue ConfigProfileCommands::profiles(ConfigStore &store, const ConfigParams &params)
{
    const QString action = params.optionalText(QStringLiteral("action")).value_or(QString());
    // A request without an action counts as "list".
    if (action.isEmpty() || action == u"list")
        return ConfigViews::profiles(store.config());
    if (action == u"add")
        return add(store, params);
    if (action == u"update")
        return update(store, params);
    if (action == u"remove")
        return remove(store, params);
    throw ConfigError(QStringLiteral("unknown_command"),
                      QStringLiteral("Unknown command: config/profiles %1").arg(action));
}

QJsonValue ConfigProfileCommands::add(ConfigStore &store, const ConfigParams &params)
{
    const QString name = params.requiredText(QStringLiteral("name"));
    if (name.trimmed().isEmpty())
        throw ConfigError::invalid(QStringLiteral("Invalid parameter name: empty"));
    // Checked apart from profileValues(), which accepts a request without gtd_root because
    // update() shares it.
    if (!params.has(QStringLiteral("gtd_root")))
        throw ConfigError::missing(QStringLiteral("gtd_root"));
    QJsonObject values = profileValues(params);
    QString base = ConfigPaths::slugify(name);
    // A name made only of symbols has an empty slug and would otherwise give the profile an empty
    // id, which stands for no profile.
    if (base.isEmpty())
        base = QStringLiteral("profile");

    QString id;
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Profiles);
            // "default" names the built-in profile; ids are made unique with -2, -3 …
            id = base;
            // The search starts from the base on each run, as the list may have changed since the
            // last one. With "work" and "work-2" taken, n = 2 gives "work-2", still taken, and n =
            // 3 gives "work-3"; the name "Default" becomes "default-2".
            for (int n = 2; id == u"default" || ConfigRecords::indexOf(list, Id, id) >= 0; ++n)
                id = base + u'-' + QString::number(n);
            values.insert(Id, id);
            list.append(ConfigRecords::newRecord(Profiles, values));
            ConfigRecords::setList(config, Profiles, list);
            return std::nullopt;
        }))
        throw *error;
    return ok(id);
}

QJsonValue ConfigProfileCommands::update(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    const QJsonObject values = profileValues(params);
    // When the values equal the stored ones, or none were sent, modify() sees an unchanged
    // configuration and leaves the file alone.
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Profiles);
            const qsizetype at = ConfigRecords::indexOf(list, Id, id);
            // The empty id is refused by itself because a record in the file may carry an empty
            // id, which indexOf() would find.
            if (id.isEmpty() || at < 0)
                return ConfigError::notFound(QStringLiteral("Profile not found: %1").arg(id));
            QJsonObject profile = list.at(at).toObject();
            for (auto it = values.begin(); it != values.end(); ++it)
                profile.insert(it.key(), it.value());
            list.replace(at, profile);
            ConfigRecords::setList(config, Profiles, list);
            return std::nullopt;
        }))
        throw *error;
    return ok(id);
}

QJsonValue ConfigProfileCommands::remove(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    // The built-in profile has no record in the list; this check gives it a clearer answer than
    // "not found".
    if (id.isEmpty() || id == u"default")
        throw ConfigError::invalid(QStringLiteral("The default profile cannot be removed"));
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Profiles);
            const qsizetype at = ConfigRecords::indexOf(list, Id, id);
            if (at < 0)
                return ConfigError::notFound(QStringLiteral("Profile not found: %1").arg(id));
            // Tested inside the lambda, so it holds for the configuration about to be written,
            // even if an outside edit has just switched the profile.
            if (effectiveProfile(config) == id)
                return ConfigError::invalid(QStringLiteral("The active profile cannot be removed"));
            list.removeAt(at);
            ConfigRecords::setList(config, Profiles, list);
            return std::nullopt;
        }))
        throw *error;
    return ok(id);
}

QJsonValue ConfigProfileCommands::switchProfile(ConfigStore &store, const ConfigParams &params)
{
    QString id = params.requiredId(Id);
    // The built-in profile is stored as an empty active_profile, and the reply carries that empty
    // text as well.
    if (id == u"default")
        id.clear();
    bool reload = false;
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            if (!id.isEmpty() && ConfigRecords::indexOf(ConfigRecords::list(config, Profiles), Id, id) < 0)
                return ConfigError::notFound(QStringLiteral("Profile not found: %1").arg(id));
            // The profiles tab sends a switch to the active profile every time
            // it is shown: no change, no reload.
            reload = effectiveProfile(config) != id;
            if (reload)
                config.insert(ActiveProfile, id);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{QStringLiteral("reload_required"), reload}, {ActiveProfile, id}};
}

QJsonValue ConfigProfileCommands::workspaces(ConfigStore &store, const ConfigParams &params)
{
    const QString action = params.optionalText(QStringLiteral("action")).value_or(QString());
    if (!action.isEmpty() && action != u"list")
        throw ConfigError(QStringLiteral("unknown_command"),
                          QStringLiteral("Unknown command: config/workspaces %1").arg(action));
    return ConfigViews::workspaces(store.config());
}

QJsonValue ConfigProfileCommands::setActiveWorkspaces(ConfigStore &store, const ConfigParams &params)
{
    // Ids that are unknown, empty or repeated are dropped without an error; the request fails only
    // if none is left. With "work" known, a request for "work", "x", "work" stores just "work".
    const QStringList wanted = params.requiredTextList(QStringLiteral("workspaces"));
    QStringList active;
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QStringList known{QStringLiteral("default")};
            for (const QJsonValue &workspace : ConfigRecords::list(config, QStringLiteral("workspaces"))) {
                const QJsonObject record = workspace.toObject();
                // A workspace without a root is not offered, since ConfigStore::activeRoots()
                // skips it and activating it would have no effect.
                if (!record.value(QStringLiteral("gtd_root")).toString().isEmpty())
                    known.append(record.value(Id).toString());
            }
            // A second run of the lambda must not keep ids accepted against an older
            // configuration.
            active.clear();
            for (const QString &id : wanted)
                if (!id.isEmpty() && known.contains(id) && !active.contains(id))
                    active.append(id);
            if (active.isEmpty())
                return ConfigError::invalid(QStringLiteral("No known workspace among: %1").arg(wanted.join(u", ")));
            config.insert(QStringLiteral("active_workspaces"), QJsonArray::fromStringList(active));
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{QStringLiteral("active"), QJsonArray::fromStringList(active)}};
}
