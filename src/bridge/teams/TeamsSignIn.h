#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/teams/TeamsAccount.h"
#include "bridge/teams/TeamsDeviceCode.h"
#include "bridge/teams/TeamsIdentityClient.h"
#include "bridge/teams/TeamsOptions.h"

#include <QJsonObject>
#include <optional>

// The device-code sign-in of module "teams": "auth" hands the code to the
// client, which polls with "auth_poll"; "auth_complete" polls by itself
// until the user has signed in, declined, or the code expired.
class TeamsSignIn
{
public:
    TeamsSignIn(const TeamsOptions &options, const TeamsIdentityClient &identity, TeamsAccount &account);

    BridgeResponse startAuth() const;
    BridgeResponse pollAuth(const std::optional<QJsonObject> &params) const;
    BridgeResponse authComplete() const;

private:
    // Opens the sign-in page when it is an https address; true when handed
    // to the browser.
    bool openVerificationPage(const QString &address) const;
    // Asks the identity platform for a device code: the one request both
    // sign-in commands make. Nothing and the reply to give on failure.
    std::optional<TeamsDeviceCode> deviceCode(const TeamsConfig &config, bool withReason,
                                              BridgeResponse *failure) const;

    TeamsOptions m_options;
    const TeamsIdentityClient &m_identity;
    TeamsAccount &m_account;
};
