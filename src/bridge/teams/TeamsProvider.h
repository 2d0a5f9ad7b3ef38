#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/teams/TeamsAccount.h"
#include "bridge/teams/TeamsGraph.h"
#include "bridge/teams/TeamsHttp.h"
#include "bridge/teams/TeamsIdentityClient.h"
#include "bridge/teams/TeamsOptions.h"
#include "bridge/teams/TeamsSignIn.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// Module "teams": the user's Microsoft Teams sign-in (device code) and reads
// of their chats and messages through Microsoft Graph. teams.json is read
// once, at construction. Safe to call from many connection threads at once.
class TeamsProvider
{
public:
    TeamsProvider();
    explicit TeamsProvider(const TeamsOptions &options);
    TeamsProvider(const TeamsProvider &) = delete;
    TeamsProvider &operator=(const TeamsProvider &) = delete;

    BridgeResponse handle(const QString &cmd, const std::optional<QJsonObject> &params) const;

private:
    BridgeResponse getStatus() const;
    BridgeResponse logout() const;

    TeamsOptions m_options;
    TeamsHttp m_http;
    TeamsIdentityClient m_identity;
    mutable TeamsAccount m_account;
    TeamsSignIn m_signIn;
    TeamsGraph m_graph;
};
