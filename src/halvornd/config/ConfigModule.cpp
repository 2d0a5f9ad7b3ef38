/*
 * Runs the configuration commands and wraps each result in a JSON answer with success, data and
 * error. `handle` refreshes the store, lets `dispatch` pick the handler by command name, and turns
 * a thrown exception into a failure answer, so handlers simply throw. Area, delegate and profile
 * commands go to their own classes; reading, saving, single settings, contexts and reminder lists
 * are handled here. Changes are made in functions passed to the store's `modify`, which edit
 * copies of the nested JSON and must insert them back. `changes` tells from a request alone
 * whether it counts as a change.
 */
#include "halvornd/config/ConfigModule.h"

#include "halvornd/config/ConfigAreaCommands.h"
#include "halvornd/config/ConfigDelegateCommands.h"
#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ConfigParams.h"
#include "halvornd/config/ConfigPaths.h"
#include "halvornd/config/ConfigProfileCommands.h"
#include "halvornd/config/ConfigRecords.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigViews.h"
#include "platform/FolderPlacement.h"

#include <QJsonArray>

namespace {

const QString Contexts = QStringLiteral("contexts");

// Org tag characters: letters, digits, "_", "@", "#", "%"; anything else
// becomes "_".
QString sanitisedTag(const QString &tag)
{
    // Works on whole code points, not UTF-16 units, so a letter outside the basic plane survives
    // and an emoji becomes one "_", not two. "@home office" becomes "@home_office". Each code
    // point yields one, so the result is empty only for an empty tag.
    QList<char32_t> out;
    for (const char32_t c : tag.toUcs4())
        out.append(QChar::isLetterOrNumber(c) || c == U'_' || c == U'@' || c == U'#' || c == U'%' ? c : U'_');
    return QString::fromUcs4(out.constData(), out.size());
}

// Why `root` cannot become the GTD folder; empty when it is a folder or a
// missing one that can be created (the rescan creates it).
QString unusableRootReason(const QString &root)
{
    // Expanded first, so both the check and the messages use the real path and not the "~/" form.
    const QString path = ConfigPaths::expand(root);
    const FolderPlacement placement = FolderPlacement::of(path);
    switch (placement.kind) {
    case FolderPlacement::Kind::existingFolder:
    case FolderPlacement::Kind::creatable:
        return {};
    case FolderPlacement::Kind::notAFolder:
        return QStringLiteral("%1 is not a folder").arg(path);
    case FolderPlacement::Kind::parentNotAFolder:
        return QStringLiteral("Cannot create %1: %2 is not a folder").arg(path, placement.parent);
    case FolderPlacement::Kind::parentNotWritable:
        return QStringLiteral("Cannot create %1: %2 is not writable").arg(path, placement.parent);
    }
    // A kind outside the cases above gives no reason and so counts as usable.
    return {};
}

QJsonObject failure(const ConfigError &error)
{
    // Has the same three members as a successful answer plus "code", which a successful one lacks.
    return {{QStringLiteral("success"), false},
            {QStringLiteral("data"), QJsonValue::Null},
            {QStringLiteral("error"), error.message},
            {QStringLiteral("code"), error.code}};
}

} // namespace

ConfigModule::ConfigModule(ConfigStore &store, Hooks hooks)
    : m_store(store)
    , m_hooks(std::move(hooks))
{
}

QStringList ConfigModule::commands()
{
    // Has to stay in step with `dispatch`, which compares against the same names.
    return {QStringLiteral("get"),      QStringLiteral("save"),           QStringLiteral("set"),
            QStringLiteral("areas"),    QStringLiteral("update_area"),    QStringLiteral("contexts"),
            QStringLiteral("delegates"), QStringLiteral("profiles"),      QStringLiteral("switch_profile"),
            QStringLiteral("workspaces"), QStringLiteral("set_active_workspaces"), QStringLiteral("reminder_lists")};
}

// Judges by name and action only, without running anything. Unknown commands count as changes, and
// so do unknown actions of the record commands, even though `dispatch` or the handler later
// refuses them. "contexts" with "add" gives true, with "list" false.
bool ConfigModule::changes(const QString &cmd, const QJsonObject &params)
{
    if (cmd == u"get" || cmd == u"workspaces")
        return false;
    // The record commands read when no action, "list" or "get" is asked.
    static const QStringList recordCommands{QStringLiteral("areas"), QStringLiteral("contexts"),
                                            QStringLiteral("delegates"), QStringLiteral("profiles"),
                                            QStringLiteral("reminder_lists")};
    if (!recordCommands.contains(cmd))
        return true;
    // An action that isn't a string reads as empty here and so counts as a read.
    const QString action = params.value(QStringLiteral("action")).toString();
    return !(action.isEmpty() || action == u"list" || action == u"get");
}

QJsonObject ConfigModule::handle(const QString &cmd, const QJsonObject &params)
{
    try {
        // Comes before the command so that it works on the refreshed configuration, and inside the
        // try so that an exception here also becomes a failure answer.
        m_store.refreshIfChanged();
        const QJsonValue data = dispatch(cmd, ConfigParams(params));
        return {{QStringLiteral("success"), true}, {QStringLiteral("data"), data}, {QStringLiteral("error"), QJsonValue::Null}};
    } catch (const ConfigError &error) {
        // Must stand before the std::exception handler: ConfigError derives from it, and its
        // `what()` says only "config error", so the code and message would be lost there.
        return failure(error);
    } catch (const std::exception &error) {
        // Other standard exceptions carry no protocol code, so they are reported as "io_error"
        // with their own text.
        return failure(ConfigError::io(QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(error.what()))));
    }
}

QJsonValue ConfigModule::dispatch(const QString &cmd, const ConfigParams &params)
{
    if (cmd == u"get")
        return get(params);
    if (cmd == u"save")
        return save();
    if (cmd == u"set")
        return set(params);
    // The one command that is given the rename hook.
    if (cmd == u"areas")
        return ConfigAreaCommands::areas(m_store, params, m_hooks.areaRenamed);
    if (cmd == u"update_area")
        return ConfigAreaCommands::updateArea(m_store, params);
    if (cmd == u"contexts")
        return contexts(params);
    if (cmd == u"reminder_lists")
        return reminderLists(params);
    if (cmd == u"delegates")
        return ConfigDelegateCommands::delegates(m_store, params);
    if (cmd == u"profiles")
        return ConfigProfileCommands::profiles(m_store, params);
    if (cmd == u"switch_profile")
        return ConfigProfileCommands::switchProfile(m_store, params);
    if (cmd == u"workspaces")
        return ConfigProfileCommands::workspaces(m_store, params);
    if (cmd == u"set_active_workspaces")
        return ConfigProfileCommands::setActiveWorkspaces(m_store, params);
    throw ConfigError(QStringLiteral("unknown_command"), QStringLiteral("Unknown command: config/%1").arg(cmd));
}

QJsonValue ConfigModule::get(const ConfigParams &params)
{
    // Answers from the view, which also takes the root override into account, not from the raw
    // configuration.
    const QJsonObject all = ConfigViews::all(m_store.config(), m_store.rootOverride());
    const std::optional<QString> section = params.optionalText(QStringLiteral("section"));
    // A section sent as null is treated like an absent one and returns everything. An empty text
    // that isn't null goes on to the check below.
    if (!section || (section->isEmpty() && params.object().value(QStringLiteral("section")).isNull()))
        return all;
    if (!all.contains(*section))
        throw ConfigError::invalid(QStringLiteral("Unknown section: %1").arg(*section));
    return all.value(*section);
}

QJsonValue ConfigModule::save()
{
    if (auto error = m_store.save())
        throw *error;
    return QJsonObject{{QStringLiteral("saved"), true}, {QStringLiteral("path"), m_store.path()}};
}

// Handles three shapes of value in turn: texts for identity and paths, flags for the integration
// switches, and lists of texts for the enabled calendars and reminder lists. The key picks the
// shape, so the value is read only once its type is known.
QJsonValue ConfigModule::set(const ConfigParams &params)
{
    const QString section = params.requiredText(QStringLiteral("section"));
    const QString key = params.requiredText(QStringLiteral("key"));
    if (section == u"identity" || section == u"paths")
        return setText(section, key, params);
    // "calendar.enabled" splits into "calendar", the group inside the section, and "enabled", the
    // key inside that group.
    const QStringList parts = key.split(u'.');
    // The Integrations switches: calendar.enabled, reminders.enabled, mail.enabled.
    if (section == u"integrations" && parts.size() == 2 && parts[1] == u"enabled"
        && (parts[0] == u"calendar" || parts[0] == u"reminders" || parts[0] == u"mail")) {
        const bool on = params.requiredFlag(QStringLiteral("value"));
        if (auto error = m_store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
                // The nested objects are copies, so they go back from the inside out: group into
                // section, section into configuration. A missing section or group starts as an
                // empty object and is created by the inserts, while other keys in both are kept.
                QJsonObject integrations = config.value(section).toObject();
                QJsonObject group = integrations.value(parts[0]).toObject();
                group.insert(parts[1], on);
                integrations.insert(parts[0], group);
                config.insert(section, integrations);
                return std::nullopt;
            }))
            throw *error;
        return QJsonObject{{QStringLiteral("section"), section}, {QStringLiteral("key"), key}, {QStringLiteral("value"), on}};
    }
    const QStringList value = params.requiredTextList(QStringLiteral("value"));
    // Exactly two keys pass, both with one dot, so `parts[0]` and `parts[1]` exist in the change
    // below.
    if (section != u"integrations" || parts.size() != 2
        || !(key == u"calendar.enabled_calendars" || key == u"reminders.enabled_lists"))
        throw ConfigError::invalid(QStringLiteral("Unknown setting: %1.%2").arg(section, key));
    if (auto error = m_store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonObject integrations = config.value(section).toObject();
            QJsonObject group = integrations.value(parts[0]).toObject();
            // Replaces the whole list with the one sent; nothing is merged with what was stored.
            group.insert(parts[1], QJsonArray::fromStringList(value));
            integrations.insert(parts[0], group);
            config.insert(section, integrations);
            return std::nullopt;
        }))
        throw *error;
    return QJsonObject{{QStringLiteral("section"), section},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("value"), QJsonArray::fromStringList(value)}};
}

// The General settings' texts: the four identity fields and the two roots.
// A root is absolute or starts with "~/"; the GTD root set here is the one
// config/get reports, the active profile's when one is active, so the daemon
// rescans (creating a missing folder) when it changes. A GTD root that cannot
// be a folder is refused with the reason.
QJsonValue ConfigModule::setText(const QString &section, const QString &key, const ConfigParams &params)
{
    static const QStringList identityKeys{QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("timezone"),
                                          QStringLiteral("language")};
    static const QStringList pathKeys{QStringLiteral("gtd_root"), QStringLiteral("notes_root")};
    // `set` calls this for two sections only, so whatever isn't "identity" is "paths".
    if (!(section == u"identity" ? identityKeys : pathKeys).contains(key))
        throw ConfigError::invalid(QStringLiteral("Unknown setting: %1.%2").arg(section, key));
    const QString value = params.requiredText(QStringLiteral("value"));
    // Checked before trimming, so a path with a trailing line break is refused, not quietly
    // shortened.
    if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(0)))
        throw ConfigError::invalid(QStringLiteral("%1.%2 must be one line").arg(section, key));
    if (section == u"paths") {
        const QString root = value.trimmed();
        // Accepts "/data/gtd", "~" and "~/gtd"; refuses "gtd" and "~other/gtd".
        if (!(root.startsWith(u'/') || root == u"~" || root.startsWith(QStringLiteral("~/"))))
            throw ConfigError::invalid(QStringLiteral("%1 must be an absolute path or start with ~/").arg(key));
        // Only the GTD root has its place on disk checked; for notes_root the form is enough. The
        // check runs before `modify`, so a refused root leaves the configuration unchanged.
        if (key == u"gtd_root") {
            if (const QString reason = unusableRootReason(root); !reason.isEmpty())
                throw ConfigError::invalid(reason);
        }
    }
    // Paths lose surrounding blanks, while identity texts are stored exactly as sent.
    const QString text = section == u"paths" ? value.trimmed() : value;
    if (auto error = m_store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            if (section == u"paths" && key == u"gtd_root") {
                const QString active = config.value(QStringLiteral("active_profile")).toString();
                QJsonArray profiles = config.value(QStringLiteral("profiles")).toArray();
                // With no active profile the loop doesn't run. Otherwise the root goes into the
                // active profile if that has a non-empty root of its own, and the early return
                // leaves "paths" as it was. An active profile without its own root is skipped, so
                // the value lands in "paths" below.
                for (qsizetype i = 0; !active.isEmpty() && i < profiles.size(); ++i) {
                    QJsonObject profile = profiles.at(i).toObject();
                    if (profile.value(QStringLiteral("id")).toString() != active
                        || profile.value(QStringLiteral("gtd_root")).toString().isEmpty())
                        continue;
                    profile.insert(QStringLiteral("gtd_root"), text);
                    profiles.replace(i, profile);
                    config.insert(QStringLiteral("profiles"), profiles);
                    return std::nullopt;
                }
            }
            QJsonObject group = config.value(section).toObject();
            group.insert(key, text);
            config.insert(section, group);
            return std::nullopt;
        }))
        throw *error;
    // Returns the text as stored, so a sender of " ~/gtd " sees "~/gtd".
    return QJsonObject{{QStringLiteral("section"), section},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("value"), text}};
}

QJsonValue ConfigModule::contexts(const ConfigParams &params)
{
    const QString action = params.optionalText(QStringLiteral("action")).value_or(QString());
    if (action.isEmpty() || action == u"list")
        return ConfigRecords::list(m_store.config(), Contexts);
    // Checked before the tag is read, so an unknown action is reported as such even when the tag
    // is missing too.
    if (action != u"add" && action != u"remove")
        throw ConfigError(QStringLiteral("unknown_command"),
                          QStringLiteral("Unknown command: config/contexts %1").arg(action));

    // Cleaned for both actions, so removing "@home office" finds the stored "@home_office". It
    // also means that adding both spellings ends in a conflict.
    const QString tag = sanitisedTag(params.requiredText(QStringLiteral("tag")));
    if (tag.isEmpty())
        throw ConfigError::invalid(QStringLiteral("Invalid parameter tag: empty"));
    // Name and icon are used only by "add"; "remove" goes by the tag alone.
    const QString name = params.optionalText(QStringLiteral("name")).value_or(QString());
    const QString icon = params.optionalText(QStringLiteral("icon")).value_or(QString());
    const QString Tag = QStringLiteral("tag");
    if (auto error = m_store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonArray list = ConfigRecords::list(config, Contexts);
            const qsizetype at = ConfigRecords::indexOf(list, Tag, tag);
            if (action == u"add") {
                if (at >= 0)
                    return ConfigError::conflict(QStringLiteral("Context already exists: %1").arg(tag));
                list.append(ConfigRecords::newRecord(
                    Contexts, {{Tag, tag}, {QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}}));
            } else {
                if (at < 0)
                    return ConfigError::notFound(QStringLiteral("Context not found: %1").arg(tag));
                list.removeAt(at);
            }
            ConfigRecords::setList(config, Contexts, list);
            return std::nullopt;
        }))
        throw *error;
    // Gives back the cleaned tag, which may differ from the one sent.
    return QJsonObject{{Tag, tag}};
}

// One Reminders list turned on or off. The list is added to or taken out of
// enabled_lists inside the store's write, on what the file holds at that
// moment, so lists changed by other writers in between stay as they are
// (config/set replaces the whole list with what its sender read earlier).
QJsonValue ConfigModule::reminderLists(const ConfigParams &params)
{
    const QString action = params.optionalText(QStringLiteral("action")).value_or(QString());
    if (action.isEmpty() || action == u"list")
        return QJsonObject{{QStringLiteral("enabled_lists"), QJsonArray::fromStringList(m_store.enabledReminderLists())}};
    if (action != u"add" && action != u"remove")
        throw ConfigError(QStringLiteral("unknown_command"),
                          QStringLiteral("Unknown command: config/reminder_lists %1").arg(action));
    const QString name = params.requiredText(QStringLiteral("name"));
    // Trimming only serves the test for blank names; the name is stored and compared with its
    // blanks as sent.
    if (name.trimmed().isEmpty())
        throw ConfigError::invalid(QStringLiteral("Invalid parameter name: empty"));
    if (name.contains(u'\n') || name.contains(u'\r') || name.contains(QChar(0)))
        throw ConfigError::invalid(QStringLiteral("Invalid parameter name: must be one line"));
    const bool add = action == u"add";
    // Declared outside the change so that the answer can report the list as it was written.
    QStringList lists;
    if (auto error = m_store.modify([&](QJsonObject &config) -> std::optional<ConfigError> {
            QJsonObject integrations = config.value(QStringLiteral("integrations")).toObject();
            QJsonObject reminders = integrations.value(QStringLiteral("reminders")).toObject();
            // Emptied before filling, so the list is built from the configuration handed to this
            // run and nothing else.
            lists.clear();
            for (const QJsonValue &value : reminders.value(QStringLiteral("enabled_lists")).toArray())
                lists.append(value.toString());
            // Adding a list that is already on, or removing one that is off, succeeds without
            // altering the list, unlike contexts, where both are errors. From [A, B], adding A
            // gives [A, B] and removing A gives [B].
            if (add && !lists.contains(name))
                lists.append(name);
            if (!add)
                lists.removeAll(name);
            // Put back from the inside out, so the other reminder settings and integrations are
            // kept.
            reminders.insert(QStringLiteral("enabled_lists"), QJsonArray::fromStringList(lists));
            integrations.insert(QStringLiteral("reminders"), reminders);
            config.insert(QStringLiteral("integrations"), integrations);
            return std::nullopt;
        }))
        throw *error;
    // "enabled" states what was asked for, true for add and false for remove, and matches the list
    // beside it.
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("enabled"), add},
                       {QStringLiteral("enabled_lists"), QJsonArray::fromStringList(lists)}};
}
