#pragma once

#include "halvornd/mail/ImapConnection.h"

#include <QByteArray>
#include <QString>

// What ImapConnection asks of the IMAP session the mail library makes
// (MailLibrary): connect and log in, then one command at a time.
class ImapTransport
{
public:
    virtual ~ImapTransport() = default;
    virtual bool open(const ImapConnection::Settings &settings) = 0;
    virtual ImapConnection::Result command(const QByteArray &command) = 0;
    virtual QString error() const = 0;
    virtual const QByteArray &lastServerLine() const = 0;
};
