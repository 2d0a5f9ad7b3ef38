/*
 * Keeps the chain of lists behind the tasks screen: the visible tasks come from the view model's
 * records and the filter, the groups from the visible tasks, and the displayed order from either,
 * depending on the view mode. Three dirty flags say which links are stale. A change of data,
 * filter or sort marks them all and starts the worker, whose result installLists puts in place; a
 * getter called sooner rebuilds the stale links itself, starting from the visible tasks. Selection
 * and folding are kept by id and key, so they outlive a rebuilt list, and the commands are passed
 * on to TasksControllerActions.
 */
#include "tasks/TasksController.h"

#include "platform/Dispatch.h"
#include "tasks/TasksControllerActions.h"
#include "tasks/TasksViewModel.h"

#include <algorithm>
#include <utility>

// No work is started here: until the first dataChanged or filter change, the lists are built only
// when a getter asks for them.
TasksController::TasksController(TasksViewModel *viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_viewMode(TasksViewModes::stored())
{
    connect(m_viewModel, &TasksViewModel::dataChanged, this, [this] {
        // Marked stale before the work starts, so a getter called before the result arrives builds
        // from the new data instead of returning the old lists.
        invalidate();
        startListWork();
    });
}

// The lambda does nothing when run; the lists it captured are freed when it is destroyed.
TasksController::~TasksController()
{
    // A page closed over a large list: its lists are let go in the background.
    runInBackground([visible = std::move(m_visible), groups = std::move(m_groups), displayed = std::move(m_displayed)] {});
}

void TasksController::startListWork()
{
    // Read when the work starts, because the result belongs to the data handed over now, not to
    // what is loaded when it arrives.
    const bool loaded = m_viewModel->hasLoaded();
    m_worker.start(m_viewModel->tasks(), m_viewModel->projects(), m_filter,
                   [this, loaded](TaskRefList visible, QList<TaskGroup> groups, TaskListCounts counts) {
                       // Once true it stays true, even if later work starts from data not yet
                       // loaded. It is set before installLists so that listeners of listChanged
                       // already read the new value.
                       m_showsLoadedData = m_showsLoadedData || loaded;
                       installLists(std::move(visible), std::move(groups), counts);
                   });
}

void TasksController::installLists(TaskRefList visible, QList<TaskGroup> groups, TaskListCounts counts)
{
    // Worked out from the same data and filters as a list asked for
    // meanwhile, so they replace it unchanged.
    // The old lists are let go in the background (freeing them holds the window).
    runInBackground([oldVisible = std::exchange(m_visible, std::move(visible)),
                     oldGroups = std::exchange(m_groups, std::move(groups)), oldDisplayed = std::exchange(m_displayed, {})] {});
    m_counts = counts;
    m_dirty = false;
    m_groupsDirty = false;
    // The worker delivers no displayed order, and the old one was just emptied, so this link stays
    // stale until displayedTasks builds it or adoptBoardOrder fills it.
    m_displayDirty = true;
    ++m_listsInstalled;
    // Runs after the flags are cleared and may emit selectionChanged, whose listeners then already
    // find the new lists.
    pruneSelection();
    Q_EMIT listChanged();
}

// Only the flags change. The lists themselves stay, because displayedCount, listCounts and
// allGroupsCollapsed answer from them while the worker is busy.
void TasksController::invalidate()
{
    m_dirty = true;
    m_groupsDirty = true;
    m_displayDirty = true;
}

// The order here is also the order in which displayedTasks lines up the columns, and a task whose
// state has no column here is not counted on the board.
const QList<KanbanColumn> &TasksController::boardColumns()
{
    static const QList<KanbanColumn> columns{KanbanColumn::todo, KanbanColumn::next, KanbanColumn::waiting,
                                             KanbanColumn::someday};
    return columns;
}

// Const to callers, yet it fills the mutable caches on the calling thread. The counts are renewed
// together with the visible tasks so that the two agree.
const TaskRefList &TasksController::filteredAndSortedTasks() const
{
    if (m_dirty) {
        m_visible = TaskListQuery::filteredAndSortedRecords(m_viewModel->tasks(), m_filter);
        m_counts = TaskListQuery::counts(m_viewModel->tasks(), m_visible.size());
        m_dirty = false;
        // Groups and displayed order derive from the list just replaced, so they become stale with
        // it.
        m_groupsDirty = true;
        m_displayDirty = true;
    }
    return m_visible;
}

const QList<TaskGroup> &TasksController::groupedTasks() const
{
    // Must come before the flag is tested: this call may rebuild the visible tasks and set
    // m_groupsDirty itself.
    const TaskRefList &visible = filteredAndSortedTasks();
    if (m_groupsDirty) {
        m_groups = TaskListQuery::grouped(visible, m_viewModel->projects());
        m_groupsDirty = false;
        m_displayDirty = true;
    }
    return m_groups;
}

const TaskRefList &TasksController::displayedTasks() const
{
    // In both branches the list underneath is fetched first, since that call can set
    // m_displayDirty. The board never needs the groups, so they may stay stale until list mode
    // asks for them.
    if (m_viewMode == TasksViewMode::kanban) {
        const TaskRefList &visible = filteredAndSortedTasks();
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

qsizetype TasksController::displayedCount() const
{
    // While new lists are on their way, of those on screen (asked on every
    // load, it never waits).
    const bool waiting = m_worker.isPending() && (m_dirty || m_groupsDirty);
    if (m_viewMode == TasksViewMode::kanban) {
        // The displayed order is already built and current, so its size is the answer.
        if (!waiting && !m_dirty && !m_displayDirty)
            return m_displayed.size();
        // Counted, not built: the board's order of a large list is worked
        // out in the background.
        QStringList states;
        for (KanbanColumn column : boardColumns())
            states.append(KanbanColumns::rawValue(column));
        const TaskRefList &visible = waiting ? m_visible : filteredAndSortedTasks();
        return std::count_if(visible.cbegin(), visible.cend(),
                             [&states](const TaskItem &task) { return states.contains(task.state); });
    }
    // Folded groups add nothing: groups of 5, 3 and 4 tasks with the second folded give 9.
    qsizetype count = 0;
    for (const TaskGroup &group : waiting ? m_groups : groupedTasks()) {
        if (!m_collapsedGroups.contains(group.key))
            count += group.tasks.size();
    }
    return count;
}

// Emits no signal, as it only fills the cache that displayedTasks would otherwise build. An order
// that comes too late or from another list is dropped.
void TasksController::adoptBoardOrder(const TaskRefList &from, TaskRefList order)
{
    // Made from the very list shown (shared, not copied) and not built since.
    if (m_viewMode == TasksViewMode::kanban && !m_dirty && m_displayDirty && from.isSameAs(m_visible)) {
        runInBackground([old = std::exchange(m_displayed, std::move(order))] {});
        m_displayDirty = false;
        return;
    }
    runInBackground([order = std::move(order)] {});
}

const TaskListCounts &TasksController::listCounts() const
{
    // Builds at once only when no work is on its way, as before the first load; otherwise the
    // previous counts are returned.
    if (m_dirty && !m_worker.isPending())
        filteredAndSortedTasks();
    return m_counts;
}

// The caller must have stored the new value in m_filter already, because both the pruning and the
// background work read it.
void TasksController::filterDidChange()
{
    invalidate();
    // A multi-selection loses its hidden tasks at once (its tasks are
    // tested against the filters here); the lists are not waited for.
    pruneSelection();
    // Started first: what the filter's listeners ask of the lists meanwhile
    // is answered from those on screen.
    startListWork();
    Q_EMIT filterChanged();
}

// Also drops ids whose tasks have left the data, as visibleAmong finds no record for them. The
// cursor's task id is left alone, even when the filter hides it.
void TasksController::pruneSelection()
{
    if (m_selectedTaskIds.isEmpty())
        return;
    QSet<QString> kept;
    for (const TaskItem &task : visibleAmong(m_selectedTaskIds))
        kept.insert(task.taskId);
    // The signal is sent only if an id was really dropped, so a reload that hides nothing stays
    // silent.
    if (kept != m_selectedTaskIds) {
        m_selectedTaskIds = kept;
        Q_EMIT selectionChanged();
    }
}

void TasksController::setSearchText(const QString &text)
{
    // An unchanged value returns before any work or signal, so setting a filter again costs
    // nothing; the other filter setters do the same.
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

// Goes without the pruning of filterDidChange, since a new order cannot hide a selected task.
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
    // Stored before the comparison, so the mode is written even when it is the one already shown.
    TasksViewModes::store(mode);
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    // Only the on-screen order depends on the mode; the visible tasks and groups stay valid.
    m_displayDirty = true;
    Q_EMIT viewModeChanged(mode);
}

// The id is not checked against the lists: a cursor on a hidden task is kept, and cursorIndex
// gives -1 for it. The cursor and the multi-selection share one signal.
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
    // remove returns true when the group was folded, which unfolds it; otherwise the key is added
    // and the group folds.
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
        // Fetched anew, because allGroupsCollapsed may have answered from the groups still on
        // screen while these are the current ones. Clearing first also drops the keys of groups
        // that no longer exist.
        const QList<TaskGroup> &groups = groupedTasks();
        m_collapsedGroups.clear();
        m_collapsedGroups.reserve(groups.size());
        for (const TaskGroup &group : groups)
            m_collapsedGroups.insert(group.key);
    }
    m_displayDirty = true;
    Q_EMIT listChanged();
}

int TasksController::cursorIndex() const
{
    if (!m_selectedTaskId)
        return -1;
    // A task in a folded group or without a board column is not in this list, so the walk ends in
    // -1 for it.
    const TaskRefList &list = displayedTasks();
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
    // Counts the rows of unfolded groups passed so far. With an open group of 4, then a folded one
    // holding the cursor's task, the result is 4; a cursor in an open group runs through to -1.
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
    // Returns a copy; the list was just brought up to date by cursorIndex, so the index still fits
    // it.
    return displayedTasks().at(index);
}

QList<TaskItem> TasksController::visibleAmong(const QSet<QString> &ids) const
{
    // The filters alone decide which tasks the list holds; the sort only
    // orders them.
    QList<TaskItem> visible;
    if (ids.isEmpty())
        return visible;
    const QList<TaskItem> &tasks = m_viewModel->tasks();
    // Each task first where it was last found; one walk over the list for
    // those not there (each walk of 100,000 records holds the window for
    // milliseconds).
    QHash<QString, qsizetype> found;
    QSet<QString> missing;
    for (const QString &id : ids) {
        // The remembered position is only a hint. The list may have shrunk or changed its order
        // since, so both the range and the id at that place are checked before it is used.
        const qsizetype at = m_selectedAt.value(id, -1);
        if (at >= 0 && at < tasks.size() && tasks.at(at).taskId == id)
            found.insert(id, at);
        else
            missing.insert(id);
    }
    // Stops as soon as every missing id is found; an id that is no longer in the data makes the
    // walk run to the end. Removing an id when it is met means that the first record with it
    // counts.
    for (qsizetype i = 0; i < tasks.size() && !missing.isEmpty(); ++i) {
        if (missing.remove(tasks.at(i).taskId))
            found.insert(tasks.at(i).taskId, i);
    }
    // Replaced as a whole, so positions of ids not asked for this time are forgotten.
    m_selectedAt = found;
    QList<qsizetype> positions = found.values();
    // The hash gives positions in no particular order; sorting 40, 7, 12 into 7, 12, 40 restores
    // the order of the loaded list.
    std::sort(positions.begin(), positions.end());
    const QDate today = QDate::currentDate();
    const QDateTime startOfToday = today.startOfDay();
    // Taken from tomorrow's date rather than by adding 24 hours, so it also holds on days when the
    // clocks change.
    const QDateTime startOfTomorrow = today.addDays(1).startOfDay();
    for (qsizetype at : std::as_const(positions)) {
        if (TaskListQuery::passes(tasks.at(at), m_filter, startOfToday, startOfTomorrow))
            visible.append(tasks.at(at));
    }
    return visible;
}

QList<TaskItem> TasksController::selectedTasks() const
{
    // Tested against the current filter on every call, so an id set through setSelectedTaskIds for
    // a hidden task yields nothing here.
    return visibleAmong(m_selectedTaskIds);
}

// ---- Commands (carried out by TasksControllerActions) ----------------------

void TasksController::handleKeybindingAction(const KeybindingAction &action)
{
    // The command functions receive this controller as their first argument and, being in a friend
    // class, can reach its private helpers and state.
    TasksControllerActions::handleKeybindingAction(this, action);
}

void TasksController::moveSelection(qint64 delta)
{
    TasksControllerActions::moveSelection(this, delta);
}

void TasksController::moveToTop()
{
    TasksControllerActions::moveToTop(this);
}

void TasksController::moveToBottom()
{
    TasksControllerActions::moveToBottom(this);
}

void TasksController::extendSelection(qint64 delta)
{
    TasksControllerActions::extendSelection(this, delta);
}

void TasksController::deleteWithCount(qint64 count)
{
    TasksControllerActions::deleteWithCount(this, count);
}

void TasksController::deleteSelectedTasks()
{
    TasksControllerActions::deleteSelectedTasks(this);
}

void TasksController::deleteCurrent()
{
    TasksControllerActions::deleteCurrent(this);
}

void TasksController::yankWithCount(qint64 count)
{
    TasksControllerActions::yankWithCount(this, count);
}

QStringList TasksController::pasteLines(const QString &text)
{
    // Needs no controller, since the pieces depend on the text alone.
    return TasksControllerActions::pasteLines(text);
}

void TasksController::pasteFromClipboard()
{
    TasksControllerActions::pasteFromClipboard(this);
}

void TasksController::completeSelected()
{
    TasksControllerActions::completeSelected(this);
}

void TasksController::archiveSelected()
{
    TasksControllerActions::archiveSelected(this);
}

void TasksController::toggleFocusSelected()
{
    TasksControllerActions::toggleFocusSelected(this);
}

void TasksController::showActionMenu()
{
    TasksControllerActions::showActionMenu(this);
}

void TasksController::editSelected()
{
    TasksControllerActions::editSelected(this);
}

void TasksController::selectAll()
{
    TasksControllerActions::selectAll(this);
}

void TasksController::clearSelection()
{
    TasksControllerActions::clearSelection(this);
}

void TasksController::changeStateForSelected(const QString &state)
{
    TasksControllerActions::changeStateForSelected(this, state);
}

void TasksController::toggleFocusForSelected()
{
    TasksControllerActions::toggleFocusForSelected(this);
}

void TasksController::moveSelectedToProject(const std::optional<QString> &projectId)
{
    // The optional is passed on as it is, so no project stays distinct from an id that is an empty
    // string.
    TasksControllerActions::moveSelectedToProject(this, projectId);
}

#include "moc_TasksController.cpp"
