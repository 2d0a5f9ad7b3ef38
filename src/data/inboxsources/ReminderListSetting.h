#pragma once

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Posted on the main thread after halvornd took a change of its enabled
// Reminders lists, with the lists as they are now under "lists": the screens
// and the inbox sources that show the one setting follow it.
inline const QString reminderListsDidChange = QStringLiteral("reminderListsDidChange");

// halvornd's integrations.reminders.enabled_lists, changed one list at a time
// by every screen and store that turns a Reminders list on or off.
class ReminderListSetting
{
public:
    struct Change {
        bool ok = false;
        QStringList lists;   // halvornd's enabled lists after the change
    };

    // Turns `list` on or off with halvornd's config/reminder_lists: halvornd
    // adds or removes that one list under its own configuration lock, so a
    // list turned on or off by any other writer (another screen, another
    // program) at the same time stays as it is. Blocks; posts
    // reminderListsDidChange when halvornd took the change.
    static Change setEnabled(const QString &list, bool enabled);

    // The enabled lists of a config/get reply's data; nothing when any level
    // of integrations.reminders.enabled_lists has another shape.
    static std::optional<QSet<QString>> enabledListsOf(const QJsonValue &config);
    // halvornd's enabled lists as config/get gives them now; nothing when it
    // did not answer so. Blocks.
    static std::optional<QSet<QString>> enabledLists();
};
