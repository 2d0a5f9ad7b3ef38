#pragma once

#include "data/TaskItem.h"

#include <QObject>
#include <QString>

#include <functional>

// The target of the items of a task menu opened at a point: each slot calls
// the matching callback. Connect an item's triggered signal to a slot.
class TaskMenuActions : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    TaskMenuActions(const TaskItem &task, Callback onEdit, Callback onComplete,
                    std::function<void(const QString &state)> onStateChange, Callback onSchedule, Callback onDeadline,
                    Callback onRefile, Callback onToggleFocus, Callback onArchive, Callback onDelete,
                    Callback onOpenInEditor, QObject *parent = nullptr);

    const TaskItem &task() const { return m_task; }

public Q_SLOTS:
    void editTask();
    void completeTask();
    // The state is the sending item's data; an item without a text there
    // changes nothing.
    void changeState();
    void scheduleTask();
    void setDeadline();
    void refileTask();
    void toggleFocus();
    void archiveTask();
    void deleteTask();
    void openInEditor();

private:
    static void call(const Callback &callback);

    TaskItem m_task;
    Callback m_onEdit;
    Callback m_onComplete;
    std::function<void(const QString &state)> m_onStateChange;
    Callback m_onSchedule;
    Callback m_onDeadline;
    Callback m_onRefile;
    Callback m_onToggleFocus;
    Callback m_onArchive;
    Callback m_onDelete;
    Callback m_onOpenInEditor;
};
