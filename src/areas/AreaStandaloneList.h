#pragma once

#include "areas/DashboardTask.h"

#include <QListView>

class QStandardItemModel;

// The area's tasks that belong to no project: state glyph (which completes
// or reopens the task), state badge, title and deadline; a double click
// edits the task and the secondary click opens the shared task menu.
class AreaStandaloneList : public QListView
{
    Q_OBJECT
public:
    explicit AreaStandaloneList(QWidget *parent = nullptr);

    void setTasks(const QList<DashboardTask> &tasks);
    const QList<DashboardTask> &tasks() const { return m_tasks; }
    QRect taskRect(int row) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggleRequested(const DashboardTask &task);
    void editRequested(const DashboardTask &task);
    void menuRequested(const DashboardTask &task, const QPoint &globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QStandardItemModel *m_model;
    QList<DashboardTask> m_tasks;
};
