#pragma once

#include "halvornd/mail/ImapConnection.h"
#include "halvornd/mail/MailAccountSource.h"
#include "halvornd/mail/MailCache.h"
#include "halvornd/mail/MailPool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

class ConfigStore;
class Dispatcher;

// Module "mail": the IMAP accounts, their mailboxes with counts, the unread
// messages of a mailbox and per-account unread totals. Registered as reads:
// mail work never takes the writer lock, and the IMAP sessions run on the
// mail pool. Successful replies are cached for 60 s.
class MailModule
{
public:
    MailModule(const ConfigStore &config, MailAccountSource source);

    void registerIn(Dispatcher &dispatcher);

    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds commandTimeout{30000};

private:
    bool enabled() const;
    QJsonValue accounts() const;
    QJsonValue mailboxes(const QJsonObject &params);
    QJsonValue unread(const QJsonObject &params);
    QJsonValue stats();

    MailAccount accountFor(const QJsonObject &params) const;
    QJsonArray mailboxesOf(const MailAccount &account);
    // Logs in to the account's server on the calling thread.
    ImapConnection::Settings settingsFor(const MailAccount &account) const;
    void openSession(ImapConnection &connection, const MailAccount &account) const;

    const ConfigStore &m_config;
    MailAccountSource m_source;
    MailCache m_cache;
    MailPool m_pool;
};
