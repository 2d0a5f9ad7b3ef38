/*
 * Turns each checklist operation into a named command for halvornd, and the JSON answer into a
 * value type; a missing or wrongly shaped answer becomes nullopt, false or an empty list. Every
 * command passes through request(), which waits without holding the mutex. The published state
 * sits behind that one mutex, held just long enough to copy or assign, and change signals go out
 * after it is released, so a directly connected slot can call the getters without deadlock.
 * Archive, delete and import finish by loading the template list again.
 */
#include "checklists/ChecklistService.h"

#include "checklists/ChecklistExchange.h"
#include "checklists/ChecklistJson.h"
#include "platform/Dispatch.h"

#include <QJsonArray>

// The static's initialiser runs once even when several threads call first, and adoptOnMainThread()
// gets the object before any caller does. Nothing here deletes it, so pointers to it stay good
// until the process ends.
ChecklistService &ChecklistService::shared()
{
    static ChecklistService *service = [] {
        auto *made = new ChecklistService;
        adoptOnMainThread(made);
        return made;
    }();
    return *service;
}

ChecklistService::ChecklistService(QObject *parent) : QObject(parent) {}

// Returns a copy made under the lock. A reference would escape the lock and could be read while
// loadTemplates() assigns a new list on another thread.
QList<ChecklistTemplate> ChecklistService::templates() const
{
    QMutexLocker lock(&m_mutex);
    return m_templates;
}

std::optional<ChecklistSession> ChecklistService::activeSession() const
{
    QMutexLocker lock(&m_mutex);
    return m_activeSession;
}

bool ChecklistService::isLoading() const
{
    QMutexLocker lock(&m_mutex);
    return m_isLoading;
}

std::optional<QString> ChecklistService::error() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

// `error` may be null. When given, it is overwritten on every call, successful or not, so judge
// the outcome by the returned value and use the text only as the reason.
std::optional<QJsonValue> ChecklistService::request(const QString &cmd, const std::optional<QJsonObject> &params,
                                                    QString *error)
{
    const ChecklistExchange::Reply reply = ChecklistExchange::query(QStringLiteral("checklist"), cmd, params);
    if (error)
        *error = reply.error;
    return reply.data;
}

// For commands whose answer must be a JSON object. An answer of another kind, such as an array,
// counts as a failure, and the reason text is dropped; callers that need it use request()
// directly.
std::optional<QJsonObject> ChecklistService::objectRequest(const QString &cmd, const QJsonObject &params)
{
    const auto data = request(cmd, params);
    if (!data || !data->isObject())
        return std::nullopt;
    return data->toObject();
}

void ChecklistService::setActiveSession(const std::optional<ChecklistSession> &session)
{
    {
        // The inner block ends the lock before the signal. QMutex is not recursive, so a direct
        // slot calling activeSession() would otherwise hang.
        QMutexLocker lock(&m_mutex);
        m_activeSession = session;
    }
    Q_EMIT activeSessionChanged();
}

QList<ChecklistTemplate> ChecklistService::loadTemplates(bool includeArchived)
{
    {
        QMutexLocker lock(&m_mutex);
        m_isLoading = true;
        m_error.reset();
    }
    Q_EMIT loadingChanged();
    // Without archived templates no parameters are sent at all, rather than include_archived set
    // to false.
    std::optional<QJsonObject> params;
    if (includeArchived)
        params = QJsonObject{{QStringLiteral("include_archived"), true}};
    // The wait happens outside the lock, so the getters still answer with the old list and the
    // loading flag set.
    const auto data = request(QStringLiteral("templates"), params);
    QList<ChecklistTemplate> list;
    if (data && data->isArray())
        for (const QJsonObject &object : ChecklistJson::objectList(*data))
            list.append(ChecklistTemplate::fromJson(object));
    {
        // List and flag change under one lock, so no reader sees loading finished with the old
        // list still in place. After a failed request `list` is empty and replaces the old one all
        // the same.
        QMutexLocker lock(&m_mutex);
        m_templates = list;
        m_isLoading = false;
    }
    Q_EMIT templatesChanged();
    Q_EMIT loadingChanged();
    return list;
}

std::optional<Checklist> ChecklistService::getChecklist(const QString &id)
{
    const auto object = objectRequest(QStringLiteral("get"), {{QStringLiteral("id"), id}});
    if (!object)
        return std::nullopt;
    return Checklist::fromJson(*object);
}

std::optional<ChecklistSession> ChecklistService::startSession(const QString &checklistId)
{
    const auto object = objectRequest(QStringLiteral("start"), {{QStringLiteral("id"), checklistId}});
    if (!object)
        return std::nullopt;
    const ChecklistSession session = ChecklistSession::fromJson(*object);
    setActiveSession(session);
    return session;
}

// Only asks: unlike startSession(), it leaves the published active session alone, even when a run
// is found.
std::optional<ChecklistSession> ChecklistService::getActiveSession(const QString &checklistId)
{
    const auto object = objectRequest(QStringLiteral("active"), {{QStringLiteral("id"), checklistId}});
    if (!object)
        return std::nullopt;
    return ChecklistSession::fromJson(*object);
}

std::optional<ChecklistService::Toggle> ChecklistService::toggleItem(const QString &sessionId, const QString &itemId,
                                                                     QString *error)
{
    // The request names no wanted state, so the `completed` flag of the answer is what tells the
    // caller whether the line is now on or off.
    const auto data = request(QStringLiteral("toggle"),
                              QJsonObject{{QStringLiteral("session_id"), sessionId}, {QStringLiteral("item_id"), itemId}},
                              error);
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonObject object = data->toObject();
    return Toggle{ChecklistJson::flag(object, QStringLiteral("completed")),
                  ChecklistJson::number(object, QStringLiteral("session_progress"))};
}

std::optional<QJsonObject> ChecklistService::refreshSession(const QString &sessionId)
{
    return objectRequest(QStringLiteral("refresh"), {{QStringLiteral("session_id"), sessionId}});
}

bool ChecklistService::completeSession(const QString &sessionId)
{
    // An answer alone is not enough: its `completed` flag must be set too, otherwise the active
    // session stays published.
    const auto object = objectRequest(QStringLiteral("complete"), {{QStringLiteral("session_id"), sessionId}});
    if (!object || !ChecklistJson::flag(*object, QStringLiteral("completed")))
        return false;
    setActiveSession(std::nullopt);
    return true;
}

// An empty list can mean no history or a failed request; the caller cannot tell them apart.
QList<HistoryEntry> ChecklistService::getHistory(const QString &checklistId, qint64 limit)
{
    const auto data = request(QStringLiteral("history"), QJsonObject{{QStringLiteral("id"), checklistId},
                                                                     {QStringLiteral("limit"), limit}});
    QList<HistoryEntry> entries;
    if (data && data->isArray())
        for (const QJsonObject &object : ChecklistJson::objectList(*data))
            entries.append(HistoryEntry::fromJson(object));
    return entries;
}

bool ChecklistService::archiveChecklist(const QString &checklistId)
{
    // This command takes the id as `checklist_id`, while get, start and delete take it as `id`.
    const auto object = objectRequest(QStringLiteral("archive"), {{QStringLiteral("checklist_id"), checklistId}});
    if (!object || !ChecklistJson::flag(*object, QStringLiteral("archived")))
        return false;
    // A second blocking request. Its outcome does not alter the result, since the archiving is
    // already confirmed.
    loadTemplates(false);
    return true;
}

bool ChecklistService::deleteChecklist(const QString &checklistId)
{
    const auto object = objectRequest(QStringLiteral("delete"), {{QStringLiteral("id"), checklistId}});
    if (!object || !ChecklistJson::flag(*object, QStringLiteral("deleted")))
        return false;
    loadTemplates(false);
    return true;
}

std::optional<ProjectPreview> ChecklistService::previewProject(const QString &checklistId, bool initialOnly,
                                                               const QStringList &initialBranches)
{
    QJsonObject params{{QStringLiteral("id"), checklistId}, {QStringLiteral("initial_only"), initialOnly}};
    // The key is left out for an empty list, so halvornd sees no branch choice instead of an empty
    // one.
    if (!initialBranches.isEmpty())
        params.insert(QStringLiteral("initial_branches"), QJsonArray::fromStringList(initialBranches));
    const auto object = objectRequest(QStringLiteral("preview_project"), params);
    if (!object)
        return std::nullopt;
    return ProjectPreview::fromJson(*object);
}

std::optional<Checklist> ChecklistService::createChecklistFromProject(const QString &projectId,
                                                                      const std::optional<QString> &slug,
                                                                      const std::optional<QString> &title,
                                                                      QString *error)
{
    // Only the project id is required. An empty slug or title is treated like one not given and is
    // not sent.
    QJsonObject params{{QStringLiteral("project_id"), projectId}};
    if (slug && !slug->isEmpty())
        params.insert(QStringLiteral("slug"), *slug);
    if (title && !title->isEmpty())
        params.insert(QStringLiteral("title"), *title);
    const auto data = request(QStringLiteral("from_project"), params, error);
    if (!data || !data->isObject())
        return std::nullopt;
    loadTemplates(false);
    return Checklist::fromJson(data->toObject());
}

QList<ConvertibleProject> ChecklistService::listConvertibleProjects(qint64 minTasks)
{
    const auto data = request(QStringLiteral("list_convertible"), QJsonObject{{QStringLiteral("min_tasks"), minTasks}});
    QList<ConvertibleProject> projects;
    if (!data || !data->isArray())
        return projects;
    for (const QJsonObject &object : ChecklistJson::objectList(*data)) {
        const QJsonValue id = object.value(QStringLiteral("project_id"));
        const QJsonValue title = object.value(QStringLiteral("title"));
        // Entries lacking a string id or title are skipped, not fatal: of three objects, one with
        // a number as title, two projects are returned.
        if (!id.isString() || !title.isString())
            continue;
        projects.append({id.toString(), title.toString(), ChecklistJson::integer(object, QStringLiteral("task_count"))});
    }
    return projects;
}

#include "moc_ChecklistService.cpp"
