#pragma once

#include "data/GTDTaskModel.h"
#include "delegates/ProjectAction.h"
#include "delegates/ProjectEntry.h"
#include "delegates/TaskAction.h"

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QMenu;
class ElidedLabel;
class DelegateTaskRowInline;

// One project a delegate owns, in the delegate detail: a header with the
// title and the number of tasks the detail holds for it, which a click
// expands or collapses, and when expanded those tasks as task rows. Its
// context menu offers Open in Editor, View All Tasks and Remove from
// Delegate. It changes nothing itself: every click is reported.
class DelegateProjectRowInteractive : public QFrame
{
    Q_OBJECT
public:
    DelegateProjectRowInteractive(const ProjectEntry &project, bool isExpanded, const QList<GTDTaskModel> &tasks,
                                  std::function<void()> onToggleExpand,
                                  std::function<void(ProjectAction)> onProjectAction,
                                  std::function<void(const GTDTaskModel &, TaskAction)> onTaskAction,
                                  bool canReschedule, QWidget *parent = nullptr);

    const ProjectEntry &project() const { return m_project; }
    QWidget *header() const { return m_header; }
    QString countText() const;
    QList<DelegateTaskRowInline *> taskRows() const { return m_taskRows; }
    // The header's context menu, as a secondary click opens it (tests).
    QMenu *buildMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProjectEntry m_project;
    QList<GTDTaskModel> m_tasks;
    std::function<void()> m_onToggleExpand;
    std::function<void(ProjectAction)> m_onProjectAction;
    QWidget *m_header = nullptr;
    ElidedLabel *m_title = nullptr;
    QList<DelegateTaskRowInline *> m_taskRows;
};
