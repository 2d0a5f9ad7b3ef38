#pragma once

#include "bridge/BridgeRequest.h"
#include "bridge/BridgeResponse.h"
#include "bridge/CalendarProvider.h"
#include "bridge/ContactsProvider.h"
#include "bridge/IMAPAccountsProvider.h"
#include "bridge/MailProvider.h"
#include "bridge/RemindersProvider.h"
#include "bridge/teams/TeamsProvider.h"
#include "platform/RequestLedger.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <semaphore>

// Turns one request text into one reply text: decodes the envelope, hands
// the request to the provider of its module, and answers module "bridge"
// itself. Called from many connection threads at once; the mail provider
// lets one request at a time use its database.
//
// A change (an event or reminder made, changed, completed or deleted) that
// comes with a "request_id" is made once for that id: the client that gave
// up waiting and sends it again gets the first success's reply.
class Router
{
public:
    Router();

    QByteArray handle(const QByteArray &json) const;
    BridgeResponse route(const BridgeRequest &request) const;

    // Teams requests wait on a remote service, some for minutes; at most
    // this many run at once, so they can never hold every worker of the
    // server and the local providers always find one free. Further Teams
    // requests are answered at once with a "busy" error.
    static constexpr int maxTeamsRequests = 4;

    // Whether the request changes a calendar or a reminder list.
    static bool isChange(const BridgeRequest &request);

private:
    // The module's answer; a refused parameter leaves it as a ParamReader::Refusal.
    BridgeResponse dispatch(const BridgeRequest &request) const;
    BridgeResponse handleBridge(const QString &cmd) const;
    BridgeResponse requestPermissions() const;

    RemindersProvider m_reminders;
    CalendarProvider m_calendar;
    ContactsProvider m_contacts;
    std::unique_ptr<MailProvider> m_mail;
    IMAPAccountsProvider m_imapAccounts;
    std::unique_ptr<TeamsProvider> m_teams;
    mutable std::counting_semaphore<maxTeamsRequests> m_teamsSlots{maxTeamsRequests};
    mutable RequestLedger m_ledger;
};
