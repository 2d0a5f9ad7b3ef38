/*
 * Reads a configuration reply into a record that starts out with the defaults of its member
 * initialisers. Each group is fetched as a JSON object first, then its members are read one by
 * one. Nothing here fails: unusable parts are passed over and the rest is still read.
 */
#include "settings/ConfigData.h"

#include "settings/ConfigJson.h"

ConfigData ConfigData::fromJson(const QJsonObject &data)
{
    using namespace ConfigJson;
    ConfigData config;

    const QJsonObject identity = section(data, QStringLiteral("identity"));
    // Passing the member itself as fallback keeps its default in one place, the header. An empty
    // text is still a text and replaces the default.
    config.name = text(identity, QStringLiteral("name"), config.name);
    config.email = text(identity, QStringLiteral("email"), config.email);
    config.timezone = text(identity, QStringLiteral("timezone"), config.timezone);
    config.language = text(identity, QStringLiteral("language"), config.language);

    const QJsonObject paths = section(data, QStringLiteral("paths"));
    config.gtdRoot = text(paths, QStringLiteral("gtd_root"), config.gtdRoot);
    config.notesRoot = text(paths, QStringLiteral("notes_root"), config.notesRoot);

    const QJsonObject integrations = section(data, QStringLiteral("integrations"));
    // A missing group comes back as an empty object, so nested lookups need no checks: without
    // "integrations", calendarEnabled stays true.
    const QJsonObject calendar = section(integrations, QStringLiteral("calendar"));
    config.calendarEnabled = flag(calendar, QStringLiteral("enabled"), config.calendarEnabled);
    config.enabledCalendars = textListOrEmpty(calendar, QStringLiteral("enabled_calendars"));
    const QJsonObject reminders = section(integrations, QStringLiteral("reminders"));
    config.remindersEnabled = flag(reminders, QStringLiteral("enabled"), config.remindersEnabled);
    config.enabledReminderLists = textListOrEmpty(reminders, QStringLiteral("enabled_lists"));
    const QJsonObject mail = section(integrations, QStringLiteral("mail"));
    config.mailEnabled = flag(mail, QStringLiteral("enabled"), config.mailEnabled);

    // One entry that is not an object makes objectList return nullopt, and then no context is
    // taken over, not even the valid ones.
    if (const auto contexts = objectList(data, QStringLiteral("contexts")))
        for (const QJsonObject &entry : *contexts)
            config.contexts.append(ContextItem::fromJson(entry));
    // The delegates of the settings window come from "people".
    if (const auto people = objectList(data, QStringLiteral("people")))
        for (const QJsonObject &entry : *people)
            config.delegates.append(DelegateItem::fromJson(entry));

    const QJsonObject editor = section(data, QStringLiteral("editor"));
    config.editorTerminal = text(editor, QStringLiteral("terminal"), config.editorTerminal);
    config.editorCommand = text(editor, QStringLiteral("command"), config.editorCommand);
    config.editorWindowTitle = text(editor, QStringLiteral("window_title"), config.editorWindowTitle);
    return config;
}
