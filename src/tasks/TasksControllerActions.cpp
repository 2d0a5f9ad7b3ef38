/*
 * Carries out the task commands by reading the cursor, the multi-selection and the displayed rows
 * from the controller, then passing the changes to its view model. A command comes in through the
 * key dispatcher or by a direct call, finds its tasks, acts on them and then sets or clears the
 * selection where that is needed. Several commands prefer the multi-selection and fall back to the
 * cursor's task when it is empty. The functions keep no state of their own, so whatever lasts
 * between calls lives in the controller, the view model or the clipboards.
 */
#include "tasks/TasksControllerActions.h"

#include "data/GTDOps.h"
#include "data/InfoLog.h"
#include "kit/ActionMenuController.h"
#include "kit/GTDClipboard.h"
#include "kit/TaskMenuCallbacks.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

// Kinds without a case here are ignored. Movement counts go through as they come, with moveUp
// negating its count, so one function serves both directions.
void TasksControllerActions::handleKeybindingAction(TasksController *controller, const KeybindingAction &action)
{
    using K = KeybindingAction::Kind;
    switch (action.kind) {
    case K::moveUp:
        moveSelection(controller, -action.count);
        break;
    case K::moveDown:
        moveSelection(controller, action.count);
        break;
    case K::moveToTop:
        moveToTop(controller);
        break;
    case K::moveToBottom:
        moveToBottom(controller);
        break;
    case K::selectRange:
        extendSelection(controller, action.count);
        break;
    case K::delete_:
        // A count below 1 is raised to 1, so a delete without a usable count still takes the
        // cursor's row; deleteWithCount itself would return on 0. The yank below does the same.
        deleteWithCount(controller, qMax<qint64>(1, action.count));
        break;
    case K::yank:
        yankWithCount(controller, qMax<qint64>(1, action.count));
        break;
    case K::paste:
        pasteFromClipboard(controller);
        break;
    case K::select:
        showActionMenu(controller);
        break;
    case K::clearSelection:
        clearSelection(controller);
        break;
    case K::complete:
        completeSelected(controller);
        break;
    case K::archive:
        archiveSelected(controller);
        break;
    case K::toggleFocus:
        toggleFocusSelected(controller);
        break;
    case K::edit:
        editSelected(controller);
        break;
    case K::refresh:
        controller->m_viewModel->loadData();
        break;
    default:
        break;
    }
}

// Moves by rows of the displayed list and stops at its ends. An empty list leaves the cursor as it
// was.
void TasksControllerActions::moveSelection(TasksController *controller, qint64 delta)
{
    const TaskRefList &list = controller->displayedTasks();
    if (list.isEmpty()) {
        InfoLog::log(QStringLiteral("[TasksController] No task shown to move the cursor to"));
        return;
    }
    const int index = controller->cursorIndex();
    // The folded slot is looked up only when the cursor is on no displayed row. It is the index of
    // the first row after the folded group.
    const int slot = index < 0 ? controller->foldedCursorSlot() : -1;
    // The target may lie outside the list until the clamp below. With slot 3, a delta of 1 gives
    // row 3 and a delta of -1 gives row 2, since the header itself is not a row. With neither
    // index nor slot, moving down starts at the first row and moving up at the last.
    qint64 target;
    if (index >= 0)
        target = index + delta;
    else if (slot >= 0)
        // From a folded group's header: down to the rows after it, up to
        // the rows before it.
        target = delta >= 1 ? slot + delta - 1 : slot + delta;
    else
        target = delta >= 1 ? 0 : list.size() - 1;
    controller->setSelectedTaskId(list.at(std::clamp<qint64>(target, 0, list.size() - 1)).taskId);
}

// Unlike moveSelection, an empty list clears the cursor here. moveToBottom does the same.
void TasksControllerActions::moveToTop(TasksController *controller)
{
    const TaskRefList &list = controller->displayedTasks();
    controller->setSelectedTaskId(list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().taskId));
}

void TasksControllerActions::moveToBottom(TasksController *controller)
{
    const TaskRefList &list = controller->displayedTasks();
    controller->setSelectedTaskId(list.isEmpty() ? std::nullopt : std::optional<QString>(list.last().taskId));
}

// Adds the rows between the cursor and the target, both included, to the ids already selected;
// nothing is taken out. From row 4 a delta of -2 adds rows 2, 3 and 4. Without a cursor row it
// does nothing.
void TasksControllerActions::extendSelection(TasksController *controller, qint64 delta)
{
    const int index = controller->cursorIndex();
    if (index < 0)
        return;
    const TaskRefList &list = controller->displayedTasks();
    const qint64 target = std::clamp<qint64>(index + delta, 0, list.size() - 1);
    QSet<QString> ids = controller->m_selectedTaskIds;
    for (qint64 i = qMin<qint64>(index, target); i <= qMax<qint64>(index, target); ++i)
        ids.insert(list.at(i).taskId);
    controller->setSelectedTaskIds(ids);
}

// Asks nothing itself: callers must have had the list confirmed first.
void TasksControllerActions::deleteTasks(TasksController *controller, const QList<TaskItem> &tasks)
{
    for (const TaskItem &task : tasks)
        controller->m_viewModel->deleteTask(task);
}

// A multi-selection wins and the count is then ignored. Otherwise it deletes count rows from the
// cursor down, cut off at the end of the list, and moves the cursor to a neighbour.
void TasksControllerActions::deleteWithCount(TasksController *controller, qint64 count)
{
    if (!controller->m_selectedTaskIds.isEmpty()) {
        deleteSelectedTasks(controller);
        return;
    }
    const int index = controller->cursorIndex();
    if (index < 0 || count < 1)
        return;
    // Held by value rather than by reference, because the neighbours are looked up in it after the
    // deletions, when the controller's own list may have changed.
    const TaskRefList list = controller->displayedTasks();
    // With 10 rows, the cursor on row 8 and a count of 5, end is min(12, 9) = 9, so rows 8 and 9
    // go.
    const qint64 end = qMin<qint64>(index + count - 1, list.size() - 1);
    const QList<TaskItem> doomed = list.mid(index, end - index + 1);
    // Without a confirmDelete callback nothing is deleted, just as when the answer is no. Each
    // deletion path here keeps to this.
    if (!controller->confirmDelete || !controller->confirmDelete(doomed))
        return;
    deleteTasks(controller, doomed);
    // The cursor goes to the row after the deleted ones, else to the row before them, else nowhere
    // when the whole list went. In the example above there is no row 10, so row 7 gets it.
    if (end + 1 < list.size())
        controller->setSelectedTaskId(list.at(end + 1).taskId);
    else if (index == 0)
        controller->setSelectedTaskId(std::nullopt);
    else
        controller->setSelectedTaskId(list.at(index - 1).taskId);
}

void TasksControllerActions::deleteSelectedTasks(TasksController *controller)
{
    const QList<TaskItem> doomed = controller->selectedTasks();
    // The ids may be set and yet match no task. Dropping them lets the next command fall back to
    // the cursor.
    if (doomed.isEmpty()) {
        controller->setSelectedTaskIds({});
        return;
    }
    if (!controller->confirmDelete || !controller->confirmDelete(doomed))
        return;
    deleteTasks(controller, doomed);
    // Both fields are written directly so that listeners get one selectionChanged, with the
    // multi-selection and the cursor already empty.
    controller->m_selectedTaskIds.clear();
    controller->m_selectedTaskId.reset();
    Q_EMIT controller->selectionChanged();
}

// Differs from deleteWithCount(1) in what follows: the cursor is cleared instead of moving to a
// neighbour.
void TasksControllerActions::deleteCurrent(TasksController *controller)
{
    if (!controller->m_selectedTaskIds.isEmpty()) {
        deleteSelectedTasks(controller);
        return;
    }
    const auto task = controller->selectedTask();
    if (!task)
        return;
    if (!controller->confirmDelete || !controller->confirmDelete({*task}))
        return;
    controller->m_viewModel->deleteTask(*task);
    controller->setSelectedTaskId(std::nullopt);
}

// Copies the multi-selection, or else count rows from the cursor down, cut off at the end of the
// list. With nothing to copy, both clipboards keep what they held.
void TasksControllerActions::yankWithCount(TasksController *controller, qint64 count)
{
    QList<TaskItem> items;
    if (!controller->m_selectedTaskIds.isEmpty()) {
        items = controller->selectedTasks();
    } else {
        const int index = controller->cursorIndex();
        if (index >= 0) {
            const TaskRefList &list = controller->displayedTasks();
            const qint64 end = qMin<qint64>(index + qMax<qint64>(1, count) - 1, list.size() - 1);
            items = list.mid(index, end - index + 1);
        }
    }
    if (items.isEmpty())
        return;
    QStringList titles;
    QList<GTDClipboard::ClipboardItem> clipboardItems;
    // Taken once, so all items of one yank share a timestamp.
    const QDateTime now = QDateTime::currentDateTime();
    for (const TaskItem &task : items) {
        titles.append(task.title);
        GTDClipboard::ClipboardItem item;
        item.type = GTDClipboard::ClipboardItem::ItemType::task;
        item.id = task.taskId;
        item.data = QVariantMap{{QStringLiteral("title"), task.title}, {QStringLiteral("state"), task.state}};
        item.timestamp = now;
        clipboardItems.append(item);
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The system clipboard gets just the titles, one to a line, while the register below also
    // keeps ids and states. pasteFromClipboard reads the system clipboard, so pasting a yank makes
    // new tasks from titles alone.
    clipboard->setText(titles.join(QLatin1Char('\n')));
    GTDClipboard::shared().defaultRegister = clipboardItems;
    GTDClipboard::shared().lastOperation = VimOperator::yank;
}

// A Windows line end splits twice and leaves an empty piece between, which is dropped: "a\r\nb"
// gives "a" and "b". A line of spaces is not empty and stays.
QStringList TasksControllerActions::pasteLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

void TasksControllerActions::pasteFromClipboard(TasksController *controller)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    controller->m_viewModel->createTasks(pasteLines(text));
}

// Completing a multi-selection clears it afterwards; completing the cursor's task leaves the
// cursor alone.
void TasksControllerActions::completeSelected(TasksController *controller)
{
    if (!controller->m_selectedTaskIds.isEmpty()) {
        for (const TaskItem &task : controller->selectedTasks())
            controller->m_viewModel->completeTask(task);
        controller->setSelectedTaskIds({});
        return;
    }
    if (const auto task = controller->selectedTask())
        controller->m_viewModel->completeTask(*task);
}

void TasksControllerActions::archiveSelected(TasksController *controller)
{
    if (!controller->m_selectedTaskIds.isEmpty()) {
        bool cursorArchived = false;
        // The cursor may stand on a task outside the multi-selection, so the loop notes whether
        // its task was among those archived. Only then is the cursor reset below.
        for (const TaskItem &task : controller->selectedTasks()) {
            controller->m_viewModel->archiveTask(task.taskId);
            cursorArchived = cursorArchived
                             || (controller->m_selectedTaskId && *controller->m_selectedTaskId == task.taskId);
        }
        controller->m_selectedTaskIds.clear();
        if (cursorArchived)
            controller->m_selectedTaskId.reset();
        Q_EMIT controller->selectionChanged();
        return;
    }
    if (const auto task = controller->selectedTask()) {
        controller->m_viewModel->archiveTask(task->taskId);
        controller->setSelectedTaskId(std::nullopt);
    }
}

void TasksControllerActions::toggleFocusSelected(TasksController *controller)
{
    // Looks at the cursor's task, not at the multi-selection, and sets the opposite of the flag in
    // the copy read here.
    if (const auto task = controller->selectedTask())
        controller->m_viewModel->setFocusProperty(*task, !task->isFocus);
}

void TasksControllerActions::showActionMenu(TasksController *controller)
{
    const auto task = controller->selectedTask();
    if (!task) {
        InfoLog::log(QStringLiteral("[TasksController] No task under the cursor: no action menu"));
        return;
    }
    // The callbacks may run after the controller is gone, so they hold a guarded pointer and test
    // it before use.
    QPointer<TasksController> self(controller);
    // Edit, state, dates, refile and open-in-editor act on this copy, whatever the cursor does
    // meanwhile. Complete, focus, archive and delete call the controller, which finds their target
    // when the entry is chosen.
    const TaskItem opened = *task;
    TaskMenuCallbacks callbacks;
    callbacks.onEdit = [self, opened] {
        if (self)
            Q_EMIT self->editRequested(opened);
    };
    callbacks.onComplete = [self] {
        if (self)
            self->completeSelected();
    };
    callbacks.onChangeState = [self, opened](const QString &state) {
        if (self)
            self->m_viewModel->changeState(opened, state);
    };
    // Schedule and deadline share one opener; its flag is false for the schedule and true for the
    // deadline.
    callbacks.onSchedule = [self, opened] {
        if (self && self->openScheduler)
            self->openScheduler(opened, false);
    };
    callbacks.onDeadline = [self, opened] {
        if (self && self->openScheduler)
            self->openScheduler(opened, true);
    };
    callbacks.onRefile = [self, opened] {
        if (self && self->openMoveChoice)
            self->openMoveChoice(opened);
    };
    callbacks.onToggleFocus = [self] {
        if (self)
            self->toggleFocusSelected();
    };
    callbacks.onArchive = [self] {
        if (self)
            self->archiveSelected();
    };
    callbacks.onDelete = [self] {
        if (self)
            self->deleteWithCount(1);
    };
    callbacks.onOpenInEditor = [opened] { GTDOps::shared().openInEditor(opened.file, opened.line); };
    ActionMenuController::shared().showTaskMenu(opened, callbacks);
    // The log shows from when on typed keys reach the menu.
    InfoLog::log(QStringLiteral("[TasksController] Action menu opened"));
}

void TasksControllerActions::editSelected(TasksController *controller)
{
    if (const auto task = controller->selectedTask())
        Q_EMIT controller->editRequested(*task);
}

void TasksControllerActions::selectAll(TasksController *controller)
{
    // Replaces the earlier selection with the rows displayed now; ids selected outside them are
    // dropped.
    QSet<QString> ids;
    for (const TaskItem &task : controller->displayedTasks())
        ids.insert(task.taskId);
    controller->setSelectedTaskIds(ids);
}

void TasksControllerActions::clearSelection(TasksController *controller)
{
    controller->setSelectedTaskIds({});
}

void TasksControllerActions::changeStateForSelected(TasksController *controller, const QString &state)
{
    for (const TaskItem &task : controller->selectedTasks())
        controller->m_viewModel->changeState(task, state);
    controller->setSelectedTaskIds({});
}

// Keeps the selection, unlike the state change and the move, which clear it. Each task is toggled
// by itself, so a mixed selection stays mixed.
void TasksControllerActions::toggleFocusForSelected(TasksController *controller)
{
    for (const TaskItem &task : controller->selectedTasks())
        controller->m_viewModel->toggleFocus(task);
}

void TasksControllerActions::moveSelectedToProject(TasksController *controller,
                                                   const std::optional<QString> &projectId)
{
    // No project is handed on as an empty id.
    for (const TaskItem &task : controller->selectedTasks())
        controller->m_viewModel->moveToProject(task, projectId.value_or(QString()));
    controller->setSelectedTaskIds({});
}
