#pragma once

#include "projects/ProjectTask.h"

#include <QWidget>

class ProjectStateBar;
class QLabel;

// The States tab: done of all tasks, the NEXT, WAITING and overdue counts,
// and the state bar.
class ProjectStatesTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectStatesTab(QWidget *parent = nullptr);
    void setTasks(const QList<ProjectTask> &tasks);
    QString summaryText() const;

private:
    QLabel *m_done;
    QLabel *m_next;
    QLabel *m_waiting;
    QLabel *m_overdue;
    ProjectStateBar *m_bar;
};
