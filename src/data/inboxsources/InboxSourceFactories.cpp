/*
 * Builds InboxSource values with their ids, texts and starting flags from list titles, accounts
 * and mailboxes. The ids are derived from those inputs alone, so a later discovery gives the same
 * id and can be matched with the stored source; changing how they are formed would make known
 * sources look new. The sort order is left at 0 for the caller to set. Subtitles pass through one
 * shared localizer guarded by a mutex, as discovery runs off the main thread.
 */
#include "data/inboxsources/InboxSourceFactories.h"

#include <QStringList>

#include <mutex>

namespace {

std::mutex g_localizerLock;
InboxSourceFactories::Localizer g_localizer;

QString localized(const char *key, const char *english)
{
    InboxSourceFactories::Localizer localizer;
    {
        // The lock covers only the copy. The localizer is called after it is released, so a slow
        // one holds up nobody and one that calls setLocalizer does not deadlock.
        std::lock_guard guard(g_localizerLock);
        localizer = g_localizer;
    }
    const QString fallback = QString::fromUtf8(english);
    return localizer ? localizer(QString::fromLatin1(key), fallback) : fallback;
}

} // namespace

void InboxSourceFactories::setLocalizer(Localizer localizer)
{
    std::lock_guard guard(g_localizerLock);
    g_localizer = std::move(localizer);
}

InboxSource InboxSourceFactories::gtdInbox()
{
    InboxSource s;
    s.id = QStringLiteral("gtd-inbox");
    s.type = InboxSource::SourceType::gtdInbox;
    s.name = QStringLiteral("Inbox");
    s.subtitle = localized("inboxSources.inboxOrg", "Inbox.org");
    s.enabled = true;
    s.icon = QStringLiteral("tray.fill");
    s.colorHex = QStringLiteral("#e0af68");
    return s;
}

QString InboxSourceFactories::remindersId(const QString &listTitle)
{
    return QStringLiteral("reminders-") + listTitle.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

InboxSource InboxSourceFactories::reminders(const QString &listTitle)
{
    InboxSource s;
    s.id = remindersId(listTitle);
    s.type = InboxSource::SourceType::reminders;
    s.name = listTitle;
    s.subtitle = localized("inboxSources.reminders", "Reminders");
    // Matches the title in any letter case, such as "Inbox". This is only the starting flag; a
    // discovery merge replaces it when halvornd has named its lists.
    s.enabled = listTitle.toUpper() == QLatin1String("INBOX");
    s.icon = QStringLiteral("bell.fill");
    s.colorHex = QStringLiteral("#ff9e64");
    s.listName = listTitle;
    return s;
}

QString InboxSourceFactories::serverShortName(const QString &server)
{
    // At most one prefix is removed, and the match is case-sensitive: "imap.mail.host" gives
    // "mail.host".
    for (const char *prefix : {"imap-mail.", "mail.", "imap.", "smtp."}) {
        if (server.startsWith(QLatin1String(prefix)))
            return server.mid(qsizetype(qstrlen(prefix)));
    }
    return server;
}

QString InboxSourceFactories::shortAccountName(const QString &username, const QString &server)
{
    if (username.contains(QLatin1Char('@'))) {
        // Empty pieces are skipped, so "ann@" gives "ann" and "@" alone gives an empty string.
        const QStringList pieces = username.split(QLatin1Char('@'), Qt::SkipEmptyParts);
        return pieces.isEmpty() ? QString() : pieces.last();
    }
    return serverShortName(server);
}

InboxSource InboxSourceFactories::imap(const IMAPAccount &account, const IMAPMailbox &mailbox)
{
    const bool isInbox = mailbox.name.toUpper() == QLatin1String("INBOX");
    InboxSource s;
    QString id = QStringLiteral("imap-") + account.server + QLatin1Char('-') + account.username + QLatin1Char('-')
                 + mailbox.name;
    // The replacement runs over the whole id, mailbox name included: server "host", user "ann@org"
    // and mailbox "INBOX" give "imap-host-ann_org-INBOX".
    s.id = id.replace(QLatin1Char('@'), QLatin1Char('_'));
    s.type = InboxSource::SourceType::email;
    // A mailbox called INBOX says nothing about whose it is, so it takes the account's short name;
    // other mailboxes keep their own.
    s.name = isInbox ? shortAccountName(account.username, account.server) : mailbox.name;
    s.subtitle = account.displayName();
    s.enabled = isInbox;
    s.icon = QStringLiteral("envelope.fill");
    s.colorHex = QStringLiteral("#7aa2f7");
    s.accountName = account.displayName();
    s.imapServer = account.server;
    s.imapPort = account.port;
    s.imapUsername = account.username;
    s.imapMailbox = mailbox.name;
    s.imapUseSSL = account.useSSL;
    s.imapKeychainServer = account.keychainServer;
    return s;
}
