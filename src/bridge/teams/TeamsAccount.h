#pragma once

#include "bridge/teams/TeamsConfig.h"
#include "bridge/teams/TeamsHttp.h"
#include "bridge/teams/TeamsIdentityClient.h"
#include "bridge/teams/TeamsOptions.h"
#include "bridge/teams/TeamsTokenResponse.h"

#include <mutex>
#include <optional>

// The Teams sign-in held in memory, in teams.json and in the Secret Service.
// Readers take a copy of the whole record; every change publishes a new
// record and saves it. Changes, the token refresh included, run one at a
// time under one lock, so two requests never spend the same refresh token.
// Tokens never reach the log.
class TeamsAccount
{
public:
    TeamsAccount(const TeamsOptions &options, const TeamsHttp &http, const TeamsIdentityClient &identity);

    std::optional<TeamsConfig> config() const;

    // True when the access token may be used now: valid for more than 300
    // further seconds, or just renewed with the refresh token.
    bool refreshTokenIfNeeded();

    // Keeps a token from a device-code sign-in (a response without a refresh
    // token drops the stored one), then reads the user's identity. False with
    // a message when there is no configuration or the tokens cannot be kept
    // in the Secret Service; nothing changes then.
    bool signIn(const TeamsTokenResponse &token, QString *error);

    // Drops tokens, expiry and identity and keeps the client id. False when
    // not configured.
    bool logout();

private:
    void load();
    void fetchAndSaveUserInfo();
    void publish(const TeamsConfig &config);
    // Writes teams.json; with `tokensChanged` also the Secret Service item.
    // Caller holds m_updateMutex.
    bool save(const TeamsConfig &config, bool tokensChanged, QString *error = nullptr);
    bool writeFile(const QByteArray &bytes, QString *error) const;
    static void logLine(const QString &message);

    TeamsOptions m_options;
    const TeamsHttp &m_http;
    const TeamsIdentityClient &m_identity;
    mutable std::mutex m_configMutex; // guards m_config
    std::mutex m_updateMutex;         // one change (and its save) at a time
    std::optional<TeamsConfig> m_config;
};
