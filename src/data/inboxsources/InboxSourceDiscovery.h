#pragma once

#include "data/inboxsources/InboxSource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Posted after one of halvornd's integrations was switched on or off: what
// the system offers may have changed, so the inbox sources discover again.
inline const QString integrationsDidChange = QStringLiteral("integrationsDidChange");

// What the system offers as inbox sources: the GTD inbox, the Reminders lists
// of halvorn-bridge and the mailboxes of halvornd's IMAP accounts. Each part
// records whether it could be asked, so that a daemon that is down never
// makes the user's sources of that kind disappear.
class InboxSourceDiscovery
{
public:
    struct Result
    {
        QList<InboxSource> sources;     // discovery order
        bool remindersAnswered = false; // halvorn-bridge listed the Reminders lists
        bool accountsAnswered = false;  // halvornd listed the IMAP accounts
        // "server:username" of accounts whose mailboxes could not be read.
        QSet<QString> accountsFailed;
        // The Reminders lists halvornd mirrors, when it answered: the
        // Reminders sources' flags follow them.
        std::optional<QStringList> enabledLists;
        // Whether halvornd's Mail integration is on, when it answered. While
        // it is off the accounts are not asked for, and the e-mail sources
        // are kept as they are (hidden, see InboxSourcesStore).
        std::optional<bool> mailEnabled;

        bool mailOff() const { return mailEnabled == false; }
        bool complete() const
        {
            return remindersAnswered && (accountsAnswered || mailOff()) && accountsFailed.isEmpty();
        }
    };

    // Blocks for one request to halvorn-bridge, one to halvornd and one per
    // account; call it off the main thread.
    static Result discover();

    // The new list from a discovery and the current one: every source found
    // keeps the enabled flag and sort order it has now, in its current place;
    // new sources follow in discovery order, with their own flag and sort
    // orders after the highest in use; a Reminders source is enabled exactly
    // when halvornd mirrors its list (when halvornd answered). Sources of a
    // part that could not be asked are kept as they are; sources no longer
    // found are dropped.
    static QList<InboxSource> merge(const QList<InboxSource> &current, const Result &found);
};
