#pragma once

#include "projects/ProjectTask.h"

#include <QWidget>

// The States tab's bar: one segment per state (DONE, NEXT, TODO, WAITING,
// SOMEDAY) as wide as its share of the project's tasks, with the count in
// segments wider than 5 %; "No tasks yet" without tasks.
class ProjectStateBar : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectStateBar(QWidget *parent = nullptr);
    void setTasks(const QList<ProjectTask> &tasks);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ProjectTask> m_tasks;
};
