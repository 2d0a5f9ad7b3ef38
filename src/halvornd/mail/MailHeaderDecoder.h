#pragma once

#include <QByteArray>
#include <QString>

// The fields of a message's header block that the unread list shows,
// decoded: MIME encoded-words in the subject and the sender's name turned
// into text, the date into seconds since 1970. GMime does the work, in the
// mail library (MailLibrary); empty fields when that cannot be loaded.
class MailHeaderDecoder
{
public:
    struct Fields
    {
        QString subject;
        QString fromName;
        QString fromEmail;
        qint64 date = 0;     // 0 when missing or unreadable
        QString messageId;   // without angle brackets; empty when none
    };

    static Fields decode(const QByteArray &headerBlock);
};
