#pragma once

#include <QString>
#include <QStringList>

// halvornd's integrations.reminders.enabled_lists, changed one list at a time
// by every screen and store that turns a Reminders list on or off.
class ReminderListSetting
{
public:
    struct Change {
        bool ok = false;
        QStringList lists;   // halvornd's enabled lists after the change
    };

    // Turns `list` on or off: reads halvornd's lists right before the change
    // and sends them with only this list added or taken out, so a list turned
    // on or off elsewhere in between stays as it is. Changes asked for in this
    // process run one at a time, so two switches never send lists built from
    // the same read. Blocks.
    static Change setEnabled(const QString &list, bool enabled);
};
