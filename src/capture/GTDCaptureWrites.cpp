/*
 * Turns the form's values into requests to halvornd through the shared GTDOps and hands back
 * whether they succeeded. save() sends an edit to saveEdit(), and a new item to one of the two
 * create paths. The multi-task flow starts with startMultiTask(), whose project id is what the
 * later addTask() calls need. No state is kept between calls, so the caller holds that id.
 */
#include "capture/GTDCaptureWrites.h"

#include "capture/CaptureText.h"
#include "data/GTDOps.h"

namespace {

// Empty form text becomes "no value", so an untouched field is left out of the request instead of
// being sent as empty text.
std::optional<QString> fullCaptureText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

bool GTDCaptureWrites::save(const Item &item)
{
    if (item.isEdit)
        return saveEdit(item);
    return item.isProject ? createProjectItem(item) : createTask(item);
}

bool GTDCaptureWrites::createProjectItem(const Item &item)
{
    const GTDItemData &data = item.data;
    const auto id = GTDOps::shared().createProject(CaptureText::foldedTitle(data.title), data.areaId,
                                                   fullCaptureText(data.outcome), fullCaptureText(data.description));
    if (!id)
        return false;
    // The flags need the new id, so they follow as separate writes; the answer stays true whatever
    // these return, because the project already exists.
    if (data.isEvergreen)
        GTDOps::shared().setTaskProperty(*id, QStringLiteral("EVERGREEN"), QStringLiteral("t"));
    if (data.isFocus)
        GTDOps::shared().setTaskProperty(*id, QStringLiteral("FOCUS"), QStringLiteral("t"));
    return true;
}

bool GTDCaptureWrites::createTask(const Item &item)
{
    const GTDItemData &data = item.data;
    // A name typed while the state was WAITING may remain after the state changes; it is sent only
    // for a waiting task.
    const bool waiting = data.state == QLatin1String("WAITING");
    const auto id = GTDOps::shared().createTask(
        CaptureText::foldedTitle(data.title), data.state, fullCaptureText(data.areaId), fullCaptureText(data.projectId),
        fullCaptureText(data.outcome), std::nullopt, std::nullopt,
        item.withTagsAndFocus && !data.tags.isEmpty() ? std::optional<QStringList>(data.tags) : std::nullopt,
        waiting ? fullCaptureText(data.waitingFor) : std::nullopt);
    if (!id)
        return false;
    if (item.withTagsAndFocus && data.isFocus)
        GTDOps::shared().setTaskFocus(*id, true);
    return true;
}

bool GTDCaptureWrites::saveEdit(const Item &item)
{
    const GTDItemData &data = item.data;
    // Requires a task id: dereferencing an empty optional is undefined, so isEdit must be set only
    // with taskId.
    const QString id = *data.taskId;
    GTDOps::TaskUpdate update;
    update.title = CaptureText::foldedTitle(data.title);
    update.state = data.state;
    bool ok = GTDOps::shared().updateTask(id, update);
    // The call stands before "&& ok" so that the move is still tried when the update failed; an
    // empty area sends no move.
    if (!data.areaId.isEmpty())
        ok = GTDOps::shared().moveTaskToArea(id, data.areaId) && ok;
    if (item.isProject && item.evergreenChanged)
        ok = GTDOps::shared().setTaskProperty(id, QStringLiteral("EVERGREEN"),
                                              data.isEvergreen ? QStringLiteral("t") : QString())
            && ok;
    return ok;
}

GTDCaptureWrites::MultiTaskStart GTDCaptureWrites::startMultiTask(const GTDItemData &data)
{
    MultiTaskStart start;
    // Without an area the project goes where halvornd keeps projects
    // without one, and its tasks stay without an area.
    start.projectId = GTDOps::shared().createProject(CaptureText::foldedTitle(data.outcome), data.areaId);
    // A project id with taskCreated false tells the caller that the project exists but its first
    // task does not.
    if (start.projectId)
        start.taskCreated = addTask(data, *start.projectId);
    return start;
}

bool GTDCaptureWrites::addTask(const GTDItemData &data, const QString &projectId)
{
    return GTDOps::shared()
        .createTask(CaptureText::foldedTitle(data.title), data.state, fullCaptureText(data.areaId), projectId)
        .has_value();
}

std::optional<QString> GTDCaptureWrites::createProject(const QString &title, const QString &areaId)
{
    return GTDOps::shared().createProject(CaptureText::foldedTitle(title), areaId);
}
