/*
 * Holds the focus screen's data and fills it by a round trip: load() queries and groups the rows
 * on a background thread, then swaps the finished lists in on the main thread and emits changed().
 * The toggles hand their write to change(), which runs it in the background and then calls load(),
 * so what is shown comes from a fresh read and not from a local edit. The members are touched on
 * the main thread alone; the background work carries copies and a guarded pointer.
 */
#include "review/FocusViewModel.h"

#include "base/L.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "home/AppState.h"
#include "platform/Dispatch.h"
#include "review/AgendaRules.h"
#include "review/FocusBuilder.h"

#include <QPointer>

namespace {
// A failed query stays nullopt here and is not turned into an empty list, which lets load() tell a
// failure from having no rows.
std::optional<QJsonArray> focusRows(const std::optional<QJsonValue> &data)
{
    return data ? AgendaRules::objectRows(*data) : std::nullopt;
}
} // namespace

FocusViewModel::FocusViewModel(QObject *parent)
    : QObject(parent)
{
}

qint64 FocusViewModel::totalProjects() const
{
    qint64 total = 0;
    for (const FocusAreaItem &area : m_areas)
        total += area.projects.size();
    return total;
}

// Adds sizes without looking for duplicates: 2 single tasks and projects with 3 and 4 tasks give
// 9.
qint64 FocusViewModel::totalTasks() const
{
    qint64 total = m_tasks.size();
    for (const FocusAreaItem &area : m_areas)
        for (const FocusProjectData &project : area.projects)
            total += project.tasks.size();
    return total;
}

void FocusViewModel::load()
{
    m_loading = true;
    // If load 2 starts while load 1 is still reading, load 1 comes back with 1 against a newest of
    // 2 and is dropped; m_loading then stays true until load 2 publishes.
    const quint64 generation = ++m_generation;
    Q_EMIT changed();
    runInBackground([guard = QPointer<FocusViewModel>(this), generation] {
        const auto areas = CachedHalvornClient::configAreas(false);
        const auto projects = focusRows(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")));
        // One task list serves both the projects' tasks and the focus tasks.
        const auto tasks = focusRows(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")));
        QList<FocusAreaItem> grouped = FocusBuilder::areas(areas, projects, tasks);
        QList<FocusTaskData> single = FocusBuilder::focusTasks(tasks);
        const bool failed = !projects || !tasks;
        runOnMain(guard, [guard, generation, failed, grouped = std::move(grouped), single = std::move(single)]() mutable {
            FocusViewModel *self = guard.data();
            if (generation != self->m_generation)
                return;
            self->m_areas = std::move(grouped);
            self->m_tasks = std::move(single);
            self->m_loadFailed = failed;
            self->m_loading = false;
            ++self->m_published;
            Q_EMIT self->changed();
        });
    });
}

void FocusViewModel::change(std::function<bool()> write, const QString &failure, bool reloadCounts)
{
    runInBackground([guard = QPointer<FocusViewModel>(this), write = std::move(write), failure, reloadCounts] {
        const HalvornActionScope::Result result = HalvornActionScope::track(write);
        runOnMain(guard, [guard, result, failure, reloadCounts] {
            FocusViewModel *self = guard.data();
            const bool ok = result.ok;
            if (!ok) // with no answer, the change may still be made
                Q_EMIT self->changeFailed(result.unanswered ? L::ContextMenu::writeUnansweredMessage() : failure);
            // Reloads after a failed write too, since a write that got no answer may have taken
            // effect; the counts are reloaded only on success.
            self->load();
            if (ok && reloadCounts)
                AppState::shared().loadData();
        });
    });
}

void FocusViewModel::toggleProjectFocus(const FocusProjectData &project)
{
    // The id is copied because the write runs later on another thread, when a reload may have
    // replaced the list that `project` refers to.
    const QString id = project.id;
    change([id] { return GTDOps::shared().setProjectFocus(id, false); }, L::Focus::changeFailed(project.title), true);
}

void FocusViewModel::toggleTaskFocus(const FocusTaskData &task)
{
    const QString id = task.id;
    change(
        [id] {
            // Clearing the property removes FOCUS from the heading.
            return GTDOps::shared().sendTaskRequest(
                QStringLiteral("set_property"),
                QJsonObject{{QStringLiteral("task_id"), id},
                            {QStringLiteral("property"), QStringLiteral("FOCUS")},
                            {QStringLiteral("value"), QString()}},
                GTDChangeInfo{GTDChangeType::taskUpdated, id, std::nullopt, std::nullopt});
        },
        L::Focus::changeFailed(task.title), true);
}

void FocusViewModel::toggleTaskComplete(const FocusTaskData &task)
{
    const QString id = task.id;
    change([id] { return GTDOps::shared().completeTask(id); }, L::Focus::changeFailed(task.title), false);
}

#include "moc_FocusViewModel.cpp"
