/*
 * Answers the read commands by sending Graph requests through TeamsHttp and reshaping the replies
 * into BridgeResponse records. Each command asks checkToken first and gives up without a usable
 * token, then tests the parameters it needs, sends, and looks at the transport error before the
 * body. List replies go through TeamsJson for their shape and through TeamsChat or TeamsMessage
 * for their elements. getMentions is built on getChats and getMessages and works on their finished
 * records, not on raw Graph objects. Token and user data come from the shared TeamsAccount.
 */
#include "bridge/teams/TeamsGraph.h"

#include "bridge/BridgeParams.h"
#include "bridge/teams/TeamsChat.h"
#include "bridge/teams/TeamsJson.h"
#include "bridge/teams/TeamsMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {
const QString kTeamsGraphModule = QStringLiteral("teams");

BridgeResponse graphFailure(const QString &message)
{
    return BridgeResponse::failure(kTeamsGraphModule, message);
}

BridgeResponse notAuthenticated()
{
    return graphFailure(QStringLiteral("Not authenticated. Run 'auth' first."));
}

// Only for a reply whose error is set: the optional is dereferenced without a test, so callers
// check reply.error first.
BridgeResponse requestFailed(const TeamsHttp::Reply &reply)
{
    return graphFailure(QStringLiteral("Request failed: ") + *reply.error);
}

// The reply of chats and messages when the body is not the expected list.
BridgeResponse apiError(const QByteArray &body)
{
    // The HTTP status is not known here, so the body itself has to describe the failure. Bytes
    // that are not UTF-8 would turn into replacement characters in the message and get a fixed
    // text instead.
    if (TeamsJson::isUtf8(body))
        return graphFailure(QStringLiteral("API error: ") + QString::fromUtf8(body));
    return graphFailure(QStringLiteral("Failed to parse response"));
}

// The member as the service sent it, "" when absent.
QJsonValue copied(const QJsonObject &object, const QString &key)
{
    // Presence decides, not the value: a member sent as null stays null and a number stays a
    // number.
    return object.contains(key) ? object.value(key) : QJsonValue(QString());
}
}

// The options are copied, but http and account are kept as references and must outlive this
// object.
TeamsGraph::TeamsGraph(const TeamsOptions &options, const TeamsHttp &http, TeamsAccount &account)
    : m_options(options)
    , m_http(http)
    , m_account(account)
{
}

bool TeamsGraph::isValidChatId(const QString &chatId)
{
    // e.g. "19:2da4c29f6d7041eca70b638b43d45437@thread.v2"
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9:@._=-]+$"));
    // The plus sign makes an empty id fail. Slash, question mark, ampersand, percent sign and
    // blank are outside the set, so an id holding one of them is refused.
    return pattern.match(chatId).hasMatch();
}

std::optional<QString> TeamsGraph::checkToken(bool needUserId) const
{
    if (!m_account.refreshTokenIfNeeded())
        return std::nullopt;
    // Read after the refresh call, since a copy taken before it could still hold the old token.
    const std::optional<TeamsConfig> config = m_account.config();
    if (!config || !config->accessToken || (needUserId && !config->userId))
        return std::nullopt;
    return config->accessToken;
}

// Appends pathAndQuery to the base address without encoding it, so callers pass it already
// escaped, like the %20 before "desc" in the sort orders.
TeamsHttp::Reply TeamsGraph::get(const QString &token, const QString &pathAndQuery) const
{
    TeamsHttp::Request request;
    request.url = m_options.graphBaseUrl + pathAndQuery;
    request.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    return m_http.send(request);
}

BridgeResponse TeamsGraph::getChats(const std::optional<QJsonObject> &params) const
{
    const std::optional<QString> token = checkToken();
    if (!token)
        return notAuthenticated();
    const qint64 limit = BridgeParams(params).optionalInteger(QStringLiteral("limit")).value_or(50);
    const TeamsHttp::Reply reply = get(*token, QStringLiteral("/me/chats?$expand=lastMessagePreview&$top=")
                                                   + QString::number(limit)
                                                   + QStringLiteral("&$orderby=lastMessagePreview/createdDateTime%20desc"));
    if (reply.error)
        return requestFailed(reply);
    const std::optional<QJsonObject> object = TeamsJson::object(reply.body);
    // This is where an error answer is told from a list: {"error": {...}} parses as an object but
    // has no "value" array, so chats stays empty and the body is reported through apiError. An
    // empty array is a valid list and gives a count of 0.
    const auto chats = object ? TeamsJson::arrayOfObjects(object->value(QStringLiteral("value"))) : std::nullopt;
    if (!chats)
        return apiError(reply.body);
    QJsonArray records;
    // A chat that parse() rejects is left out without failing the command, so the count is that of
    // the records returned and can be lower than the number of chats in the reply.
    for (const QJsonObject &chat : *chats)
        if (const std::optional<TeamsChat> parsed = TeamsChat::parse(chat))
            records.append(parsed->toDict());
    return BridgeResponse::ok(kTeamsGraphModule, QJsonObject{
        {QStringLiteral("chats"), records},
        {QStringLiteral("count"), records.size()},
    });
}

BridgeResponse TeamsGraph::getMessages(const std::optional<QJsonObject> &params) const
{
    const std::optional<QString> token = checkToken();
    if (!token)
        return notAuthenticated();
    // The parameters are checked before anything is sent, so a missing or malformed chat_id costs
    // no request for messages.
    const BridgeParams reader(params);
    const std::optional<QString> chatId = reader.optionalText(QStringLiteral("chat_id"));
    if (!chatId)
        return graphFailure(QStringLiteral("chat_id parameter required"));
    // The id goes into the request path as it is: only real ids pass.
    if (!isValidChatId(*chatId))
        return graphFailure(QStringLiteral("Invalid chat_id"));
    const qint64 limit = reader.optionalInteger(QStringLiteral("limit")).value_or(50);
    const TeamsHttp::Reply reply = get(*token, QStringLiteral("/me/chats/") + *chatId + QStringLiteral("/messages?$top=")
                                                   + QString::number(limit)
                                                   + QStringLiteral("&$orderby=createdDateTime%20desc"));
    if (reply.error)
        return requestFailed(reply);
    const std::optional<QJsonObject> object = TeamsJson::object(reply.body);
    const auto messages = object ? TeamsJson::arrayOfObjects(object->value(QStringLiteral("value"))) : std::nullopt;
    if (!messages)
        return apiError(reply.body);
    // The user id only serves to mark the user's own messages. Without it the command still works,
    // and each message comes out with is_from_me false.
    const std::optional<TeamsConfig> config = m_account.config();
    const std::optional<QString> myUserId = config ? config->userId : std::nullopt;
    // Taken once for the whole list, so messages without a readable date all get the same time.
    const QDateTime now = m_options.now();
    QJsonArray records;
    for (const QJsonObject &message : *messages)
        if (const std::optional<TeamsMessage> parsed = TeamsMessage::parse(message, *chatId, myUserId, now))
            records.append(parsed->toDict());
    return BridgeResponse::ok(kTeamsGraphModule, QJsonObject{
        {QStringLiteral("messages"), records},
        {QStringLiteral("count"), records.size()},
        {QStringLiteral("chat_id"), *chatId},
    });
}

// Collects recent messages that mention the signed-in user by walking the chats and reading each
// one's messages. That is one request for the chats and one for each chat looked at, at most
// eleven Graph requests in sequence, each waiting for its reply.
BridgeResponse TeamsGraph::getMentions() const
{
    // Only the test matters here, the token is not kept: getChats and getMessages each fetch their
    // own. The user id is demanded as well, which the other commands do not do.
    if (!checkToken(true))
        return notAuthenticated();
    const BridgeResponse chatsReply = getChats(QJsonObject{{QStringLiteral("limit"), 20}});
    // A reply without data becomes an empty object, so "chats" is then no array and the test below
    // hands the failure of getChats to the caller unchanged.
    const QJsonObject chatsData = chatsReply.data.value_or(QJsonValue()).toObject();
    const auto chats = TeamsJson::arrayOfObjects(chatsData.value(QStringLiteral("chats")));
    if (!chatsReply.success || !chats)
        return chatsReply;
    QJsonArray found;
    // Twenty chats are asked for but only the first ten are searched, which bounds the number of
    // requests; mid() copes with a shorter list.
    for (const QJsonObject &chat : chats->mid(0, 10)) {
        const QJsonValue id = chat.value(QStringLiteral("id"));
        if (!id.isString())
            continue;
        const BridgeResponse messagesReply = getMessages(QJsonObject{
            {QStringLiteral("chat_id"), id},
            {QStringLiteral("limit"), 20},
        });
        const QJsonObject messagesData = messagesReply.data.value_or(QJsonValue()).toObject();
        const auto messages = TeamsJson::arrayOfObjects(messagesData.value(QStringLiteral("messages")));
        // A chat whose messages cannot be read is passed over, so one failure does not lose the
        // mentions found in the others.
        if (!messagesReply.success || !messages)
            continue;
        const std::optional<TeamsConfig> config = m_account.config();
        for (const QJsonObject &message : *messages) {
            const QJsonValue mentions = message.value(QStringLiteral("mentions"));
            // TeamsMessage::toDict() has reduced the mentions to a list of display names, so the
            // match is an exact comparison with the user's own display name. If that name is not
            // known, nothing matches.
            if (config && config->userDisplayName && mentions.isArray()
                && mentions.toArray().contains(QJsonValue(*config->userDisplayName)))
                found.append(message);
        }
    }
    return BridgeResponse::ok(kTeamsGraphModule, QJsonObject{
        {QStringLiteral("mentions"), found},
        {QStringLiteral("count"), found.size()},
    });
}

BridgeResponse TeamsGraph::searchMessages(const std::optional<QJsonObject> &params) const
{
    const std::optional<QString> token = checkToken();
    if (!token)
        return notAuthenticated();
    const BridgeParams reader(params);
    const std::optional<QString> query = reader.optionalText(QStringLiteral("query"));
    if (!query)
        return graphFailure(QStringLiteral("query parameter required"));
    const qint64 limit = reader.optionalInteger(QStringLiteral("limit")).value_or(25);
    // The query text is placed as a JSON string value, so quotes and backslashes in it are escaped
    // when the document is written and cannot change the structure of the request.
    const QJsonObject body{{QStringLiteral("requests"), QJsonArray{QJsonObject{
        {QStringLiteral("entityTypes"), QJsonArray{QStringLiteral("chatMessage")}},
        {QStringLiteral("query"), QJsonObject{{QStringLiteral("queryString"), *query}}},
        {QStringLiteral("from"), 0},
        {QStringLiteral("size"), limit},
    }}}};
    TeamsHttp::Request request;
    request.method = "POST";
    request.url = m_options.graphBaseUrl + QStringLiteral("/search/query");
    request.headers = {{"Authorization", "Bearer " + token->toUtf8()}, {"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const TeamsHttp::Reply reply = m_http.send(request);
    if (reply.error)
        return requestFailed(reply);
    const std::optional<QJsonObject> object = TeamsJson::object(reply.body);
    if (!object)
        return graphFailure(QStringLiteral("Failed to parse response"));
    QJsonArray results;
    const auto none = QList<QJsonObject>();
    // The hits sit three lists deep: value, hitsContainers, hits. An inner list that is absent or
    // holds something other than objects counts as empty and is passed over, while its neighbours
    // are still read. value_or() returns the list by value, and the loop keeps that copy alive
    // while it runs.
    for (const QJsonObject &value : TeamsJson::arrayOfObjects(object->value(QStringLiteral("value"))).value_or(none)) {
        for (const QJsonObject &container : TeamsJson::arrayOfObjects(value.value(QStringLiteral("hitsContainers"))).value_or(none)) {
            for (const QJsonObject &hit : TeamsJson::arrayOfObjects(container.value(QStringLiteral("hits"))).value_or(none)) {
                const QJsonValue resource = hit.value(QStringLiteral("resource"));
                // Apart from the summary, every field of a result is read from the resource, so a
                // hit without one has nothing to offer.
                if (!resource.isObject() || resource.toObject().isEmpty())
                    continue;
                const QJsonObject item = resource.toObject();
                // toObject() gives an empty object for a missing or differently typed "from", so
                // the chain needs no test of its own; the result then falls back to {}.
                const QJsonValue sender = item.value(QStringLiteral("from")).toObject().value(QStringLiteral("emailAddress"));
                results.append(QJsonObject{
                    {QStringLiteral("summary"), copied(hit, QStringLiteral("summary"))},
                    {QStringLiteral("chat_id"), copied(item, QStringLiteral("chatId"))},
                    {QStringLiteral("message_id"), copied(item, QStringLiteral("id"))},
                    {QStringLiteral("created_at"), copied(item, QStringLiteral("createdDateTime"))},
                    {QStringLiteral("from"), sender.isObject() ? sender : QJsonObject()},
                });
            }
        }
    }
    return BridgeResponse::ok(kTeamsGraphModule, QJsonObject{
        {QStringLiteral("results"), results},
        {QStringLiteral("count"), results.size()},
        {QStringLiteral("query"), *query},
    });
}

BridgeResponse TeamsGraph::getMe() const
{
    const std::optional<QString> token = checkToken();
    if (!token)
        return notAuthenticated();
    const TeamsHttp::Reply reply = get(*token, QStringLiteral("/me"));
    if (reply.error)
        return requestFailed(reply);
    const std::optional<QJsonObject> me = TeamsJson::object(reply.body);
    if (!me)
        return graphFailure(QStringLiteral("Failed to parse response"));
    QJsonValue email = QString();
    if (me->contains(QStringLiteral("mail")))
        email = me->value(QStringLiteral("mail"));
    else if (me->contains(QStringLiteral("userPrincipalName")))
        email = me->value(QStringLiteral("userPrincipalName"));
    // Through copied(), a jobTitle sent as null is returned as null, while one left out of the
    // reply is returned as "".
    return BridgeResponse::ok(kTeamsGraphModule, QJsonObject{
        {QStringLiteral("id"), copied(*me, QStringLiteral("id"))},
        {QStringLiteral("display_name"), copied(*me, QStringLiteral("displayName"))},
        {QStringLiteral("email"), email},
        {QStringLiteral("job_title"), copied(*me, QStringLiteral("jobTitle"))},
        {QStringLiteral("office_location"), copied(*me, QStringLiteral("officeLocation"))},
    });
}
