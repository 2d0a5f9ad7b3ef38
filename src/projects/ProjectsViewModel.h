#pragma once

#include "data/AreaOption.h"
#include "data/ProjectItem.h"
#include "projects/NewProject.h"
#include "projects/ProjectEdit.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ProjectSearchIndex;

// The projects screen's model: the projects (with halvornd's review health),
// the configured areas and each project's task titles (for the search), and
// the project changes the screen offers. Loads and writes run off the GUI
// thread; results come back on it. Overlapping loads are numbered and only
// the newest one publishes. After every successful change everything is
// loaded again; the writes go through GTDOps, which empties the read cache
// and posts gtdDataDidChange. Once loaded, the model reloads after every
// gtdDataDidChange too, wherever the change came from.
class ProjectsViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ProjectsViewModel(QObject *parent = nullptr);

    const QList<ProjectItem> &projects() const { return m_projects; }
    const QList<AreaOption> &areas() const { return m_areas; }
    // Counts the loads published, so a screen knows its lists are another.
    quint64 loads() const { return m_loads; }
    const QHash<QString, QString> &projectTaskTitles() const { return m_taskTitles; }
    // The projects' search keys and title order, made with each load.
    const ProjectSearchIndex &searchIndex() const;
    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }
    // The last load could not read the projects: the lists are those of the
    // load before (none before a first load), not what halvornd holds.
    bool loadFailed() const { return m_failed; }

    void loadProjects();

    // Each change reports its outcome on the GUI thread; a failure carries a
    // text for the user.
    using Done = std::function<void(bool ok, const QString &error)>;
    void createProject(const NewProject &project, Done done = {});
    // Receives the fields that another program changed too (see
    // ProjectEdit::conflicts); nothing was written then.
    using Conflicted = std::function<void(const QStringList &fields)>;
    // With `conflicted`, the project is read again first and the edit is not
    // sent when it clashes with a change made meanwhile.
    void updateProject(const ProjectEdit &edit, const ProjectItem &before, Done done = {},
                       Conflicted conflicted = {});
    void archiveProject(const ProjectItem &project, Done done = {});
    void deleteProject(const ProjectItem &project, Done done = {});
    void toggleFocus(const ProjectItem &project, Done done = {});

    // The loading steps, callable on any thread. Nothing when the projects
    // could not be read.
    static std::optional<QList<ProjectItem>> fetchProjects();
    // Project task id to review category; a project listed under several
    // categories keeps the last in the order healthy, stale, stuck, blocked,
    // empty.
    static QHash<QString, ProjectHealth> healthTable(const QJsonValue &review);
    static QHash<QString, QString> taskTitles(const QJsonArray &rows);
    // Project id to its tasks' titles joined by spaces (what the search
    // matches): halvornd's `gtd project_task_titles`, else taskTitles of the
    // whole task list.
    static QHash<QString, QString> fetchTaskTitles();

Q_SIGNALS:
    void changed();
    void loadingChanged(bool loading);

private:
    void runChange(std::function<bool()> change, Done done);

    QList<ProjectItem> m_projects;
    QList<AreaOption> m_areas;
    QHash<QString, QString> m_taskTitles;
    std::shared_ptr<const ProjectSearchIndex> m_searchIndex;
    quint64 m_loads = 0;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_failed = false;
    quint64 m_generation = 0;
    QTimer m_reloadTimer;
};
