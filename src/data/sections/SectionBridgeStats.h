#pragma once

#include "data/sections/MailAccount.h"
#include "data/sections/ReminderStats.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// Reads the mail and reminder counts of the sections panel from
// halvorn-bridge's replies to mail/accounts and reminders/list.
class SectionBridgeStats
{
public:
    // The accounts to show; nothing when the reply is not a successful one
    // with a list of accounts. Accounts without a display name (an empty
    // name, or the account's UUID standing in for one) are left out.
    static std::optional<QList<MailAccount>> mailAccounts(const QJsonObject &reply);

    // The open reminders (all counted, the first ten kept); nothing when the
    // reply is not a successful one with a list of reminders. Reads the keys
    // halvorn-bridge writes: "is_completed" and the ISO 8601 "due_date".
    static std::optional<ReminderStats> reminders(const QJsonObject &reply);

    struct Fetched
    {
        // Nothing where halvorn-bridge gave no usable answer.
        std::optional<QList<MailAccount>> accounts;
        std::optional<ReminderStats> reminders;
    };
    // Asks halvorn-bridge for mail/accounts and reminders/list; blocks, so
    // it runs off the main thread.
    static Fetched fetch();
};
