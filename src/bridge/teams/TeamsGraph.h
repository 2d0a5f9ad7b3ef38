#pragma once

#include "bridge/BridgeResponse.h"
#include "bridge/teams/TeamsAccount.h"
#include "bridge/teams/TeamsHttp.h"
#include "bridge/teams/TeamsOptions.h"

#include <QJsonObject>
#include <optional>

// The read commands of module "teams" against Microsoft Graph: chats,
// messages, mentions, search and me. Each checks (and if need be renews)
// the token first, then makes its requests as blocking exchanges; only the
// first page of every reply is read and nothing is cached.
class TeamsGraph
{
public:
    TeamsGraph(const TeamsOptions &options, const TeamsHttp &http, TeamsAccount &account);

    BridgeResponse getChats(const std::optional<QJsonObject> &params) const;
    BridgeResponse getMessages(const std::optional<QJsonObject> &params) const;
    BridgeResponse getMentions() const;
    BridgeResponse searchMessages(const std::optional<QJsonObject> &params) const;
    BridgeResponse getMe() const;

    // Whether a chat id has only the characters Graph's chat ids use, so it
    // can stand in a request path as it is.
    static bool isValidChatId(const QString &chatId);

private:
    // The access token to use, or nothing when the user must sign in again.
    std::optional<QString> checkToken(bool needUserId = false) const;
    TeamsHttp::Reply get(const QString &token, const QString &pathAndQuery) const;

    TeamsOptions m_options;
    const TeamsHttp &m_http;
    TeamsAccount &m_account;
};
