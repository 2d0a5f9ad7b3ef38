#pragma once

#include <QString>

// The account id and the mailbox name that Mail's index encodes in a
// mailbox url: imap://ACCOUNT/.../NAME gives ACCOUNT and the percent-decoded
// NAME; any other url gives an empty account id and the whole url as name.
struct MailboxUrl
{
    QString account;
    QString name;

    static MailboxUrl parse(const QString &url);
};
