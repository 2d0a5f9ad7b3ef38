#pragma once

#include "data/inboxsources/InboxSource.h"
#include "data/mail/IMAPLinkedFolder.h"

#include <QList>
#include <QPair>
#include <QString>

// The folders the IMAP folder picker offers, built from the e-mail inbox
// sources alone (no mail server is asked), with the search filter, the
// grouping by account and the glyph of each mailbox.
class IMAPFolderList
{
public:
    struct Built
    {
        QList<IMAPLinkedFolder> folders;
        QStringList skipped; // names of e-mail sources without server, user or mailbox
    };
    // One folder per e-mail source that names a server, a user name and a
    // mailbox, in source order, with zero counts. Without a port 993; a port
    // of 0 becomes 993 with TLS and 143 without; TLS is on unless the source
    // says otherwise.
    static Built build(const QList<InboxSource> &sources);
    // The folders whose mailbox or account display name contains the text,
    // in any letter case; all of them for an empty text.
    static QList<IMAPLinkedFolder> filtered(const QList<IMAPLinkedFolder> &folders, const QString &search);
    // Grouped by account display name, groups in ascending order of the name.
    static QList<QPair<QString, QList<IMAPLinkedFolder>>> grouped(const QList<IMAPLinkedFolder> &folders);
    static QString folderIcon(const QString &mailboxName);
};
