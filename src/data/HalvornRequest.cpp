/*
 * Builds the JSON requests for the daemon and turns them into bytes; sending happens elsewhere.
 * Each named constructor collects its parameters in a QJsonObject and returns a plain record, with
 * the gtd ones all going through gtd(). Both serialisers start from envelope(), and
 * toHalvornJson() also lets HalvornWriteScope add the action's id.
 */
#include "data/HalvornRequest.h"

#include "data/HalvornWriteScope.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

HalvornRequest refRequest(const char *cmd, const QString &refId)
{
    return HalvornRequest::gtd(QLatin1String(cmd), QJsonObject{{QStringLiteral("ref_id"), refId}});
}

// An unset optional leaves the key out, while a set but empty string is still sent: areaId = ""
// gives "area_id":"", nullopt gives no "area_id" at all.
void putText(QJsonObject &params, const char *key, const std::optional<QString> &value)
{
    if (value)
        params.insert(QLatin1String(key), *value);
}

// The same rule for lists: an empty list goes out as [], and only nullopt drops the key.
void putTexts(QJsonObject &params, const char *key, const std::optional<QStringList> &value)
{
    if (value)
        params.insert(QLatin1String(key), QJsonArray::fromStringList(*value));
}

} // namespace

QJsonObject HalvornRequest::envelope() const
{
    QJsonObject envelope{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
    // Tests whether params were given, not whether they hold anything, so an empty object still
    // goes out as "params":{}.
    if (params)
        envelope.insert(QStringLiteral("params"), *params);
    return envelope;
}

QByteArray HalvornRequest::toJson() const
{
    return QJsonDocument(envelope()).toJson(QJsonDocument::Compact);
}

QByteArray HalvornRequest::toHalvornJson() const
{
    // The id goes into this local object, so the record itself stays unstamped. Each call inside a
    // scope counts as one more request sent: serialising the same record twice gives ids with
    // occurrence 1 and then 2. Call it once per send and keep the bytes.
    QJsonObject stamped = envelope();
    HalvornWriteScope::stamp(stamped);
    return QJsonDocument(stamped).toJson(QJsonDocument::Compact);
}

HalvornRequest HalvornRequest::gtd(const QString &cmd, std::optional<QJsonObject> params)
{
    // The braces fill module, cmd and params in the order the struct declares them; timeLimit
    // keeps its default of nullopt.
    return HalvornRequest{QStringLiteral("gtd"), cmd, std::move(params)};
}

HalvornRequest HalvornRequest::restoreFromArchive(const QString &taskId)
{
    return gtd(QStringLiteral("restore_from_archive"), QJsonObject{{QStringLiteral("task_id"), taskId}});
}

HalvornRequest HalvornRequest::configGet()
{
    return HalvornRequest{QStringLiteral("config"), QStringLiteral("get"), std::nullopt};
}

HalvornRequest HalvornRequest::configAreasList()
{
    return HalvornRequest{QStringLiteral("config"), QStringLiteral("areas"),
                          QJsonObject{{QStringLiteral("action"), QStringLiteral("list")}}};
}

HalvornRequest HalvornRequest::completeTask(const QString &taskId)
{
    return gtd(QStringLiteral("complete"), QJsonObject{{QStringLiteral("task_id"), taskId}});
}

HalvornRequest HalvornRequest::updateReferenceLinks(const QString &refId, const GTDReferenceLinks &links)
{
    // Sends the same command as updateReference(), but all the link keys go out each time, even
    // when a value is empty. The caller must therefore pass the complete set of links, not just
    // the changed one.
    return gtd(QStringLiteral("update_reference"),
               QJsonObject{{QStringLiteral("ref_id"), refId},
                           {QStringLiteral("area_id"), links.areaId},
                           {QStringLiteral("project_id"), links.projectId},
                           {QStringLiteral("task_ids"), QJsonArray::fromStringList(links.taskIds)}});
}

HalvornRequest HalvornRequest::reorderTask(const QString &taskId, const QString &afterTaskId,
                                           const std::optional<QString> &projectId)
{
    QJsonObject params{{QStringLiteral("task_id"), taskId}};
    // Empty strings are dropped here, unlike in putText(): reorderTask("T1", "", "") sends only
    // "task_id", the same as with nullopt for the project.
    if (!afterTaskId.isEmpty())
        params.insert(QStringLiteral("after_task_id"), afterTaskId);
    if (projectId && !projectId->isEmpty())
        params.insert(QStringLiteral("project_id"), *projectId);
    return gtd(QStringLiteral("reorder"), params);
}

HalvornRequest HalvornRequest::createReference(const QString &type, const QString &title,
                                               const std::optional<QString> &uri,
                                               const std::optional<QString> &content,
                                               const std::optional<QString> &areaId,
                                               const std::optional<QString> &projectId,
                                               const std::optional<QStringList> &taskIds,
                                               const std::optional<QStringList> &tags,
                                               const std::optional<QJsonObject> &metadata)
{
    // Type and title are sent even when empty; everything after them depends on its optional being
    // set.
    QJsonObject params{{QStringLiteral("type"), type}, {QStringLiteral("title"), title}};
    putText(params, "uri", uri);
    putText(params, "content", content);
    putText(params, "area_id", areaId);
    putText(params, "project_id", projectId);
    putTexts(params, "task_ids", taskIds);
    putTexts(params, "tags", tags);
    // Nested as a JSON object, not as text, and kept even when it has no members.
    if (metadata)
        params.insert(QStringLiteral("metadata"), *metadata);
    return gtd(QStringLiteral("create_reference"), params);
}

HalvornRequest HalvornRequest::updateReference(const QString &refId, const std::optional<QString> &title,
                                               const std::optional<QString> &uri,
                                               const std::optional<QString> &content,
                                               const std::optional<QString> &areaId,
                                               const std::optional<QString> &projectId,
                                               const std::optional<QStringList> &tags)
{
    // Only the fields that are set join "ref_id", so with every optional unset the request carries
    // the id alone. Task links cannot be changed through this one; updateReferenceLinks() sends
    // them.
    QJsonObject params{{QStringLiteral("ref_id"), refId}};
    putText(params, "title", title);
    putText(params, "uri", uri);
    putText(params, "content", content);
    putText(params, "area_id", areaId);
    putText(params, "project_id", projectId);
    putTexts(params, "tags", tags);
    return gtd(QStringLiteral("update_reference"), params);
}

HalvornRequest HalvornRequest::accessReference(const QString &refId)
{
    return refRequest("access_reference", refId);
}

HalvornRequest HalvornRequest::archiveReference(const QString &refId)
{
    return refRequest("archive_reference", refId);
}

HalvornRequest HalvornRequest::deleteReference(const QString &refId)
{
    return refRequest("delete_reference", refId);
}
