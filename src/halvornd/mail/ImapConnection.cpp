/*
 * Forwards each call to the transport obtained from the mail library, and answers with failure
 * values itself when the constructor got none.
 */
#include "halvornd/mail/ImapConnection.h"

#include "halvornd/mail/ImapTransport.h"
#include "halvornd/mail/MailLibrary.h"

ImapConnection::ImapConnection()
    : m_transport(MailLibrary::newImapTransport(&m_loadError))
{
}

ImapConnection::~ImapConnection() = default;

bool ImapConnection::open(const Settings &settings)
{
    return m_transport && m_transport->open(settings);
}

ImapConnection::Result ImapConnection::command(const QByteArray &command)
{
    return m_transport ? m_transport->command(command) : Result{};
}

QString ImapConnection::error() const
{
    return m_transport ? m_transport->error() : m_loadError;
}

const QByteArray &ImapConnection::lastServerLine() const
{
    // Static because a reference is returned, which has to outlive the call.
    static const QByteArray none;
    return m_transport ? m_transport->lastServerLine() : none;
}
