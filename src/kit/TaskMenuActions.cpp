/*
 * Forwards menu clicks to functions given at construction. Most slots go through call(), which
 * accepts an empty function; changeState instead reads the sending action's data, so one slot can
 * serve a menu item for every state.
 */
#include "kit/TaskMenuActions.h"

#include <QAction>

TaskMenuActions::TaskMenuActions(const TaskItem &task, Callback onEdit, Callback onComplete,
                                 std::function<void(const QString &state)> onStateChange, Callback onSchedule,
                                 Callback onDeadline, Callback onRefile, Callback onToggleFocus, Callback onArchive,
                                 Callback onDelete, Callback onOpenInEditor, QObject *parent)
    : QObject(parent)
    , m_task(task)
    , m_onEdit(std::move(onEdit))
    , m_onComplete(std::move(onComplete))
    , m_onStateChange(std::move(onStateChange))
    , m_onSchedule(std::move(onSchedule))
    , m_onDeadline(std::move(onDeadline))
    , m_onRefile(std::move(onRefile))
    , m_onToggleFocus(std::move(onToggleFocus))
    , m_onArchive(std::move(onArchive))
    , m_onDelete(std::move(onDelete))
    , m_onOpenInEditor(std::move(onOpenInEditor))
{
}

void TaskMenuActions::call(const Callback &callback)
{
    // Invoking an empty std::function throws std::bad_function_call, so an action given no
    // callback does nothing.
    if (callback)
        callback();
}

void TaskMenuActions::editTask() { call(m_onEdit); }
void TaskMenuActions::completeTask() { call(m_onComplete); }
void TaskMenuActions::scheduleTask() { call(m_onSchedule); }
void TaskMenuActions::setDeadline() { call(m_onDeadline); }
void TaskMenuActions::refileTask() { call(m_onRefile); }
void TaskMenuActions::toggleFocus() { call(m_onToggleFocus); }
void TaskMenuActions::archiveTask() { call(m_onArchive); }
void TaskMenuActions::deleteTask() { call(m_onDelete); }
void TaskMenuActions::openInEditor() { call(m_onOpenInEditor); }

void TaskMenuActions::changeState()
{
    // sender() is null when the slot is called directly instead of by a signal, and the cast is
    // null for a sender that is not a QAction; both end in the return below.
    const auto *item = qobject_cast<const QAction *>(sender());
    // The type must be exactly QString: a number, though convertible to text, is ignored.
    if (!item || item->data().typeId() != QMetaType::QString || !m_onStateChange)
        return;
    m_onStateChange(item->data().toString());
}

#include "moc_TaskMenuActions.cpp"
