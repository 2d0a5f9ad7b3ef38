#pragma once

#include <QFrame>

class QLabel;
class QMenu;
class QToolButton;
class TasksController;

// The strip shown while tasks are selected: the count, then state, focus,
// move, archive, delete and clear. Every action works on the selected tasks
// the filters show.
class MultiSelectToolbar : public QFrame
{
    Q_OBJECT
public:
    explicit MultiSelectToolbar(TasksController *controller, QWidget *parent = nullptr);

    void refresh();
    QMenu *stateMenu() const { return m_stateMenu; }
    QMenu *moveMenu() const { return m_moveMenu; }

private:
    void rebuildMoveMenu();

    TasksController *m_controller;
    QLabel *m_count = nullptr;
    QMenu *m_stateMenu = nullptr;
    QMenu *m_moveMenu = nullptr;
};
