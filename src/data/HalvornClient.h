#pragma once

#include "data/GTDReferenceLinks.h"
#include "data/HalvornOutcome.h"
#include "data/HalvornRequest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The client of halvornd's socket ~/.cache/halvorn/halvorn.sock. Every call
// is synchronous and opens its own connection: one compact JSON line out, the
// reply read to end of stream. Each exchange is bounded by a time limit, the
// request's own (HalvornRequest::timeLimit) or else the client's usual one
// (30 s; a ClientTimeLimitScope may change it while it lives), so a daemon
// that accepts and never answers counts as a failed request instead of
// freezing the waiting thread.
class HalvornClient
{
public:
    static QString socketPath();
    static std::chrono::milliseconds timeout();

    // The reply's "data" when "success" is true; nothing otherwise, also
    // when a successful reply carries no "data".
    static std::optional<QJsonValue> query(const QString &module, const QString &cmd,
                                           const std::optional<QJsonObject> &params = std::nullopt);
    static std::optional<QJsonValue> query(const HalvornRequest &request);

    // 0 when halvornd, the data object or its count is missing.
    static qint64 referenceInboxCount();
    // The same count; nothing when halvornd did not answer with one.
    static std::optional<qint64> knownReferenceInboxCount();
    static HalvornOutcome completeTask(const QString &taskId);
    static HalvornOutcome updateReferenceLinks(const QString &refId, const GTDReferenceLinks &links);
    static HalvornOutcome reorderTask(const QString &taskId, const QString &afterTaskId,
                                      const std::optional<QString> &projectId = std::nullopt);
    static HalvornOutcome createReference(const QString &type, const QString &title,
                                          const std::optional<QString> &uri = std::nullopt,
                                          const std::optional<QString> &content = std::nullopt,
                                          const std::optional<QString> &areaId = std::nullopt,
                                          const std::optional<QString> &projectId = std::nullopt,
                                          const std::optional<QStringList> &taskIds = std::nullopt,
                                          const std::optional<QStringList> &tags = std::nullopt,
                                          const std::optional<QJsonObject> &metadata = std::nullopt);
    static HalvornOutcome updateReference(const QString &refId,
                                          const std::optional<QString> &title = std::nullopt,
                                          const std::optional<QString> &uri = std::nullopt,
                                          const std::optional<QString> &content = std::nullopt,
                                          const std::optional<QString> &areaId = std::nullopt,
                                          const std::optional<QString> &projectId = std::nullopt,
                                          const std::optional<QStringList> &tags = std::nullopt);
    static HalvornOutcome accessReference(const QString &refId);
    static HalvornOutcome archiveReference(const QString &refId);
    static HalvornOutcome deleteReference(const QString &refId);

    // The whole reply line of a request, for readers that read the bytes
    // themselves; nothing on a transport failure (logged) or a reply that is
    // not valid UTF-8.
    static std::optional<QByteArray> exchange(const HalvornRequest &request);

    // Any request as a success flag and, on failure, halvornd's error text
    // ("Failed to get response" when no reply object arrived).
    static HalvornOutcome typed(const HalvornRequest &request);

private:
    friend class ClientTimeLimitScope;
    static void setTimeout(std::chrono::milliseconds timeout);

    // A typed write as one action on its item (HalvornActionScope): tried
    // again after a time-out it repeats its request id; `unanswered` tells
    // that halvornd may still carry it out.
    static HalvornOutcome typedAction(const QString &action, const QString &item, const HalvornRequest &request);
    // One exchange; nothing on a transport failure (logged) or a reply that
    // is not valid UTF-8.
    static std::optional<QByteArray> sendToSocket(const HalvornRequest &request);
    // The reply object of a request, or nothing when it did not arrive or
    // was not a JSON object.
    static std::optional<QJsonObject> exchangeObject(const HalvornRequest &request);
};
