#pragma once

#include "data/Delegate.h"
#include "data/GTDTaskModel.h"
#include "data/HalvornOutcome.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "delegates/AreaEntry.h"
#include "delegates/ProjectAction.h"
#include "delegates/ProjectEntry.h"
#include "delegates/TaskAction.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>

#include <functional>

class QLabel;
class QVBoxLayout;
class DelegateCapacityIndicator;
class DelegateEditSheet;
class DelegateProjectRowInteractive;
class DelegateStatTile;

// The detail of one delegate: avatar and name, the Unread, Projects and
// Areas counters, the projects the person owns with their first five tasks,
// the linked mailboxes with their unread mail, the primary area, the notes
// and the workload. Tasks are read from halvornd and completed there; every
// change of the delegate itself goes to onSave, whose outcome comes back.
class DelegateDetailExpandedView : public QScrollArea
{
    Q_OBJECT
public:
    using WriteDone = std::function<void(const HalvornOutcome &outcome)>;
    using SaveAction = std::function<void(const Delegate &delegate, WriteDone done)>;
    // Shows every task of a project elsewhere (the Tasks page); installed by
    // the application. Without one, "View All Tasks" is left out.
    using TasksOpener = std::function<void(const ProjectEntry &project)>;

    DelegateDetailExpandedView(const Delegate &delegate, const QList<AreaEntry> &areas,
                               const QList<ProjectEntry> &projects, const QList<IMAPLinkedFolder> &imapFolders,
                               SaveAction onSave, std::function<void()> onRefresh, QWidget *parent = nullptr);

    static void setTasksOpener(TasksOpener opener);

    // A new value of the same delegate, or newer lists: redrawn, keeping the
    // expanded projects and the loaded tasks.
    void setData(const Delegate &delegate, const QList<AreaEntry> &areas, const QList<ProjectEntry> &projects,
                 const QList<IMAPLinkedFolder> &imapFolders);
    // Whether the unread mail could not be read (shown as unknown, not 0).
    void setMailUnavailable(bool unavailable);
    // Whether the projects and the mailboxes have been read: a counter whose
    // figure is not known yet (or could not be read) shows a dash, not a 0.
    void setCountsKnown(bool projects, bool mail);

    const Delegate &delegate() const { return m_delegate; }
    QList<ProjectEntry> assignedProjects() const;
    QList<IMAPLinkedFolder> linkedFolders() const;
    qint64 totalUnreadEmails() const;
    QString delegateInitials() const;
    const QSet<QString> &expandedProjects() const { return m_expandedProjects; }
    const QHash<QString, QList<GTDTaskModel>> &projectTasks() const { return m_projectTasks; }
    bool hasLoadedTasks() const { return m_loadedTasks; }
    QString errorText() const;
    QList<DelegateStatTile *> statTiles() const { return m_tiles; }
    DelegateCapacityIndicator *capacityIndicator() const { return m_capacity; }
    QList<DelegateProjectRowInteractive *> projectRows() const { return m_projectRows; }
    // The texts of every label of the detail, in order (tests).
    QStringList shownTexts() const;

    void loadAllTasks();
    void loadProjectTasks(const QString &projectId);
    void toggleProject(const QString &projectId);
    void handleProjectAction(ProjectAction action, const QString &projectId);
    void handleTaskAction(const GTDTaskModel &task, TaskAction action);
    DelegateEditSheet *openEditSheet();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The sections are built by DelegateDetailSections.
    friend class DelegateDetailSections;

    void rebuild();
    void scheduleRebuild();
    void showError(const QString &message);

    Delegate m_delegate;
    QList<AreaEntry> m_areas;
    QList<ProjectEntry> m_projects;
    QList<IMAPLinkedFolder> m_imapFolders;
    SaveAction m_onSave;
    std::function<void()> m_onRefresh;
    bool m_mailUnavailable = false;
    bool m_projectsKnown = true;
    bool m_mailKnown = true;

    QSet<QString> m_expandedProjects;
    QHash<QString, QList<GTDTaskModel>> m_projectTasks;
    QList<GTDTaskModel> m_allTasks;
    bool m_loadedTasks = false;
    int m_tasksGeneration = 0;
    bool m_rebuildQueued = false;
    QString m_error;

    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<DelegateStatTile *> m_tiles;
    DelegateCapacityIndicator *m_capacity = nullptr;
    QList<DelegateProjectRowInteractive *> m_projectRows;
};
