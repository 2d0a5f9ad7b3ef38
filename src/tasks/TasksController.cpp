#include "tasks/TasksController.h"

#include "data/GTDOps.h"
#include "data/InfoLog.h"
#include "kit/ActionMenuController.h"
#include "kit/GTDClipboard.h"
#include "kit/TaskMenuCallbacks.h"
#include "platform/Dispatch.h"
#include "tasks/TasksViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

TasksController::TasksController(TasksViewModel *viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_viewMode(TasksViewModes::stored())
{
    connect(m_viewModel, &TasksViewModel::dataChanged, this, [this] {
        invalidate();
        startListWork();
    });
}

void TasksController::startListWork()
{
    m_worker.start(m_viewModel->tasks(), m_viewModel->projects(), m_filter,
                   [this](QList<TaskItem> visible, QList<TaskGroup> groups) {
                       installLists(std::move(visible), std::move(groups));
                   });
}

void TasksController::installLists(QList<TaskItem> visible, QList<TaskGroup> groups)
{
    // Worked out from the same data and filters as a list asked for
    // meanwhile, so they replace it unchanged.
    // The old lists are let go in the background (freeing them holds the window).
    runInBackground([oldVisible = std::exchange(m_visible, std::move(visible)),
                     oldGroups = std::exchange(m_groups, std::move(groups)), oldDisplayed = std::exchange(m_displayed, {})] {});
    m_dirty = false;
    m_groupsDirty = false;
    m_displayDirty = true;
    ++m_listsInstalled;
    pruneSelection();
    Q_EMIT listChanged();
}

void TasksController::invalidate()
{
    m_dirty = true;
    m_groupsDirty = true;
    m_displayDirty = true;
}

const QList<KanbanColumn> &TasksController::boardColumns()
{
    static const QList<KanbanColumn> columns{KanbanColumn::todo, KanbanColumn::next, KanbanColumn::waiting,
                                             KanbanColumn::someday};
    return columns;
}

const QList<TaskItem> &TasksController::filteredAndSortedTasks() const
{
    if (m_dirty) {
        m_visible = TaskListQuery::filteredAndSorted(m_viewModel->tasks(), m_filter);
        m_dirty = false;
        m_groupsDirty = true;
        m_displayDirty = true;
    }
    return m_visible;
}

const QList<TaskGroup> &TasksController::groupedTasks() const
{
    const QList<TaskItem> &visible = filteredAndSortedTasks();
    if (m_groupsDirty) {
        m_groups = TaskListQuery::grouped(visible, m_viewModel->projects());
        m_groupsDirty = false;
        m_displayDirty = true;
    }
    return m_groups;
}

const QList<TaskItem> &TasksController::displayedTasks() const
{
    if (m_viewMode == TasksViewMode::kanban) {
        const QList<TaskItem> &visible = filteredAndSortedTasks();
        if (m_displayDirty) {
            QStringList states;
            for (KanbanColumn column : boardColumns())
                states.append(KanbanColumns::rawValue(column));
            m_displayed = TaskListQuery::boardOrder(visible, states);
            m_displayDirty = false;
        }
    } else {
        const QList<TaskGroup> &groups = groupedTasks();
        if (m_displayDirty) {
            m_displayed = TaskListQuery::listOrder(groups, m_collapsedGroups);
            m_displayDirty = false;
        }
    }
    return m_displayed;
}

void TasksController::filterDidChange()
{
    invalidate();
    // A multi-selection loses its hidden tasks at once (the lists are
    // worked out here then); without one, nothing waits for them.
    pruneSelection();
    // Started first: what the filter's listeners ask of the lists meanwhile
    // is answered from those on screen.
    startListWork();
    Q_EMIT filterChanged();
}

void TasksController::pruneSelection()
{
    if (m_selectedTaskIds.isEmpty())
        return;
    QSet<QString> visibleIds;
    for (const TaskItem &task : filteredAndSortedTasks())
        visibleIds.insert(task.taskId);
    const QSet<QString> kept = m_selectedTaskIds & visibleIds;
    if (kept != m_selectedTaskIds) {
        m_selectedTaskIds = kept;
        Q_EMIT selectionChanged();
    }
}

void TasksController::setSearchText(const QString &text)
{
    if (m_filter.searchText == text)
        return;
    m_filter.searchText = text;
    filterDidChange();
}

void TasksController::setStateFilter(const QString &state)
{
    if (m_filter.stateFilter == state)
        return;
    m_filter.stateFilter = state;
    filterDidChange();
}

void TasksController::setAreaFilter(const QString &areaId)
{
    if (m_filter.areaFilter == areaId)
        return;
    m_filter.areaFilter = areaId;
    filterDidChange();
}

void TasksController::setFocusFilter(bool on)
{
    if (m_filter.focusFilter == on)
        return;
    m_filter.focusFilter = on;
    filterDidChange();
}

void TasksController::setTodayFilter(bool on)
{
    if (m_filter.todayFilter == on)
        return;
    m_filter.todayFilter = on;
    filterDidChange();
}

void TasksController::setOverdueFilter(bool on)
{
    if (m_filter.overdueFilter == on)
        return;
    m_filter.overdueFilter = on;
    filterDidChange();
}

void TasksController::setSortBy(TaskSortOption option)
{
    if (m_filter.sortBy == option)
        return;
    m_filter.sortBy = option;
    invalidate();
    startListWork();
    Q_EMIT filterChanged();
}

void TasksController::setEnabledReminderLists(const QSet<QString> &lists)
{
    if (m_filter.enabledReminderLists == lists)
        return;
    m_filter.enabledReminderLists = lists;
    filterDidChange();
}

void TasksController::setViewMode(TasksViewMode mode)
{
    TasksViewModes::store(mode);
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    m_displayDirty = true;
    Q_EMIT viewModeChanged(mode);
}

void TasksController::setSelectedTaskId(const std::optional<QString> &taskId)
{
    if (m_selectedTaskId == taskId)
        return;
    m_selectedTaskId = taskId;
    Q_EMIT selectionChanged();
}

void TasksController::setSelectedTaskIds(const QSet<QString> &ids)
{
    if (m_selectedTaskIds == ids)
        return;
    m_selectedTaskIds = ids;
    Q_EMIT selectionChanged();
}

void TasksController::toggleGroup(const QString &key)
{
    if (!m_collapsedGroups.remove(key))
        m_collapsedGroups.insert(key);
    m_displayDirty = true;
    Q_EMIT listChanged();
}

bool TasksController::allGroupsCollapsed() const
{
    if (m_worker.isPending() && (m_dirty || m_groupsDirty))
        return TaskListQuery::allGroupsCollapsed(m_groups, m_collapsedGroups);
    return TaskListQuery::allGroupsCollapsed(groupedTasks(), m_collapsedGroups);
}

void TasksController::toggleAllGroups()
{
    if (allGroupsCollapsed()) {
        m_collapsedGroups.clear();
    } else {
        m_collapsedGroups.clear();
        for (const TaskGroup &group : groupedTasks())
            m_collapsedGroups.insert(group.key);
    }
    m_displayDirty = true;
    Q_EMIT listChanged();
}

int TasksController::cursorIndex() const
{
    if (!m_selectedTaskId)
        return -1;
    const QList<TaskItem> &list = displayedTasks();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).taskId == *m_selectedTaskId)
            return i;
    }
    return -1;
}

int TasksController::foldedCursorSlot() const
{
    if (!m_selectedTaskId || m_viewMode != TasksViewMode::list)
        return -1;
    int before = 0;
    for (const TaskGroup &group : groupedTasks()) {
        const bool folded = m_collapsedGroups.contains(group.key);
        if (folded) {
            for (const TaskItem &task : group.tasks) {
                if (task.taskId == *m_selectedTaskId)
                    return before;
            }
        } else {
            before += int(group.tasks.size());
        }
    }
    return -1;
}

std::optional<TaskItem> TasksController::selectedTask() const
{
    const int index = cursorIndex();
    if (index < 0)
        return std::nullopt;
    return displayedTasks().at(index);
}

QList<TaskItem> TasksController::selectedTasks() const
{
    QSet<QString> visibleIds;
    for (const TaskItem &task : filteredAndSortedTasks())
        visibleIds.insert(task.taskId);
    QList<TaskItem> result;
    for (const TaskItem &task : m_viewModel->tasks()) {
        if (m_selectedTaskIds.contains(task.taskId) && visibleIds.contains(task.taskId))
            result.append(task);
    }
    return result;
}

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

#include "moc_TasksController.cpp"
