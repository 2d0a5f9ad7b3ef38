#pragma once

#include "data/GTDReferenceLinks.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One request to halvornd or halvorn-bridge: module, command and, only when
// the sender gives them, parameters. The named constructors are the requests
// that the client's typed operations and the data layer's reads send, with
// each optional parameter present exactly when its rule says.
struct HalvornRequest {
    QString module;
    QString cmd;
    std::optional<QJsonObject> params;
    // This request's own time limit; the client's usual one when not given.
    // Not part of what is sent.
    std::optional<std::chrono::milliseconds> timeLimit = std::nullopt;

    // One compact JSON object, without the line feed that ends it on the wire.
    QByteArray toJson() const;
    // The same for halvornd and halvorn-bridge: inside a HalvornWriteScope it
    // carries the action's next "request_id".
    QByteArray toHalvornJson() const;
    // {"module", "cmd"} and, when given, "params".
    QJsonObject envelope() const;

    static HalvornRequest gtd(const QString &cmd, std::optional<QJsonObject> params = std::nullopt);

    // gtd reads that carry no parameters.
    static HalvornRequest tasks() { return gtd(QStringLiteral("tasks")); }
    static HalvornRequest projects() { return gtd(QStringLiteral("projects")); }
    static HalvornRequest areas() { return gtd(QStringLiteral("areas")); }
    static HalvornRequest metrics() { return gtd(QStringLiteral("metrics")); }
    static HalvornRequest archived() { return gtd(QStringLiteral("archived")); }
    static HalvornRequest inboxTasks() { return gtd(QStringLiteral("inbox_tasks")); }
    static HalvornRequest references() { return gtd(QStringLiteral("references")); }
    static HalvornRequest referenceInboxCount() { return gtd(QStringLiteral("reference_inbox_count")); }
    static HalvornRequest restoreFromArchive(const QString &taskId);

    // config reads of the read cache.
    static HalvornRequest configGet();
    static HalvornRequest configAreasList();

    // The typed operations of the client.
    static HalvornRequest completeTask(const QString &taskId);
    static HalvornRequest updateReferenceLinks(const QString &refId, const GTDReferenceLinks &links);
    static HalvornRequest reorderTask(const QString &taskId, const QString &afterTaskId,
                                      const std::optional<QString> &projectId);
    static HalvornRequest createReference(const QString &type, const QString &title,
                                          const std::optional<QString> &uri,
                                          const std::optional<QString> &content,
                                          const std::optional<QString> &areaId,
                                          const std::optional<QString> &projectId,
                                          const std::optional<QStringList> &taskIds,
                                          const std::optional<QStringList> &tags,
                                          const std::optional<QJsonObject> &metadata);
    static HalvornRequest updateReference(const QString &refId, const std::optional<QString> &title,
                                          const std::optional<QString> &uri,
                                          const std::optional<QString> &content,
                                          const std::optional<QString> &areaId,
                                          const std::optional<QString> &projectId,
                                          const std::optional<QStringList> &tags);
    static HalvornRequest accessReference(const QString &refId);
    static HalvornRequest archiveReference(const QString &refId);
    static HalvornRequest deleteReference(const QString &refId);
};
