/*
 * Stateless helpers that turn inbox sources into mail folders and prepare them for a list. The
 * picker runs build() once, then passes its folders through filtered() and grouped() on each
 * rebuild, and asks folderIcon() for a glyph per row.
 */
#include "kit/sections/IMAPFolderList.h"

#include <QMap>

IMAPFolderList::Built IMAPFolderList::build(const QList<InboxSource> &sources)
{
    Built built;
    for (const InboxSource &s : sources) {
        if (s.type != InboxSource::SourceType::email)
            continue;
        // Only presence is tested, so an empty string still passes; the dereferences below depend
        // on this check coming first.
        if (!s.imapServer || !s.imapUsername || !s.imapMailbox) {
            built.skipped << s.name;
            continue;
        }
        IMAPLinkedFolder folder;
        folder.account.server = *s.imapServer;
        folder.account.username = *s.imapUsername;
        folder.account.useSSL = s.imapUseSSL.value_or(true);
        // A missing port becomes 993 before the zero test, so only an explicit 0 can lead to 143:
        // TLS off with no port stays 993, TLS off with port 0 gives 143.
        qint64 port = s.imapPort.value_or(993);
        if (port == 0)
            port = folder.account.useSSL ? 993 : 143;
        folder.account.port = port;
        folder.account.name = s.accountName;
        folder.account.keychainServer = s.imapKeychainServer;
        folder.mailbox.name = *s.imapMailbox;
        built.folders << folder;
    }
    return built;
}

QList<IMAPLinkedFolder> IMAPFolderList::filtered(const QList<IMAPLinkedFolder> &folders, const QString &search)
{
    if (search.isEmpty())
        return folders;
    QList<IMAPLinkedFolder> result;
    for (const IMAPLinkedFolder &f : folders)
        if (f.mailbox.name.contains(search, Qt::CaseInsensitive)
            || f.account.displayName().contains(search, Qt::CaseInsensitive))
            result << f;
    return result;
}

QList<QPair<QString, QList<IMAPLinkedFolder>>> IMAPFolderList::grouped(const QList<IMAPLinkedFolder> &folders)
{
    QMap<QString, QList<IMAPLinkedFolder>> groups; // ordered by key, plain string order
    // Folders keep their input order inside a group, and accounts sharing a display name fall into
    // one group.
    for (const IMAPLinkedFolder &f : folders)
        groups[f.account.displayName()] << f;
    QList<QPair<QString, QList<IMAPLinkedFolder>>> result;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        result << qMakePair(it.key(), it.value());
    return result;
}

QString IMAPFolderList::folderIcon(const QString &mailboxName)
{
    const QString name = mailboxName.toLower();
    if (name == QLatin1String("inbox"))
        return QStringLiteral("tray.fill");
    // The first match wins, so the order matters: "Sent Archive" gets the paperplane, and
    // "INBOX/Drafts", not being exactly "inbox", gets "doc".
    const std::pair<const char *, const char *> rules[] = {
        {"sent", "paperplane"}, {"trash", "trash"},     {"deleted", "trash"}, {"junk", "xmark.bin"},
        {"spam", "xmark.bin"},  {"archive", "archivebox"}, {"draft", "doc"},
    };
    for (const auto &[part, symbol] : rules)
        if (name.contains(QLatin1String(part)))
            return QLatin1String(symbol);
    return QStringLiteral("folder");
}
