// The tasks screen's commands: what the keys, the action menu and the
// toolbars do to the tasks under the cursor or in the multi-selection.
#include "tasks/TasksController.h"

#include "data/GTDOps.h"
#include "data/InfoLog.h"
#include "kit/ActionMenuController.h"
#include "kit/GTDClipboard.h"
#include "kit/TaskMenuCallbacks.h"
#include "tasks/TasksViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

void TasksController::handleKeybindingAction(const KeybindingAction &action)
{
    using K = KeybindingAction::Kind;
    switch (action.kind) {
    case K::moveUp:
        moveSelection(-action.count);
        break;
    case K::moveDown:
        moveSelection(action.count);
        break;
    case K::moveToTop:
        moveToTop();
        break;
    case K::moveToBottom:
        moveToBottom();
        break;
    case K::selectRange:
        extendSelection(action.count);
        break;
    case K::delete_:
        deleteWithCount(qMax<qint64>(1, action.count));
        break;
    case K::yank:
        yankWithCount(qMax<qint64>(1, action.count));
        break;
    case K::paste:
        pasteFromClipboard();
        break;
    case K::select:
        showActionMenu();
        break;
    case K::clearSelection:
        clearSelection();
        break;
    case K::complete:
        completeSelected();
        break;
    case K::archive:
        archiveSelected();
        break;
    case K::toggleFocus:
        toggleFocusSelected();
        break;
    case K::edit:
        editSelected();
        break;
    case K::refresh:
        m_viewModel->loadData();
        break;
    default:
        break;
    }
}

void TasksController::moveSelection(qint64 delta)
{
    const QList<TaskItem> &list = displayedTasks();
    if (list.isEmpty()) {
        InfoLog::log(QStringLiteral("[TasksController] No task shown to move the cursor to"));
        return;
    }
    const int index = cursorIndex();
    const int slot = index < 0 ? foldedCursorSlot() : -1;
    qint64 target;
    if (index >= 0)
        target = index + delta;
    else if (slot >= 0)
        // From a folded group's header: down to the rows after it, up to
        // the rows before it.
        target = delta >= 1 ? slot + delta - 1 : slot + delta;
    else
        target = delta >= 1 ? 0 : list.size() - 1;
    setSelectedTaskId(list.at(std::clamp<qint64>(target, 0, list.size() - 1)).taskId);
}

void TasksController::moveToTop()
{
    const QList<TaskItem> &list = displayedTasks();
    setSelectedTaskId(list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().taskId));
}

void TasksController::moveToBottom()
{
    const QList<TaskItem> &list = displayedTasks();
    setSelectedTaskId(list.isEmpty() ? std::nullopt : std::optional<QString>(list.last().taskId));
}

void TasksController::extendSelection(qint64 delta)
{
    const int index = cursorIndex();
    if (index < 0)
        return;
    const QList<TaskItem> &list = displayedTasks();
    const qint64 target = std::clamp<qint64>(index + delta, 0, list.size() - 1);
    QSet<QString> ids = m_selectedTaskIds;
    for (qint64 i = qMin<qint64>(index, target); i <= qMax<qint64>(index, target); ++i)
        ids.insert(list.at(i).taskId);
    setSelectedTaskIds(ids);
}

void TasksController::deleteTasks(const QList<TaskItem> &tasks)
{
    for (const TaskItem &task : tasks)
        m_viewModel->deleteTask(task);
}

void TasksController::deleteWithCount(qint64 count)
{
    if (!m_selectedTaskIds.isEmpty()) {
        deleteSelectedTasks();
        return;
    }
    const int index = cursorIndex();
    if (index < 0 || count < 1)
        return;
    const QList<TaskItem> list = displayedTasks();
    const qint64 end = qMin<qint64>(index + count - 1, list.size() - 1);
    const QList<TaskItem> doomed = list.mid(index, end - index + 1);
    if (!confirmDelete || !confirmDelete(doomed))
        return;
    deleteTasks(doomed);
    if (end + 1 < list.size())
        setSelectedTaskId(list.at(end + 1).taskId);
    else if (index == 0)
        setSelectedTaskId(std::nullopt);
    else
        setSelectedTaskId(list.at(index - 1).taskId);
}

void TasksController::deleteSelectedTasks()
{
    const QList<TaskItem> doomed = selectedTasks();
    if (doomed.isEmpty()) {
        setSelectedTaskIds({});
        return;
    }
    if (!confirmDelete || !confirmDelete(doomed))
        return;
    deleteTasks(doomed);
    m_selectedTaskIds.clear();
    m_selectedTaskId.reset();
    Q_EMIT selectionChanged();
}

void TasksController::deleteCurrent()
{
    if (!m_selectedTaskIds.isEmpty()) {
        deleteSelectedTasks();
        return;
    }
    const auto task = selectedTask();
    if (!task)
        return;
    if (!confirmDelete || !confirmDelete({*task}))
        return;
    m_viewModel->deleteTask(*task);
    setSelectedTaskId(std::nullopt);
}

void TasksController::yankWithCount(qint64 count)
{
    QList<TaskItem> items;
    if (!m_selectedTaskIds.isEmpty()) {
        items = selectedTasks();
    } else {
        const int index = cursorIndex();
        if (index >= 0) {
            const QList<TaskItem> &list = displayedTasks();
            const qint64 end = qMin<qint64>(index + qMax<qint64>(1, count) - 1, list.size() - 1);
            items = list.mid(index, end - index + 1);
        }
    }
    if (items.isEmpty())
        return;
    QStringList titles;
    QList<GTDClipboard::ClipboardItem> clipboardItems;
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
    clipboard->setText(titles.join(QLatin1Char('\n')));
    GTDClipboard::shared().defaultRegister = clipboardItems;
    GTDClipboard::shared().lastOperation = VimOperator::yank;
}

QStringList TasksController::pasteLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

void TasksController::pasteFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    m_viewModel->createTasks(pasteLines(text));
}

void TasksController::completeSelected()
{
    if (!m_selectedTaskIds.isEmpty()) {
        for (const TaskItem &task : selectedTasks())
            m_viewModel->completeTask(task);
        setSelectedTaskIds({});
        return;
    }
    if (const auto task = selectedTask())
        m_viewModel->completeTask(*task);
}

void TasksController::archiveSelected()
{
    if (!m_selectedTaskIds.isEmpty()) {
        bool cursorArchived = false;
        for (const TaskItem &task : selectedTasks()) {
            m_viewModel->archiveTask(task.taskId);
            cursorArchived = cursorArchived || (m_selectedTaskId && *m_selectedTaskId == task.taskId);
        }
        m_selectedTaskIds.clear();
        if (cursorArchived)
            m_selectedTaskId.reset();
        Q_EMIT selectionChanged();
        return;
    }
    if (const auto task = selectedTask()) {
        m_viewModel->archiveTask(task->taskId);
        setSelectedTaskId(std::nullopt);
    }
}

void TasksController::toggleFocusSelected()
{
    if (const auto task = selectedTask())
        m_viewModel->setFocusProperty(*task, !task->isFocus);
}

void TasksController::showActionMenu()
{
    const auto task = selectedTask();
    if (!task) {
        InfoLog::log(QStringLiteral("[TasksController] No task under the cursor: no action menu"));
        return;
    }
    QPointer<TasksController> self(this);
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

void TasksController::editSelected()
{
    if (const auto task = selectedTask())
        Q_EMIT editRequested(*task);
}

void TasksController::selectAll()
{
    QSet<QString> ids;
    for (const TaskItem &task : displayedTasks())
        ids.insert(task.taskId);
    setSelectedTaskIds(ids);
}

void TasksController::clearSelection()
{
    setSelectedTaskIds({});
}

void TasksController::changeStateForSelected(const QString &state)
{
    for (const TaskItem &task : selectedTasks())
        m_viewModel->changeState(task, state);
    setSelectedTaskIds({});
}

void TasksController::toggleFocusForSelected()
{
    for (const TaskItem &task : selectedTasks())
        m_viewModel->toggleFocus(task);
}

void TasksController::moveSelectedToProject(const std::optional<QString> &projectId)
{
    for (const TaskItem &task : selectedTasks())
        m_viewModel->moveToProject(task, projectId.value_or(QString()));
    setSelectedTaskIds({});
}
