/*
 * Routes the commands of module "teams" to the sign-in and Graph parts and answers status, logout
 * and unread itself. The provider owns the whole chain of helpers: the HTTP client serves the
 * identity client, account and Graph reader, and the account is shared by sign-in and Graph
 * reader.
 */
#include "bridge/teams/TeamsProvider.h"

#include "bridge/teams/TeamsDates.h"

namespace {
const QString kTeamsModule = QStringLiteral("teams");
}

TeamsProvider::TeamsProvider()
    : TeamsProvider(TeamsOptions::defaults())
{
}

// The helpers are given references to one another, so m_http and m_account must exist as long as
// those that use them. C++ initialises members in the order of their declaration in the class, not
// in the order of this list.
TeamsProvider::TeamsProvider(const TeamsOptions &options)
    : m_options(options)
    , m_http(options.idleTimeoutSeconds)
    , m_identity(m_http, options.authBaseUrl)
    , m_account(options, m_http, m_identity)
    , m_signIn(options, m_identity, m_account)
    , m_graph(options, m_http, m_account)
{
}

// Names are compared exactly, including case. Only auth_poll, chats, messages and search receive
// the parameters.
BridgeResponse TeamsProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params) const
{
    if (cmd == QLatin1String("status"))
        return getStatus();
    if (cmd == QLatin1String("auth"))
        return m_signIn.startAuth();
    if (cmd == QLatin1String("auth_complete"))
        return m_signIn.authComplete();
    if (cmd == QLatin1String("auth_poll"))
        return m_signIn.pollAuth(params);
    if (cmd == QLatin1String("logout"))
        return logout();
    if (cmd == QLatin1String("chats"))
        return m_graph.getChats(params);
    if (cmd == QLatin1String("messages"))
        return m_graph.getMessages(params);
    // Answers with a fixed hint and needs neither a token nor a request.
    if (cmd == QLatin1String("unread"))
        return BridgeResponse::ok(kTeamsModule, QJsonObject{{QStringLiteral("message"),
            QStringLiteral("Unread count not directly available via Graph API. Use 'chats' to check lastMessagePreview.")}});
    if (cmd == QLatin1String("mentions"))
        return m_graph.getMentions();
    if (cmd == QLatin1String("search"))
        return m_graph.searchMessages(params);
    if (cmd == QLatin1String("me"))
        return m_graph.getMe();
    return BridgeResponse::failure(kTeamsModule, QStringLiteral("Unknown command: ") + cmd);
}

// Reports what the configuration holds, measured against the clock. It does not ask for a token
// renewal, so an expired token shows as authenticated false even when has_refresh_token is true.
BridgeResponse TeamsProvider::getStatus() const
{
    const std::optional<TeamsConfig> config = m_account.config();
    if (!config)
        return BridgeResponse::ok(kTeamsModule, QJsonObject{
            {QStringLiteral("configured"), false},
            {QStringLiteral("authenticated"), false},
            {QStringLiteral("message"), QStringLiteral("No config file. Create ~/.config/halvorn/teams.json with client_id")},
        });
    const QDateTime now = m_options.now();
    QJsonObject data{
        {QStringLiteral("configured"), true},
        {QStringLiteral("authenticated"), config->accessToken && config->tokenExpiry && *config->tokenExpiry > now},
        {QStringLiteral("has_refresh_token"), config->refreshToken.has_value()},
    };
    if (config->tokenExpiry) {
        data.insert(QStringLiteral("token_expiry"), TeamsDates::write(*config->tokenExpiry));
        // Negative once the token has expired: with an expiry of 10:00:00 and a clock at 10:01:30
        // this gives -90.
        data.insert(QStringLiteral("token_expires_in_seconds"), now.secsTo(*config->tokenExpiry));
    }
    if (config->userDisplayName)
        data.insert(QStringLiteral("user_name"), *config->userDisplayName);
    if (config->userEmail)
        data.insert(QStringLiteral("user_email"), *config->userEmail);
    return BridgeResponse::ok(kTeamsModule, data);
}

BridgeResponse TeamsProvider::logout() const
{
    // A false from the account is reported as a missing configuration, whatever led to it.
    if (!m_account.logout())
        return BridgeResponse::failure(kTeamsModule, QStringLiteral("Not configured"));
    return BridgeResponse::ok(kTeamsModule, QJsonObject{{QStringLiteral("logged_out"), true}});
}
