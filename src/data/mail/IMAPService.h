#pragma once

#include "data/mail/IMAPAccount.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "data/mail/IMAPMailbox.h"
#include "data/mail/IMAPMessage.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The requests of halvornd's mail module: the IMAP accounts, the mailboxes
// of an account with their counts, and the unread messages of a mailbox.
// Stateless; every call blocks for its socket exchanges and any thread may
// make it. A failure gives an empty list or 0 and one console line.
class IMAPService
{
public:
    static QList<IMAPAccount> getAccounts();
    static QList<IMAPMailbox> getMailboxes(const IMAPAccount &account);
    static QList<IMAPMessage> getUnread(const IMAPAccount &account, const QString &mailbox, qint64 limit);

    // One folder per mailbox of every account, in reply order; an account
    // whose mailboxes cannot be read adds nothing.
    static QList<IMAPLinkedFolder> getAllLinkedFolders();
    // The unread count of a folder id; 0 when the id does not parse or no
    // account or mailbox matches it exactly.
    static qint64 getUnreadCount(const QString &folderId);
    // The folder of an id with its current counts, found the same way.
    static std::optional<IMAPLinkedFolder> getLinkedFolder(const QString &folderId);
    // Every account with the sum of the unread counts of its mailboxes.
    static QList<QPair<IMAPAccount, qint64>> getAccountsWithUnread();

    // As getAccounts and getMailboxes, but nothing when the request failed
    // or the reply had the wrong shape, so a caller can tell a failure from
    // an empty list.
    static std::optional<QList<IMAPAccount>> fetchAccounts();
    static std::optional<QList<IMAPMailbox>> fetchMailboxes(const IMAPAccount &account);

private:
    static QJsonObject accountParams(const IMAPAccount &account);
};
