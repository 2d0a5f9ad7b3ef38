/*
 * Loads, publishes and changes the project data behind the projects screen. A load gathers
 * projects, review health, areas and task titles on background threads, builds the search index
 * there, and hands it all to the GUI thread in one step, where a generation number decides whether
 * it still counts. Changes run in the background too, and a successful one starts a new load.
 * Announced data changes lead to the same load through a short single-shot timer. The member state
 * is read and written on the model's own thread, so background code carries copies and a guarded
 * pointer.
 */
#include "projects/ProjectsViewModel.h"

#include "base/L.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "data/ProjectListReader.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "projects/ProjectSearchIndex.h"

#include <QJsonObject>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <future>

namespace {
void diagnostic(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}
} // namespace

ProjectsViewModel::ProjectsViewModel(QObject *parent)
    : QObject(parent)
    , m_reloadTimer(this)
{
    diagnostic(QStringLiteral("[ProjectsViewModel] init called"));
    // Every announced change, made on this screen or elsewhere, reloads once
    // its burst is over (a board move announces the move, then halvornd's
    // index follows).
    m_reloadTimer.setSingleShot(true);
    // Each start() begins the wait anew, so announcements at 0, 60 and 120 ms lead to one load at
    // about 220 ms.
    m_reloadTimer.setInterval(100);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        // Before the first load is asked for, announcements load nothing. One that arrives while a
        // load is running starts another, since the running one may have read the data before the
        // change.
        if (m_loaded || m_loading)
            loadProjects();
    });
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // Observers run on the posting thread; the timer lives on ours.
        if (QThread::currentThread() == thread())
            m_reloadTimer.start();
        else
            runOnMain(this, [this] { m_reloadTimer.start(); });
    });
}

// Turns the review, an object with one array of entries per category, into a lookup by task id.
// Anything but an object gives an empty table, and a category that is missing or no array is
// skipped.
QHash<QString, ProjectHealth> ProjectsViewModel::healthTable(const QJsonValue &review)
{
    QHash<QString, ProjectHealth> table;
    if (!review.isObject())
        return table;
    const QJsonObject report = review.toObject();
    for (ProjectHealth health : projectHealthAllCases()) {
        const QJsonValue entries = report.value(projectHealthRawValue(health));
        if (!entries.isArray())
            continue;
        for (const QJsonValue &entry : entries.toArray()) {
            // An entry that is no object, or has no text id, yields a non-string value here and is
            // passed over.
            const QJsonValue id = entry.toObject().value(QStringLiteral("task_id"));
            if (id.isString())
                table.insert(id.toString(), health);
        }
    }
    return table;
}

// Groups the rows by project and joins their titles in row order: rows "Buy paint" and "Call back"
// of project p1 become p1 with "Buy paint Call back".
QHash<QString, QString> ProjectsViewModel::taskTitles(const QJsonArray &rows)
{
    QHash<QString, QString> titles;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        QString key;
        const QJsonValue projectId = row.value(QStringLiteral("project_id"));
        // A text project_id decides even when it is empty; the PROJECT property is looked at only
        // when project_id is missing or not text.
        if (projectId.isString())
            key = projectId.toString();
        else
            key = row.value(QStringLiteral("properties")).toObject().value(QStringLiteral("PROJECT")).toString();
        // Rows that name no project, or "..", add nothing to the table.
        if (key.isEmpty() || key == QLatin1String(".."))
            continue;
        const QString title = row.value(QStringLiteral("title")).toString();
        auto it = titles.find(key);
        if (it == titles.end())
            titles.insert(key, title);
        else
            *it += QLatin1Char(' ') + title;
    }
    return titles;
}

QHash<QString, QString> ProjectsViewModel::fetchTaskTitles()
{
    // halvornd joins the titles itself; a daemon without that request
    // answers with a failure, and the whole task list serves instead.
    const auto joined = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("project_task_titles"));
    // An empty object still counts as an answer and gives an empty table; the fallback is for a
    // failed request or a reply of another kind.
    if (joined && joined->isObject()) {
        QHash<QString, QString> titles;
        const QJsonObject object = joined->toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (it.value().isString())
                titles.insert(it.key(), it.value().toString());
        return titles;
    }
    const auto rows = CachedHalvornClient::tasks(false);
    // When the task list cannot be read either, the table is empty and the load goes on, so a
    // failure here costs the titles but not the projects.
    return rows ? taskTitles(*rows) : QHash<QString, QString>();
}

const ProjectSearchIndex &ProjectsViewModel::searchIndex() const
{
    // Lets the method return a reference before any load has been published. The reference to a
    // real index holds only until the next load replaces m_searchIndex, so it should not be kept
    // across loads.
    static const ProjectSearchIndex none;
    return m_searchIndex ? *m_searchIndex : none;
}

// Joins two replies: without the projects there is no result, while without the review the
// projects are still returned, with the health the reader gave them.
std::optional<QList<ProjectItem>> ProjectsViewModel::fetchProjects()
{
    // The review is asked for while the projects are read.
    auto reviewReply = std::async(std::launch::async, [] {
        return HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("review_projects"));
    });
    // Only the members the records are built from, in the compact form
    // (without the next actions the whole rows carry), read straight from
    // the reply's bytes.
    std::optional<QList<ProjectItem>> read;
    if (const auto reply = HalvornClient::exchange(ProjectListReader::request()))
        read = ProjectListReader::read(*reply);
    // Collected before the failure check; leaving early would save no time, because the future of
    // std::async waits for its thread when destroyed.
    const auto review = reviewReply.get();
    if (!read)
        return std::nullopt;
    QList<ProjectItem> items = std::move(*read);
    if (!review)
        return items;
    const QHash<QString, ProjectHealth> table = healthTable(*review);
    for (ProjectItem &item : items) {
        const auto it = table.constFind(item.taskId);
        // A project the review does not list keeps the health it was read with.
        if (it != table.constEnd())
            item.health = *it;
    }
    return items;
}

// Starts a load and returns at once. The results arrive later through changed(), unless a newer
// load has been started by then.
void ProjectsViewModel::loadProjects()
{
    diagnostic(QStringLiteral("[ProjectsView] loadProjects called"));
    m_reloadTimer.stop();   // this load reads every change announced so far
    // The newest number wins whatever the order of the replies: if load 2 starts while load 1
    // runs, load 1 finds 1 against 2 and publishes nothing, even when it finishes last.
    const quint64 generation = ++m_generation;
    // Overlapping loads announce the start once. A superseded load leaves m_loading set, and the
    // newest one clears it, so each loadingChanged(true) is matched by one false.
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged(true);
    }
    // The model may be destroyed while the background work runs; the pointer is then null when the
    // result reaches the GUI thread, and the result is dropped.
    QPointer<ProjectsViewModel> self(this);
    runInBackground([self, generation] {
        diagnostic(QStringLiteral("[ProjectsView] Loading from daemon..."));
        // The three reads go to halvornd at once.
        auto areasReply = std::async(std::launch::async, [] { return GTDReads::listAreas(false); });
        auto titlesReply = std::async(std::launch::async, [] { return fetchTaskTitles(); });
        // Runs on this worker thread while the areas and titles are read on their own; the two
        // get() calls below then wait for whichever is still out.
        std::optional<QList<ProjectItem>> fetched = fetchProjects();
        QList<AreaOption> areas = areasReply.get();
        QHash<QString, QString> titles = titlesReply.get();
        if (!fetched) {
            // The screen keeps what it showed and says the load failed,
            // rather than showing no projects as if there were none.
            diagnostic(QStringLiteral("[ProjectsView] The projects could not be read"));
            runOnMain(self, [self, generation] {
                if (!self || generation != self->m_generation)
                    return;
                // Only the failure and loading flags change here; the lists, the load count and
                // m_loaded stay as the last published load left them.
                self->m_failed = true;
                self->m_loading = false;
                Q_EMIT self->changed();
                Q_EMIT self->loadingChanged(false);
            });
            return;
        }
        QList<ProjectItem> projects = std::move(*fetched);
        // Built here to keep the work off the GUI thread, and before the projects are moved into
        // the closure below, which would leave the list empty.
        auto index = std::make_shared<const ProjectSearchIndex>(projects, titles);
        diagnostic(QStringLiteral("[ProjectsView] Got %1 projects, %2 areas, %3 project task maps")
                       .arg(projects.size())
                       .arg(areas.size())
                       .arg(titles.size()));
        runOnMain(self, [self, generation, projects = std::move(projects), areas = std::move(areas),
                         titles = std::move(titles), index = std::move(index)] {
            if (!self || generation != self->m_generation)
                return;
            // All members are replaced before changed() is emitted, so a slot sees projects,
            // areas, titles and index of the same load, with the count raised and isLoading()
            // already false.
            self->m_projects = projects;
            self->m_areas = areas;
            self->m_taskTitles = titles;
            self->m_searchIndex = index;
            ++self->m_loads;
            self->m_loaded = true;
            self->m_failed = false;
            self->m_loading = false;
            Q_EMIT self->changed();
            Q_EMIT self->loadingChanged(false);
            diagnostic(QStringLiteral("[ProjectsView] State updated"));
        });
    });
}

// Common path of the simple changes: the change runs in the background and its outcome returns to
// the GUI thread. If the model is gone by then, neither the reload nor the callback happens.
void ProjectsViewModel::runChange(std::function<bool()> change, Done done)
{
    QPointer<ProjectsViewModel> self(this);
    runInBackground([self, change = std::move(change), done = std::move(done)] {
        const HalvornActionScope::Result result = HalvornActionScope::track(change);
        runOnMain(self, [self, result, done] {
            if (!self)
                return;
            const bool ok = result.ok;
            // The reload starts before the callback, so the callback finds isLoading() true and
            // the lists still as they were before the change.
            if (ok)
                self->loadProjects();
            // The callback may be empty. A request left unanswered gets its own message, because
            // its outcome is unknown rather than refused.
            if (done)
                done(ok, ok                  ? QString()
                         : result.unanswered ? L::ContextMenu::writeUnansweredMessage()
                                             : L::text(QStringLiteral("projects.changeFailed")));
        });
    });
}

void ProjectsViewModel::createProject(const NewProject &project, Done done)
{
    runChange(
        [project] {
            // One action on what was entered: the same project created again
            // after a time-out repeats the first try's request ids, and
            // halvornd answers them with the first outcome.
            const QString entered = QStringList{project.title, project.description, project.areaId,
                                                project.scheduled ? project.scheduled->toString(Qt::ISODate) : QString(),
                                                project.deadline ? project.deadline->toString(Qt::ISODate) : QString()}
                                        .join(QLatin1Char('\x1f'));
            // The separator keeps title "ab" with description "c" apart from title "a" with "bc".
            // The scope object lives until the closure returns, so it spans both the creation and
            // the date update.
            const HalvornActionScope action(QStringLiteral("createProject"), {entered});
            const auto id = GTDOps::shared().createProject(project.title, project.areaId, project.description,
                                                           std::nullopt, project.deadline);
            if (!id)
                return false;
            // The defer date goes on in a second step, as a task's date.
            if (project.scheduled) {
                GTDOps::TaskUpdate update;
                update.scheduled = project.scheduled;
                GTDOps::shared().updateTask(*id, update);
            }
            return true;
        },
        std::move(done));
}

// Works in up to three steps off the GUI thread: compare with the stored project, send the changed
// fields, move the area. A clash ends it through the conflicted callback alone, with no reload and
// no call of done.
void ProjectsViewModel::updateProject(const ProjectEdit &edit, const ProjectItem &before, Done done,
                                      Conflicted conflicted)
{
    const QJsonObject params = edit.updateParams(before);
    const QString taskId = edit.project.taskId;
    const QString newArea = edit.project.areaId;
    const bool moveArea = newArea != before.areaId;
    QPointer<ProjectsViewModel> self(this);
    runInBackground([self, edit, before, params, taskId, newArea, moveArea, done = std::move(done),
                     conflicted = std::move(conflicted)] {
        // The project as halvornd has it now: another program may have
        // changed a field this edit changes since the sheet was opened.
        if (conflicted) {
            if (const auto rows = CachedHalvornClient::projects(true)) {
                for (const QJsonValue &row : *rows) {
                    const ProjectItem onDisk = ProjectItem::fromJson(row.toObject());
                    if (onDisk.taskId != taskId)
                        continue;
                    // Compares three states: the project as the sheet opened it, the edit, and the
                    // project as stored now.
                    const QStringList clashes = edit.conflicts(before, onDisk);
                    if (!clashes.isEmpty()) {
                        runOnMain(self, [conflicted, clashes] { conflicted(clashes); });
                        return;
                    }
                    break;
                }
            }
        }
        // Nothing changed but perhaps the area: no update is sent.
        bool ok = params.size() <= 1
                  || GTDOps::shared().sendTaskRequest(
                      QStringLiteral("update"), params,
                      GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, taskId, std::nullopt});
        std::fprintf(stderr, "%s\n",
                     (QStringLiteral("[GTDOps] updateProject ") + (ok ? QStringLiteral("success: ") : QStringLiteral("failed: "))
                      + taskId)
                         .toUtf8()
                         .constData());
        // The area goes in a request of its own, after the fields. When only the area changed, ok
        // is already true without an update, and the move alone decides the outcome.
        if (ok && moveArea)
            ok = GTDOps::shared().moveProjectToArea(taskId, newArea);
        runOnMain(self, [self, ok, done] {
            if (!self)
                return;
            if (ok)
                self->loadProjects();
            if (done)
                done(ok, ok ? QString() : L::text(QStringLiteral("projects.changeFailed")));
        });
    });
}

void ProjectsViewModel::archiveProject(const ProjectItem &project, Done done)
{
    // Archiving marks the project DONE first (as the confirmation says),
    // then moves it to the archive.
    const QString id = project.taskId;
    // The order matters: && stops at a failed completion, so a project that could not be marked
    // done is not archived.
    runChange([id] { return GTDOps::shared().completeProject(id) && GTDOps::shared().archiveProject(id); },
              std::move(done));
}

void ProjectsViewModel::deleteProject(const ProjectItem &project, Done done)
{
    const QString id = project.taskId;
    runChange([id] { return GTDOps::shared().deleteProject(id, true); }, std::move(done));
}

void ProjectsViewModel::toggleFocus(const ProjectItem &project, Done done)
{
    const QString id = project.taskId;
    // The target comes from the item passed in, not from stored state, so two calls with the same
    // unfocused item both ask for focus.
    const bool focus = !project.isFocus;
    runChange([id, focus] { return GTDOps::shared().setProjectFocus(id, focus); }, std::move(done));
}

#include "moc_ProjectsViewModel.cpp"
