#pragma once

#include "data/GTDChangeInfo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The write interface for tasks and projects. Each operation sends its gtd
// requests to halvornd synchronously (call it off the main thread), logs one
// "[GTDOps]" line per outcome and, after a success, announces the change:
// it empties the "gtd:" read-cache entries and then posts gtdDataDidChange
// on the main thread with the change record under "info". This is the one
// path by which writes announce themselves. Called outside a form's or a bulk
// action's HalvornWriteScope, each task and project write is one action on its
// item (HalvornActionScope): tried again after a time-out, it repeats its
// request ids and halvornd does not make it twice. The lists these writes
// change are read through GTDReads.
class GTDOps
{
public:
    static GTDOps &shared();

    // The members of updateTask; each optional one is sent only when given.
    struct TaskUpdate {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> state;
        std::optional<QString> areaId;
        std::optional<QString> projectId;
        std::optional<QDateTime> scheduled;
        std::optional<QDateTime> deadline;
        bool clearScheduled = false;
        bool clearDeadline = false;
        std::optional<bool> focus;
        std::optional<QStringList> tags;
        std::optional<QJsonObject> props;
    };

    struct ProjectUpdate {
        std::optional<QString> title;
        std::optional<QString> areaId;
        std::optional<QString> outcome;
        std::optional<QString> description;
        std::optional<QDateTime> deadline;
        bool clearDeadline = false;
        std::optional<bool> focus;
    };

    std::optional<QString> createTask(const QString &title, const QString &state,
                                      const std::optional<QString> &areaId = std::nullopt,
                                      const std::optional<QString> &projectId = std::nullopt,
                                      const std::optional<QString> &outcome = std::nullopt,
                                      const std::optional<QDateTime> &scheduled = std::nullopt,
                                      const std::optional<QDateTime> &deadline = std::nullopt,
                                      const std::optional<QStringList> &tags = std::nullopt,
                                      const std::optional<QString> &waitingFor = std::nullopt);
    bool updateTask(const QString &taskId, const TaskUpdate &update);
    bool completeTask(const QString &taskId);
    bool uncompleteTask(const QString &taskId);
    bool toggleTaskComplete(const QString &taskId, const QString &currentState);
    bool setTaskState(const QString &taskId, const QString &state);
    bool toggleTaskFocus(const QString &taskId, bool currentFocus);
    bool moveTaskToArea(const QString &taskId, const QString &areaId);
    bool moveTaskToProject(const QString &taskId, const QString &projectId);
    bool deleteTask(const QString &taskId, bool hard = false);
    // Places the task after another in halvornd's order, moving it into the
    // project when one is given.
    bool reorderTask(const QString &taskId, const QString &afterTaskId, const QString &projectId = {});

    std::optional<QString> createProject(const QString &title, const QString &areaId,
                                         const std::optional<QString> &outcome = std::nullopt,
                                         const std::optional<QString> &description = std::nullopt,
                                         const std::optional<QDateTime> &deadline = std::nullopt);
    bool updateProject(const QString &projectId, const ProjectUpdate &update);
    bool completeProject(const QString &projectId);
    bool toggleProjectFocus(const QString &projectId, bool currentFocus);
    bool moveProjectToArea(const QString &projectId, const QString &areaId);
    bool deleteProject(const QString &projectId, bool hard = false);

    bool archiveTask(const QString &taskId);
    bool archiveProject(const QString &projectId);
    bool restoreFromArchive(const QString &taskId);
    bool setTaskProperty(const QString &taskId, const QString &key, const QString &value);
    bool setTaskFocus(const QString &taskId, bool focus);
    bool setProjectFocus(const QString &projectId, bool focus);
    bool setProjectEvergreen(const QString &projectId, bool evergreen);

    // Sends one gtd command with its parameters exactly as given and, after a
    // success, announces the change like every operation above. For callers
    // whose requests have a fixed shape of their own (the task context menu).
    bool sendTaskRequest(const QString &cmd, const QJsonObject &params, const GTDChangeInfo &info);

    // Asks halvornd to build a project from a checklist (checklist/to_project
    // with the parameters as given) and, after a success, announces the new
    // project like every operation above. The reply's data object, or nothing
    // when halvornd refused, did not answer or gave no object. When halvornd
    // refused, its reason goes to *reason (left empty otherwise).
    std::optional<QJsonObject> createProjectFromChecklist(const QJsonObject &params, QString *reason = nullptr);

    // Opens an org file at a line in the user's terminal editor, through the
    // opener the application installs at start-up (the data layer cannot
    // launch programs itself). Without one it only logs.
    using EditorOpener = std::function<void(const QString &file, qint64 line)>;
    static void setEditorOpener(EditorOpener opener);
    void openInEditor(const QString &file, qint64 line);

    void notifyBulkChange();

private:
    GTDOps() = default;
    void notifyChange(const GTDChangeInfo &info);
};

// The one GTDOps under its short name; callers use either.
inline GTDOps &gtd = GTDOps::shared();
