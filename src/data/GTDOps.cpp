/*
 * Turns edits of tasks and projects into gtd commands for halvornd and tells the rest of the app
 * about them. A typical method opens an action scope, builds the parameters, sends, and on failure
 * logs and returns without a notice. On success it calls notifyChange(), which empties the cached
 * "gtd:" replies on the calling thread and then posts the change on the main thread. Methods that
 * delegate, such as setTaskFocus(), leave the notice to the method they call. Requests block the
 * caller until they are answered or fail.
 */
#include "data/GTDOps.h"

#include "data/GTDCache.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "data/InfoLog.h"
#include "data/SafeDateParser.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <mutex>

namespace {

using InfoLog::log;

QString tag(const char *text)
{
    return QStringLiteral("[GTDOps] ") + QLatin1String(text);
}

// Sends one gtd command; a reply's "data" is success.
std::optional<QJsonValue> send(const char *cmd, const QJsonObject &params)
{
    return HalvornClient::query(QStringLiteral("gtd"), QLatin1String(cmd), params);
}

// Projects are addressed with "task_id" too, so the project methods pass their project id through
// here.
QJsonObject withTask(const QString &id)
{
    return QJsonObject{{QStringLiteral("task_id"), id}};
}

// The flag travels as text: "t" for on and empty text for off. The key is still sent when the flag
// is off, so that a request can clear it.
QString focusText(bool focus)
{
    return focus ? QStringLiteral("t") : QString();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The new id of a "create": the data's "task_id" text.
std::optional<QString> createdId(const std::optional<QJsonValue> &data)
{
    // A reply without a text id counts as a failed creation, because the follow-up requests and
    // the notice need the id.
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonValue id = data->toObject().value(QStringLiteral("task_id"));
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

} // namespace

GTDOps &GTDOps::shared()
{
    static GTDOps instance;
    return instance;
}

// Call this only after halvornd accepted the write. The cache is emptied first, so an observer
// that reads in response to the notice cannot get the old entry. Emptying also raises the
// generations, which keeps a read that was in flight during the write from storing its reply
// through setIfCurrent().
void GTDOps::notifyChange(const GTDChangeInfo &info)
{
    log(tag("notifyChange posting .gtdDataDidChange for: ") + gtdChangeTypeText(info.type));
    // Emptied before returning, so a cached read right after the write goes
    // to halvornd.
    GTDCache::shared().invalidatePrefix(QStringLiteral("gtd:"));
    // The change record is captured by value, so the posted work does not depend on the caller's
    // object still existing.
    runOnMain(QCoreApplication::instance(), [info] {
        log(tag("Actually posting notification now"));
        NotificationCenter::instance().post(gtdDataDidChange, nullptr,
                                            QVariantMap{{QStringLiteral("info"), QVariant::fromValue(info)}});
    });
}

std::optional<QString> GTDOps::createTask(const QString &title, const QString &state,
                                          const std::optional<QString> &areaId,
                                          const std::optional<QString> &projectId,
                                          const std::optional<QString> &outcome,
                                          const std::optional<QDateTime> &scheduled,
                                          const std::optional<QDateTime> &deadline,
                                          const std::optional<QStringList> &tags,
                                          const std::optional<QString> &waitingFor)
{
    // Title and state are always sent. The optional texts and tags are added only when they hold
    // something, so an empty outcome is treated like none.
    QJsonObject params{{QStringLiteral("title"), title}, {QStringLiteral("state"), state}};
    if (outcome && !outcome->isEmpty())
        params.insert(QStringLiteral("outcome"), *outcome);
    if (tags && !tags->isEmpty())
        params.insert(QStringLiteral("tags"), QJsonArray::fromStringList(*tags));
    // Who is waited for has no parameter of its own; it is sent as the WAITING_FOR property.
    if (waitingFor && !waitingFor->isEmpty())
        params.insert(QStringLiteral("props"), QJsonObject{{QStringLiteral("WAITING_FOR"), *waitingFor}});
    // Only the local day is sent; the time of day is dropped.
    if (scheduled)
        params.insert(QStringLiteral("scheduled"), SafeDateParser::localDayString(*scheduled));
    if (deadline)
        params.insert(QStringLiteral("deadline"), SafeDateParser::localDayString(*deadline));

    // Neither area nor project is part of this request. Placing the task needs its id, which only
    // the reply supplies.
    const auto newId = createdId(send("create", params));
    if (!newId) {
        log(tag("createTask failed: ") + title);
        return std::nullopt;
    }
    log(tag("createTask success: ") + *newId + QStringLiteral(" - ") + title);
    if (areaId && !areaId->isEmpty()) {
        // The task exists by now, so the result of this placement does not change what
        // createTask() returns. With both an area and a project given, the area request goes first
        // and the project request second.
        send("refile_to_area", QJsonObject{{QStringLiteral("task_id"), *newId}, {QStringLiteral("area_id"), *areaId}});
        log(tag("refile_to_area: ") + *newId + QStringLiteral(" -> ") + *areaId);
    }
    if (projectId && !projectId->isEmpty()) {
        send("refile_task", QJsonObject{{QStringLiteral("task_id"), *newId}, {QStringLiteral("project_id"), *projectId}});
        log(tag("refile_task to project: ") + *newId + QStringLiteral(" -> ") + *projectId);
    }
    // Sent once, after the placement requests, so that observers reload when these are through
    // rather than between them.
    notifyChange(GTDChangeInfo{GTDChangeType::taskCreated, *newId, std::nullopt, areaId});
    return newId;
}

// Applies the fields set in the update and leaves the rest out of the request. DONE and CANCELLED
// have commands of their own, so such an update takes two requests: "complete" or "cancel" first,
// then "update" with the remaining fields. If the first is refused, the second is not sent. True
// means that every request succeeded.
bool GTDOps::updateTask(const QString &taskId, const TaskUpdate &u)
{
    const HalvornActionScope action(QStringLiteral("updateTask"), {taskId});
    // An unset state compares unequal to both texts, so an update without a state goes straight to
    // the "update" request.
    if (u.state == QLatin1String("DONE")) {
        if (!send("complete", withTask(taskId))) {
            log(tag("updateTask - complete command failed for DONE state"));
            return false;
        }
    } else if (u.state == QLatin1String("CANCELLED")) {
        if (!send("cancel", withTask(taskId))) {
            log(tag("updateTask - cancel command failed for CANCELLED state"));
            return false;
        }
    }

    QJsonObject params = withTask(taskId);
    // An unset field adds no key, while a field set to empty text is sent as empty. Callers can
    // therefore tell "leave alone" from "make empty".
    if (u.title)
        params.insert(QStringLiteral("title"), *u.title);
    if (u.description) {
        params.insert(QStringLiteral("description"), *u.description);
        log(tag("updateTask adding description: '") + *u.description + QLatin1Char('\''));
    }
    // The two closing states were handled by their own commands above and are not sent a second
    // time.
    if (u.state && *u.state != QLatin1String("DONE") && *u.state != QLatin1String("CANCELLED"))
        params.insert(QStringLiteral("state"), *u.state);
    if (u.areaId)
        params.insert(QStringLiteral("area_id"), *u.areaId);
    if (u.projectId)
        params.insert(QStringLiteral("project_id"), *u.projectId);
    if (u.focus)
        params.insert(QStringLiteral("focus"), focusText(*u.focus));
    if (u.tags)
        params.insert(QStringLiteral("tags"), QJsonArray::fromStringList(*u.tags));
    if (u.props && !u.props->isEmpty())
        params.insert(QStringLiteral("props"), *u.props);
    // A new date wins over the clear flag: with both set, the date is sent. Clearing is sent as
    // empty text, since leaving the key out would say nothing about the date. The deadline below
    // follows the same rule.
    if (u.scheduled) {
        const QString day = SafeDateParser::localDayString(*u.scheduled);
        params.insert(QStringLiteral("scheduled"), day);
        log(tag("updateTask setting scheduled: ") + day);
    } else if (u.clearScheduled) {
        params.insert(QStringLiteral("scheduled"), QString());
        log(tag("updateTask clearing scheduled"));
    }
    if (u.deadline) {
        const QString day = SafeDateParser::localDayString(*u.deadline);
        params.insert(QStringLiteral("deadline"), day);
        log(tag("updateTask setting deadline: ") + day);
    } else if (u.clearDeadline) {
        params.insert(QStringLiteral("deadline"), QString());
        log(tag("updateTask clearing deadline"));
    }
    log(tag("updateTask params: ") + QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));

    // Sent even when no field besides the id is left, as after a plain change to DONE.
    if (!send("update", params)) {
        log(tag("updateTask failed: ") + taskId);
        return false;
    }
    log(tag("updateTask success: ") + taskId);
    notifyChange(GTDChangeInfo{GTDChangeType::taskUpdated, taskId, std::nullopt, std::nullopt});
    return true;
}

// Sends the "complete" command alone and announces taskCompleted. updateTask() with state DONE
// also completes a task, but adds an "update" request and announces taskUpdated.
bool GTDOps::completeTask(const QString &taskId)
{
    const HalvornActionScope action(QStringLiteral("completeTask"), {taskId});
    if (!send("complete", withTask(taskId))) {
        log(tag("completeTask failed: ") + taskId);
        return false;
    }
    log(tag("completeTask success: ") + taskId);
    notifyChange(GTDChangeInfo{GTDChangeType::taskCompleted, taskId, std::nullopt, std::nullopt});
    return true;
}

bool GTDOps::uncompleteTask(const QString &taskId)
{
    const HalvornActionScope action(QStringLiteral("uncompleteTask"), {taskId});
    TaskUpdate update;
    update.state = QStringLiteral("TODO");
    return updateTask(taskId, update);
}

bool GTDOps::toggleTaskComplete(const QString &taskId, const QString &currentState)
{
    return currentState == QLatin1String("DONE") ? uncompleteTask(taskId) : completeTask(taskId);
}

bool GTDOps::setTaskState(const QString &taskId, const QString &state)
{
    const HalvornActionScope action(QStringLiteral("setTaskState"), {taskId});
    log(tag("setTaskState called: taskId=") + taskId + QStringLiteral(", state=") + state);
    TaskUpdate update;
    update.state = state;
    // Choosing NEXT also schedules the task for today. The task's present date is not looked at,
    // so one set earlier is replaced in the request by today's.
    if (state == QLatin1String("NEXT")) {
        log(tag("NEXT state - adding scheduled date"));
        update.scheduled = QDateTime::currentDateTime();
    }
    return updateTask(taskId, update);
}

// Flips the value the caller shows. If that value is out of date, the request repeats the state
// the task already has.
bool GTDOps::toggleTaskFocus(const QString &taskId, bool currentFocus)
{
    return setTaskFocus(taskId, !currentFocus);
}

// Uses the "refile_to_area" command instead of setting "area_id" through updateTask(), and
// announces taskMoved with the target area, so observers learn where the task went.
bool GTDOps::moveTaskToArea(const QString &taskId, const QString &areaId)
{
    const HalvornActionScope action(QStringLiteral("moveTaskToArea"), {taskId});
    log(tag("moveTaskToArea called: taskId=") + taskId + QStringLiteral(", areaId=") + areaId);
    const QString detail = taskId + QStringLiteral(" -> ") + areaId;
    if (!send("refile_to_area", QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("area_id"), areaId}})) {
        log(tag("moveTaskToArea failed: ") + detail);
        return false;
    }
    log(tag("moveTaskToArea success: ") + detail);
    notifyChange(GTDChangeInfo{GTDChangeType::taskMoved, taskId, std::nullopt, areaId});
    return true;
}

bool GTDOps::moveTaskToProject(const QString &taskId, const QString &projectId)
{
    const HalvornActionScope action(QStringLiteral("moveTaskToProject"), {taskId});
    // An empty project id means "take it out of its project". There is no target to refile to, so
    // this is an "update" with an empty "project_id", and the notice carries no project.
    if (projectId.isEmpty()) {
        if (!send("update", QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("project_id"), QString()}})) {
            log(tag("removeFromProject failed: ") + taskId);
            return false;
        }
        log(tag("removeFromProject success: ") + taskId);
        notifyChange(GTDChangeInfo{GTDChangeType::taskMoved, taskId, std::nullopt, std::nullopt});
        return true;
    }
    const QString detail = taskId + QStringLiteral(" -> ") + projectId;
    if (!send("refile_task", QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("project_id"), projectId}})) {
        log(tag("moveTaskToProject failed: ") + detail);
        return false;
    }
    log(tag("moveTaskToProject success: ") + detail);
    notifyChange(GTDChangeInfo{GTDChangeType::taskMoved, taskId, projectId, std::nullopt});
    return true;
}

bool GTDOps::deleteTask(const QString &taskId, bool hard)
{
    const HalvornActionScope action(QStringLiteral("deleteTask"), {taskId});
    QJsonObject params = withTask(taskId);
    // The key is present only for a hard delete; a normal delete sends just the id.
    if (hard)
        params.insert(QStringLiteral("hard"), true);
    if (!send("delete", params)) {
        log(tag("deleteTask failed: ") + taskId);
        return false;
    }
    log(tag("deleteTask success: ") + taskId + QStringLiteral(" (hard: ") + boolText(hard) + QLatin1Char(')'));
    notifyChange(GTDChangeInfo{GTDChangeType::taskDeleted, taskId, std::nullopt, std::nullopt});
    return true;
}

// Goes through the client's own reorder call rather than send(), because its outcome carries an
// error text for the log. An empty project id is passed on as no project, both in the request and
// in the notice.
bool GTDOps::reorderTask(const QString &taskId, const QString &afterTaskId, const QString &projectId)
{
    const HalvornActionScope action(QStringLiteral("reorderTask"), {taskId});
    const HalvornOutcome outcome = HalvornClient::reorderTask(
        taskId, afterTaskId, projectId.isEmpty() ? std::nullopt : std::optional<QString>(projectId));
    if (!outcome.success) {
        log(tag("reorderTask failed: ") + taskId + QStringLiteral(" - ") + outcome.error.value_or(QString()));
        return false;
    }
    log(tag("reorderTask success: ") + taskId + QStringLiteral(" after ") + afterTaskId);
    notifyChange(GTDChangeInfo{GTDChangeType::taskMoved, taskId,
                               projectId.isEmpty() ? std::nullopt : std::optional<QString>(projectId), std::nullopt});
    return true;
}

// A project is created with the same "create" command as a task and differs by its PROJECT state.
// The area is part of that request, so no refile follows, unlike in createTask().
std::optional<QString> GTDOps::createProject(const QString &title, const QString &areaId,
                                             const std::optional<QString> &outcome,
                                             const std::optional<QString> &description,
                                             const std::optional<QDateTime> &deadline)
{
    QJsonObject params{{QStringLiteral("title"), title},
                       {QStringLiteral("state"), QStringLiteral("PROJECT")},
                       {QStringLiteral("area_id"), areaId}};
    if (outcome && !outcome->isEmpty())
        params.insert(QStringLiteral("outcome"), *outcome);
    if (deadline)
        params.insert(QStringLiteral("deadline"), formatISO8601(*deadline));

    const auto newId = createdId(send("create", params));
    if (!newId) {
        log(tag("createProject failed: ") + title);
        return std::nullopt;
    }
    // The description is stored as a property by a second request, which needs the new id. The
    // project exists already, so the result of this request does not change the returned id.
    if (description && !description->isEmpty()) {
        send("update", QJsonObject{{QStringLiteral("task_id"), *newId},
                                   {QStringLiteral("props"), QJsonObject{{QStringLiteral("DESCRIPTION"), *description}}}});
    }
    log(tag("createProject success: ") + *newId + QStringLiteral(" - ") + title);
    notifyChange(GTDChangeInfo{GTDChangeType::projectCreated, std::nullopt, *newId, areaId});
    return newId;
}

// Like updateTask(), sends only the fields that are set, but always in a single request. It has no
// state field; completing goes through completeProject().
bool GTDOps::updateProject(const QString &projectId, const ProjectUpdate &u)
{
    const HalvornActionScope action(QStringLiteral("updateProject"), {projectId});
    QJsonObject params = withTask(projectId);
    if (u.title)
        params.insert(QStringLiteral("title"), *u.title);
    if (u.focus)
        params.insert(QStringLiteral("focus"), focusText(*u.focus));
    if (u.description)
        params.insert(QStringLiteral("description"), *u.description);
    if (u.areaId)
        params.insert(QStringLiteral("area_id"), *u.areaId);
    // The outcome travels as the OUTCOME property here, whereas createProject() sends it as a
    // parameter. The "props" key is left out when there is no outcome to set.
    QJsonObject props;
    if (u.outcome)
        props.insert(QStringLiteral("OUTCOME"), *u.outcome);
    if (!props.isEmpty())
        params.insert(QStringLiteral("props"), props);
    // As for tasks, a given deadline wins over the clear flag, and clearing sends empty text.
    if (u.deadline)
        params.insert(QStringLiteral("deadline"), formatISO8601(*u.deadline));
    else if (u.clearDeadline)
        params.insert(QStringLiteral("deadline"), QString());

    if (!send("update", params)) {
        log(tag("updateProject failed: ") + projectId);
        return false;
    }
    log(tag("updateProject success: ") + projectId);
    notifyChange(GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, projectId, std::nullopt});
    return true;
}

// The same "complete" command as for a task; only the notice differs, naming the item as a project
// so that observers can tell the two apart.
bool GTDOps::completeProject(const QString &projectId)
{
    const HalvornActionScope action(QStringLiteral("completeProject"), {projectId});
    if (!send("complete", withTask(projectId))) {
        log(tag("completeProject failed: ") + projectId);
        return false;
    }
    log(tag("completeProject success: ") + projectId);
    notifyChange(GTDChangeInfo{GTDChangeType::projectCompleted, std::nullopt, projectId, std::nullopt});
    return true;
}

bool GTDOps::toggleProjectFocus(const QString &projectId, bool currentFocus)
{
    return setProjectFocus(projectId, !currentFocus);
}

// The change kinds have no "moved" for projects, so this is announced as projectUpdated with the
// target area attached.
bool GTDOps::moveProjectToArea(const QString &projectId, const QString &areaId)
{
    const HalvornActionScope action(QStringLiteral("moveProjectToArea"), {projectId});
    const QString detail = projectId + QStringLiteral(" -> ") + areaId;
    if (!send("refile_to_area", QJsonObject{{QStringLiteral("task_id"), projectId}, {QStringLiteral("area_id"), areaId}})) {
        log(tag("moveProjectToArea failed: ") + detail);
        return false;
    }
    log(tag("moveProjectToArea success: ") + detail);
    notifyChange(GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, projectId, areaId});
    return true;
}

// Shares the "delete" command with deleteTask(), including the rule that "hard" is sent only when
// true.
bool GTDOps::deleteProject(const QString &projectId, bool hard)
{
    const HalvornActionScope action(QStringLiteral("deleteProject"), {projectId});
    QJsonObject params = withTask(projectId);
    if (hard)
        params.insert(QStringLiteral("hard"), true);
    if (!send("delete", params)) {
        log(tag("deleteProject failed: ") + projectId);
        return false;
    }
    log(tag("deleteProject success: ") + projectId);
    notifyChange(GTDChangeInfo{GTDChangeType::projectDeleted, std::nullopt, projectId, std::nullopt});
    return true;
}

// Announced as taskDeleted, since there is no change kind for archiving. An observer cannot tell
// an archived task from a deleted one by the notice alone.
bool GTDOps::archiveTask(const QString &taskId)
{
    const HalvornActionScope action(QStringLiteral("archiveTask"), {taskId});
    if (!send("archive_task", withTask(taskId))) {
        log(tag("archiveTask failed: ") + taskId);
        return false;
    }
    log(tag("archiveTask success: ") + taskId);
    notifyChange(GTDChangeInfo{GTDChangeType::taskDeleted, taskId, std::nullopt, std::nullopt});
    return true;
}

// Follows archiveTask(): a command of its own, but the notice of a deletion, here projectDeleted.
bool GTDOps::archiveProject(const QString &projectId)
{
    const HalvornActionScope action(QStringLiteral("archiveProject"), {projectId});
    if (!send("archive_project", withTask(projectId))) {
        log(tag("archiveProject failed: ") + projectId);
        return false;
    }
    log(tag("archiveProject success: ") + projectId);
    notifyChange(GTDChangeInfo{GTDChangeType::projectDeleted, std::nullopt, projectId, std::nullopt});
    return true;
}

// The item is announced as an updated task under the given id. Archived replies cached under
// "gtd:" are dropped along with the others.
bool GTDOps::restoreFromArchive(const QString &taskId)
{
    const HalvornActionScope action(QStringLiteral("restoreFromArchive"), {taskId});
    if (!send("restore_from_archive", withTask(taskId))) {
        log(tag("restoreFromArchive failed: ") + taskId);
        return false;
    }
    log(tag("restoreFromArchive success: ") + taskId);
    notifyChange(GTDChangeInfo{GTDChangeType::taskUpdated, taskId, std::nullopt, std::nullopt});
    return true;
}

// Sends one property and names no other. The value is passed as it is, so empty text reaches
// halvornd as an empty value.
bool GTDOps::setTaskProperty(const QString &taskId, const QString &key, const QString &value)
{
    const HalvornActionScope action(QStringLiteral("setTaskProperty"), {taskId});
    QJsonObject params = withTask(taskId);
    params.insert(QStringLiteral("props"), QJsonObject{{key, value}});
    if (!send("update", params)) {
        log(tag("setTaskProperty failed: ") + taskId + QLatin1Char('.') + key);
        return false;
    }
    log(tag("setTaskProperty success: ") + taskId + QLatin1Char('.') + key + QStringLiteral(" = ") + value);
    notifyChange(GTDChangeInfo{GTDChangeType::taskUpdated, taskId, std::nullopt, std::nullopt});
    return true;
}

// Needs no notice of its own, because updateTask() posts one on success; a second call here would
// announce the change twice.
bool GTDOps::setTaskFocus(const QString &taskId, bool focus)
{
    const HalvornActionScope action(QStringLiteral("setTaskFocus"), {taskId});
    TaskUpdate update;
    update.focus = focus;
    return updateTask(taskId, update);
}

// Sends the request itself rather than using updateTask(), whose notice would name the project as
// a task.
bool GTDOps::setProjectFocus(const QString &projectId, bool focus)
{
    const HalvornActionScope action(QStringLiteral("setProjectFocus"), {projectId});
    QJsonObject params = withTask(projectId);
    params.insert(QStringLiteral("focus"), focusText(focus));
    if (!send("update", params)) {
        log(tag("setProjectFocus failed: ") + projectId);
        return false;
    }
    log(tag("setProjectFocus success: ") + projectId + QStringLiteral(" = ") + boolText(focus));
    notifyChange(GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, projectId, std::nullopt});
    return true;
}

// Stored as the EVERGREEN property inside "props", not as a top-level parameter like focus, but
// with the same "t" or empty text.
bool GTDOps::setProjectEvergreen(const QString &projectId, bool evergreen)
{
    const HalvornActionScope action(QStringLiteral("setProjectEvergreen"), {projectId});
    QJsonObject params = withTask(projectId);
    params.insert(QStringLiteral("props"), QJsonObject{{QStringLiteral("EVERGREEN"), focusText(evergreen)}});
    if (!send("update", params)) {
        log(tag("setProjectEvergreen failed: ") + projectId);
        return false;
    }
    log(tag("setProjectEvergreen success: ") + projectId + QStringLiteral(" = ") + boolText(evergreen));
    notifyChange(GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, projectId, std::nullopt});
    return true;
}

namespace {

// Guards the opener below, which may be replaced on one thread while another is about to use it.
std::mutex g_openerLock;
GTDOps::EditorOpener g_opener;

} // namespace

// Replaces any opener set before. An empty function removes it, after which openInEditor() only
// logs.
void GTDOps::setEditorOpener(EditorOpener opener)
{
    std::lock_guard guard(g_openerLock);
    g_opener = std::move(opener);
}

// The general way to send a gtd command that has no method here. The caller supplies the notice as
// well, and it is posted unchanged if the command succeeds.
bool GTDOps::sendTaskRequest(const QString &cmd, const QJsonObject &params, const GTDChangeInfo &info)
{
    // The action is tied to the first id found: "task_id" from the parameters, then the task id of
    // the notice, then its project id. With none of them the scope gets an empty id.
    QString item = params.value(QStringLiteral("task_id")).toString();
    if (item.isEmpty())
        item = info.taskId.value_or(info.projectId.value_or(QString()));
    const HalvornActionScope action(cmd, {item});
    const QString detail = cmd + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    if (!HalvornClient::query(QStringLiteral("gtd"), cmd, params)) {
        log(tag("request failed: ") + detail);
        return false;
    }
    log(tag("request success: ") + detail);
    notifyChange(info);
    return true;
}

// Returns the whole reply object on success. The reason is optional for the caller: pass null to
// ignore it. Otherwise it is empty after a success, and also after a failure that halvornd gave no
// reason for.
std::optional<QJsonObject> GTDOps::createProjectFromChecklist(const QJsonObject &params, QString *reason)
{
    const QString detail = QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    const HalvornOutcome outcome =
        HalvornClient::typed(HalvornRequest{QStringLiteral("checklist"), QStringLiteral("to_project"), params});
    // Cleared before the outcome is looked at, so text from an earlier call cannot be mistaken for
    // the reason of this one.
    if (reason)
        reason->clear();
    // A successful reply that is not an object also counts as a failure, and then the reason stays
    // empty.
    if (!outcome.success || !outcome.data.isObject()) {
        // Only a refusal halvornd answered with has a reason of its own.
        const QString why = outcome.answered && !outcome.success ? outcome.error.value_or(QString()) : QString();
        if (reason)
            *reason = why;
        log(tag("createProjectFromChecklist failed: ") + detail
            + (why.isEmpty() ? QString() : QStringLiteral(" - ") + why));
        return std::nullopt;
    }
    const QJsonObject reply = outcome.data.toObject();
    // A missing id does not turn the success into a failure: the project is still announced, just
    // without an id.
    const QJsonValue projectId = reply.value(QStringLiteral("project_id"));
    log(tag("createProjectFromChecklist success: ") + detail);
    notifyChange(GTDChangeInfo{GTDChangeType::projectCreated, std::nullopt,
                               projectId.isString() ? std::optional<QString>(projectId.toString()) : std::nullopt,
                               std::nullopt});
    return reply;
}

void GTDOps::openInEditor(const QString &file, qint64 line)
{
    EditorOpener opener;
    {
        // The opener is copied under the lock and called after the lock is released. Called
        // inside, an opener that itself calls setEditorOpener() would deadlock, and a slow one
        // would hold up other threads. A replacement made meanwhile takes effect from the next
        // call.
        std::lock_guard guard(g_openerLock);
        opener = g_opener;
    }
    if (!opener) {
        log(tag("openInEditor: no editor opener installed for ") + file);
        return;
    }
    opener(file, line);
}

// For changes that cannot be pinned to one item: the notice carries no ids, so observers have
// nothing to narrow their reload by. The cache is emptied just as for a single change.
void GTDOps::notifyBulkChange()
{
    notifyChange(GTDChangeInfo{GTDChangeType::bulkChange, std::nullopt, std::nullopt, std::nullopt});
}
