#pragma once

#include <QString>
#include <optional>

// The Teams access and refresh tokens of one client id in the Secret
// Service: one generic password of service "halvorn-teams" whose account is
// the client id and whose secret is a small JSON object holding both.
class TeamsTokenStore
{
public:
    struct Tokens
    {
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
    };

    // The stored tokens; none when nothing is stored or the service is not
    // reachable.
    static Tokens load(const QString &clientId);
    // Stores the tokens, or removes the item when both are absent. False
    // with the service's description in `error` when they cannot be kept.
    static bool save(const QString &clientId, const Tokens &tokens, QString *error);
    static void clear(const QString &clientId);
};
