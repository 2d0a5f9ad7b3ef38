#pragma once

#include "data/inboxsources/InboxSource.h"
#include "data/mail/IMAPAccount.h"
#include "data/mail/IMAPMailbox.h"

#include <QString>

#include <functional>

// The sources discovery creates: the GTD inbox, one per Reminders list and
// one per IMAP mailbox, each with its id, texts, icon, colour and whether it
// starts enabled.
class InboxSourceFactories
{
public:
    static InboxSource gtdInbox();
    static InboxSource reminders(const QString &listTitle);
    static InboxSource imap(const IMAPAccount &account, const IMAPMailbox &mailbox);

    // "reminders-" and the title in lower case with spaces turned into "-".
    static QString remindersId(const QString &listTitle);
    // The account part of an address ("ann@example.com" gives "example.com"),
    // else the server without a leading "imap-mail.", "mail.", "imap." or
    // "smtp."; empty when an address has nothing after its at signs.
    static QString shortAccountName(const QString &username, const QString &server);
    static QString serverShortName(const QString &server);

    // Looks up the subtitle texts ("inboxSources.inboxOrg",
    // "inboxSources.reminders") in the interface's language; the data layer
    // has no string table of its own, so the application installs this.
    // Without it the English texts are used.
    using Localizer = std::function<QString(const QString &key, const QString &english)>;
    static void setLocalizer(Localizer localizer);
};
