#pragma once

#include <QFrame>

class LoadingSpinner;
class QLabel;
class TasksController;

// The line under the list: a spinner and "Loading..." while the data loads, otherwise how
// many tasks show of how many are loaded, and the counts of focus, NEXT and
// WAITING tasks among all loaded ones.
class TasksStatusBar : public QFrame
{
    Q_OBJECT
public:
    explicit TasksStatusBar(TasksController *controller, QWidget *parent = nullptr);
    void refresh();

    QString text() const;
    LoadingSpinner *spinner() const { return m_spinner; }
    // Focus, NEXT and WAITING counts as shown.
    QList<int> counts() const;

private:
    TasksController *m_controller;
    LoadingSpinner *m_spinner = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_stats = nullptr;
    QList<QLabel *> m_countLabels;
};
