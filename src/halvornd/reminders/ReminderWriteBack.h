#pragma once

#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/server/BridgeLink.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// Sends a change of a mirrored reminder to its list through halvorn-bridge
// before halvornd writes it: completing (and cancelling) completes the
// reminder, deleting deletes it, a new title or deadline updates it. When
// the bridge cannot be reached or refuses, the change fails with
// `unavailable` and the file is left as it is. Entries outside a mirror file,
// and changes that touch nothing of the reminder, need no bridge.
class ReminderWriteBack
{
public:
    explicit ReminderWriteBack(BridgeLink link) : m_link(std::move(link)) {}

    // Called after the bridge took a change (the mirror refreshes then).
    std::function<void()> onWrittenBack;

    void operator()(const EntryWriter::Target &target, const GtdChanges::MirroredChange &change) const;

    // The reminder behind an entry: its :REMINDER_ID: when the entry lies in
    // a mirror file under Reminders/.
    static std::optional<QString> reminderIdOf(const EntryWriter::Target &target);

private:
    void send(const QString &cmd, const QJsonObject &params) const;

    BridgeLink m_link;
};
