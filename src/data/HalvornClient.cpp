/*
 * Sends requests to halvornd over its socket and turns the replies into values or outcomes. Every
 * call ends in sendToSocket; above it, exchangeObject parses the reply, and query and typed read
 * its success flag in two ways: query gives just the data, while typed also keeps the error text
 * and whether an answer came. Writes on an existing item mostly go through typedAction, which adds
 * the retry key of a HalvornActionScope. The only state held here is the usual time limit, shared
 * by all threads.
 */
#include "data/HalvornClient.h"

#include "data/DaemonExchange.h"
#include "data/HalvornActionScope.h"
#include "data/InfoLog.h"
#include "data/SocketReplyText.h"
#include "platform/ReplyReader.h"

#include <QDebug>
#include <QDir>

#include <atomic>

namespace {

// In milliseconds, so 30000 is 30 s. It is atomic because requests may run on several threads
// while the limit is read or changed.
std::atomic<qint64> g_halvornTimeoutMs{30000};

using InfoLog::log;

} // namespace

QString HalvornClient::socketPath()
{
    // Follows $HOME, so a temporary home in tests gets its own socket.
    return QDir::homePath() + QStringLiteral("/.cache/halvorn/halvorn.sock");
}

std::chrono::milliseconds HalvornClient::timeout()
{
    return std::chrono::milliseconds(g_halvornTimeoutMs.load());
}

void HalvornClient::setTimeout(std::chrono::milliseconds timeout)
{
    g_halvornTimeoutMs.store(timeout.count());
}

// The limit is looked up when the request is sent, so a change made by setTimeout affects later
// exchanges, not one already under way. A request with its own timeLimit ignores the shared value.
std::optional<QByteArray> HalvornClient::sendToSocket(const HalvornRequest &request)
{
    return DaemonExchange::send(socketPath(), request.toHalvornJson(), request.timeLimit.value_or(timeout()),
                                {QStringLiteral("[HalvornClient] "), QStringLiteral("Failed to connect to socket: ")});
}

std::optional<QByteArray> HalvornClient::exchange(const HalvornRequest &request)
{
    return sendToSocket(request);
}

// A transport failure and a reply that is not a JSON object both come back as nothing, so callers
// cannot tell the two apart.
std::optional<QJsonObject> HalvornClient::exchangeObject(const HalvornRequest &request)
{
    const auto reply = sendToSocket(request);
    if (!reply)
        return std::nullopt;
    return SocketReplyText::object(*reply);
}

std::optional<QJsonValue> HalvornClient::query(const QString &module, const QString &cmd,
                                               const std::optional<QJsonObject> &params)
{
    return query(HalvornRequest{module, cmd, params});
}

std::optional<QJsonValue> HalvornClient::query(const HalvornRequest &request)
{
    const auto reply = exchangeObject(request);
    if (!reply)
        return std::nullopt;
    const QJsonValue success = reply->value(QStringLiteral("success"));
    // Only the JSON boolean true counts as success; the text "true" or the number 1 falls through
    // to the failure path.
    if (success.isBool() && success.toBool()) {
        // Tested by presence, not by value: "data": null still returns a JSON null, while a
        // missing member returns nothing.
        if (!reply->contains(QStringLiteral("data")))
            return std::nullopt;
        return reply->value(QStringLiteral("data"));
    }
    const QJsonValue error = reply->value(QStringLiteral("error"));
    // A failure without an error text is not logged here; the caller sees nothing in both cases.
    if (error.isString()) {
        log(QStringLiteral("[HalvornClient] query failed: module=%1, cmd=%2, error=%3")
                .arg(request.module, request.cmd, error.toString()));
    }
    return std::nullopt;
}

HalvornOutcome HalvornClient::typed(const HalvornRequest &request)
{
    HalvornOutcome outcome;
    const auto reply = exchangeObject(request);
    if (!reply) {
        outcome.error = QStringLiteral("Failed to get response");
        return outcome;
    }
    // Set before success is looked at, so a refusal by halvornd is answered but not successful,
    // unlike a time-out, which is neither.
    outcome.answered = true;
    const QJsonValue success = reply->value(QStringLiteral("success"));
    if (success.isBool() && success.toBool()) {
        outcome.success = true;
        outcome.data = reply->value(QStringLiteral("data"));
        // Data that is not an object becomes an empty one, so refId stays unset and isBroken false
        // while the outcome is still a success.
        const QJsonObject data = outcome.data.toObject();
        const QJsonValue refId = data.value(QStringLiteral("ref_id"));
        if (refId.isString())
            outcome.refId = refId.toString();
        const QJsonValue broken = data.value(QStringLiteral("is_broken"));
        outcome.isBroken = broken.isBool() && broken.toBool();
        return outcome;
    }
    const QJsonValue error = reply->value(QStringLiteral("error"));
    outcome.error = error.isString() ? error.toString() : QStringLiteral("Unknown error");
    return outcome;
}

HalvornOutcome HalvornClient::typedAction(const QString &action, const QString &item, const HalvornRequest &request)
{
    // The scope has to be open before typed() sends the request and still be alive when
    // unanswered() is read. When it closes, it keeps the key if no answer came and forgets it
    // otherwise. For example, completeTask on "T1" that times out keeps its key, and the same call
    // within 15 minutes takes that key again. An empty item gets a new key each time, and inside
    // an outer scope unanswered() is false here.
    const HalvornActionScope scope(action, {item});
    HalvornOutcome outcome = typed(request);
    outcome.unanswered = scope.unanswered();
    return outcome;
}

qint64 HalvornClient::referenceInboxCount()
{
    // An unreachable halvornd looks the same as an empty inbox here; use knownReferenceInboxCount
    // where the difference matters.
    return knownReferenceInboxCount().value_or(0);
}

std::optional<qint64> HalvornClient::knownReferenceInboxCount()
{
    const auto data = query(HalvornRequest::referenceInboxCount());
    if (!data || !data->isObject())
        return std::nullopt;
    // The count is also nothing when the member is missing or is not a whole number, even though
    // halvornd answered.
    return ReplyReader::wholeNumber(data->toObject().value(QStringLiteral("count")));
}

HalvornOutcome HalvornClient::completeTask(const QString &taskId)
{
    return typedAction(QStringLiteral("completeTask"), taskId, HalvornRequest::completeTask(taskId));
}

HalvornOutcome HalvornClient::updateReferenceLinks(const QString &refId, const GTDReferenceLinks &links)
{
    return typedAction(QStringLiteral("updateReferenceLinks"), refId,
                       HalvornRequest::updateReferenceLinks(refId, links));
}

HalvornOutcome HalvornClient::reorderTask(const QString &taskId, const QString &afterTaskId,
                                          const std::optional<QString> &projectId)
{
    return typedAction(QStringLiteral("reorderTask"), taskId,
                       HalvornRequest::reorderTask(taskId, afterTaskId, projectId));
}

HalvornOutcome HalvornClient::createReference(const QString &type, const QString &title,
                                              const std::optional<QString> &uri,
                                              const std::optional<QString> &content,
                                              const std::optional<QString> &areaId,
                                              const std::optional<QString> &projectId,
                                              const std::optional<QStringList> &taskIds,
                                              const std::optional<QStringList> &tags,
                                              const std::optional<QJsonObject> &metadata)
{
    // A new reference has no id yet that could identify the action, so this goes straight to
    // typed() instead of typedAction().
    HalvornOutcome outcome = typed(HalvornRequest::createReference(type, title, uri, content, areaId,
                                                                   projectId, taskIds, tags, metadata));
    // Whatever is_broken the reply carried is dropped; the new reference's id stays in refId.
    outcome.isBroken = false;
    return outcome;
}

HalvornOutcome HalvornClient::updateReference(const QString &refId, const std::optional<QString> &title,
                                              const std::optional<QString> &uri,
                                              const std::optional<QString> &content,
                                              const std::optional<QString> &areaId,
                                              const std::optional<QString> &projectId,
                                              const std::optional<QStringList> &tags)
{
    return typedAction(QStringLiteral("updateReference"), refId,
                       HalvornRequest::updateReference(refId, title, uri, content, areaId, projectId, tags));
}

HalvornOutcome HalvornClient::accessReference(const QString &refId)
{
    HalvornOutcome outcome = typed(HalvornRequest::accessReference(refId));
    // The reverse of createReference: isBroken is kept for the caller, while the id is dropped,
    // since the caller passed it in.
    outcome.refId.reset();
    return outcome;
}

HalvornOutcome HalvornClient::archiveReference(const QString &refId)
{
    // The action name is part of the key's signature, so archiving and deleting the same reference
    // never share a key. An answer to one still ends a key kept for the other, because kept keys
    // are dropped by item.
    return typedAction(QStringLiteral("archiveReference"), refId, HalvornRequest::archiveReference(refId));
}

HalvornOutcome HalvornClient::deleteReference(const QString &refId)
{
    return typedAction(QStringLiteral("deleteReference"), refId, HalvornRequest::deleteReference(refId));
}
