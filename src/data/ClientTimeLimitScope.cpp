/*
 * Notes one client's limit on construction, sends changes to that client alone and writes the
 * noted limit back on destruction.
 */
#include "data/ClientTimeLimitScope.h"

#include "data/BridgeClient.h"
#include "data/HalvornClient.h"

ClientTimeLimitScope::ClientTimeLimitScope(Client client)
    : m_client(client)
    , m_before(client == Client::Halvorn ? HalvornClient::timeout() : BridgeClient::timeout())
{
}

// Delegates first, so that m_before holds the old limit before set() replaces it.
ClientTimeLimitScope::ClientTimeLimitScope(Client client, std::chrono::milliseconds limit)
    : ClientTimeLimitScope(client)
{
    set(limit);
}

ClientTimeLimitScope::~ClientTimeLimitScope()
{
    restore();
}

void ClientTimeLimitScope::set(std::chrono::milliseconds limit) const
{
    if (m_client == Client::Halvorn)
        HalvornClient::setTimeout(limit);
    else
        BridgeClient::setTimeout(limit);
}
