#pragma once

#include "halvornd/mail/ImapConnection.h"

#include <QJsonArray>
#include <QString>

// The mail module's reads over one logged-in IMAP session. Read-only by
// construction: mailboxes are opened with EXAMINE and headers fetched with
// BODY.PEEK, so no flag changes. Failures throw RequestError.
class MailboxReader
{
public:
    explicit MailboxReader(ImapConnection &connection);

    // Every selectable mailbox with its counts, in the server's order:
    // [{"name", "unread_count", "total_count"}].
    QJsonArray mailboxes();

    // The newest `limit` unread messages of `mailbox`, newest first.
    QJsonArray unread(const QString &mailbox, int limit, const QString &account);

    // A mailbox name as an IMAP quoted string (modified UTF-7 inside).
    static QByteArray quoted(const QString &mailbox);

private:
    [[noreturn]] void fail(const ImapConnection::Result &result, const QString &what) const;

    ImapConnection &m_connection;
};
