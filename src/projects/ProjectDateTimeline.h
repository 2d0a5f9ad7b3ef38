#pragma once

#include "projects/ProjectTask.h"

#include <QWidget>

// The Timeline tab: the project's dated tasks as coloured dots on one date
// axis from today (or the earliest date) to two weeks ahead (or the latest
// date), with the today bar, a hover text per dot and a legend of the
// categories present. "No tasks with dates" when none has a date.
class ProjectDateTimeline : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectDateTimeline(QWidget *parent = nullptr);
    void setTasks(const QList<ProjectTask> &tasks);
    QSize sizeHint() const override;
    // The hover text of the dot under a point of the strip, empty when none.
    QString tooltipAt(const QPoint &pos) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF stripRect() const;

    QList<ProjectTask> m_tasks;
};
