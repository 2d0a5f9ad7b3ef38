/*
 * Answers the delegate requests: the public entry point reads the action, lists the delegates
 * itself or hands over to one of four changing helpers. Each helper reads and checks its
 * parameters first, then edits the delegate list in a function given to the store's `modify`. That
 * function takes the list out of the configuration, changes the copy and puts it back, or returns
 * an error in place of the change. An error coming back from `modify` is thrown as a ConfigError.
 */
#include "halvornd/config/ConfigDelegateCommands.h"

#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ConfigParams.h"
#include "halvornd/config/ConfigRecords.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigViews.h"

namespace {

const QString Delegates = QStringLiteral("delegates");
using ConfigKeys::Id;

// The members a request may set, as given; absent members are left out.
QJsonObject delegateValues(const ConfigParams &params)
{
    // Keys outside the two lists below are ignored, and "id" is in neither, so a caller that needs
    // the id has to read it separately.
    QJsonObject values;
    for (const char *key : {"name", "email", "phone", "organization", "job_title", "notes", "contact_id", "birthday",
                            "area_id"})
        if (auto text = params.optionalText(QLatin1String(key)))
            values.insert(QLatin1String(key), *text);
    for (const char *key : {"email_addresses", "phone_numbers", "addresses", "social_profiles", "project_ids",
                            "email_folder_ids", "imap_folder_ids"})
        if (auto list = params.optionalTextList(QLatin1String(key)))
            values.insert(QLatin1String(key), QJsonArray::fromStringList(*list));
    return values;
}

} // namespace

QJsonValue ConfigDelegateCommands::delegates(ConfigStore &store, const ConfigParams &params)
{
    // A missing action and an empty one both mean "list", so a request without parameters only
    // reads.
    const QString action = params.optionalText(QStringLiteral("action")).value_or(QString());
    if (action.isEmpty() || action == u"list")
        return ConfigViews::delegates(store.config());
    if (action == u"add")
        return add(store, params);
    if (action == u"update")
        return update(store, params);
    if (action == u"remove")
        return remove(store, params);
    if (action == u"rename_area")
        return renameArea(store, params);
    throw ConfigError(QStringLiteral("unknown_command"),
                      QStringLiteral("Unknown command: config/delegates %1").arg(action));
}

QJsonValue ConfigDelegateCommands::add(ConfigStore &store, const ConfigParams &params)
{
    const QString name = params.requiredText(QStringLiteral("name"));
    // Holds "name" as well, because that key is among the texts collected; only the id still has
    // to be put in.
    QJsonObject values = delegateValues(params);
    // The id the settings tab computes for itself when it sends none: the
    // contact's id, else the name lower-cased with blanks as hyphens.
    QString id = params.optionalId(Id).value_or(QString());
    // Each fallback runs only while the id is still empty. With no id and no contact_id, the name
    // "Tax Office" gives "tax-office".
    if (id.isEmpty())
        id = values.value(QStringLiteral("contact_id")).toString();
    if (id.isEmpty())
        id = name.toLower().replace(u' ', u'-');
    // Reached when the name is empty too, since a name made only of blanks would already have
    // become hyphens.
    if (id.isEmpty())
        throw ConfigError::invalid(QStringLiteral("Delegate name is empty"));
    values.insert(Id, id);

    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Delegates);
            // The duplicate check sits inside the change, so it looks at the same list the record
            // is appended to. Two delegates whose names give the same derived id conflict here,
            // for example "Tax Office" and "tax office".
            if (ConfigRecords::indexOf(list, Id, id) >= 0)
                return ConfigError::conflict(QStringLiteral("Delegate already exists: %1").arg(id));
            list.append(ConfigRecords::newRecord(Delegates, values));
            ConfigRecords::setList(config, Delegates, list);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{Id, id}};
}

QJsonValue ConfigDelegateCommands::update(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    const QJsonObject values = delegateValues(params);
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Delegates);
            const qsizetype at = ConfigRecords::indexOf(list, Id, id);
            // An empty id is refused before it can match a record that has no id of its own.
            if (id.isEmpty() || at < 0)
                return ConfigError::notFound(QStringLiteral("Delegate not found: %1").arg(id));
            QJsonObject record = list.at(at).toObject();
            // Merges key by key: a member that was sent replaces the stored one, and the rest of
            // the record stays. The id can't change here, because `delegateValues` never collects
            // it.
            for (auto it = values.begin(); it != values.end(); ++it)
                record.insert(it.key(), it.value());
            // `record` is a copy, so without this the merged members would be lost.
            list.replace(at, record);
            ConfigRecords::setList(config, Delegates, list);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{Id, id}};
}

QJsonValue ConfigDelegateCommands::remove(ConfigStore &store, const ConfigParams &params)
{
    const QString id = params.requiredId(Id);
    if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Delegates);
            if (id.isEmpty() || ConfigRecords::indexOf(list, Id, id) < 0)
                return ConfigError::notFound(QStringLiteral("Delegate not found: %1").arg(id));
            // Takes out every record with this id, not just the first. The search starts afresh
            // each round because `removeAt` shifts the later positions.
            for (qsizetype at; (at = ConfigRecords::indexOf(list, Id, id)) >= 0;)
                list.removeAt(at);
            ConfigRecords::setList(config, Delegates, list);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{Id, id}};
}

// Moves delegates from one area id to another by rewriting their "area_id"; the area records
// themselves are not touched. The answer holds the number of delegates changed, and zero is a
// success, not an error.
QJsonValue ConfigDelegateCommands::renameArea(ConfigStore &store, const ConfigParams &params)
{
    const QString oldId = params.requiredId(QStringLiteral("old_id"));
    const QString newId = params.requiredId(QStringLiteral("new_id"));
    if (oldId.isEmpty())
        throw ConfigError::invalid(QStringLiteral("Invalid parameter old_id: empty"));
    if (newId.isEmpty())
        throw ConfigError::invalid(QStringLiteral("Invalid parameter new_id: empty"));
    int changed = 0;
    // Equal ids leave nothing to move, so the store isn't written and the answer is 0.
    if (oldId != newId) {
        if (auto error = store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
                QJsonArray list = ConfigRecords::list(config, Delegates);
                // Set to zero inside the function, so the count belongs to this run over the list
                // alone.
                changed = 0;
                for (qsizetype i = 0; i < list.size(); ++i) {
                    QJsonObject record = list.at(i).toObject();
                    // Entries that aren't objects are left in place as they are; the ids are
                    // compared exactly, including case.
                    if (list.at(i).isObject() && record.value(QStringLiteral("area_id")).toString() == oldId) {
                        record.insert(QStringLiteral("area_id"), newId);
                        list.replace(i, record);
                        ++changed;
                    }
                }
                ConfigRecords::setList(config, Delegates, list);
                return std::nullopt;
            }))
            throw *error;
    }
    return QJsonObject{{QStringLiteral("changed"), changed}};
}
