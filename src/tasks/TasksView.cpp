#include "tasks/TasksView.h"

#include "base/L.h"
#include "data/GTDDataService.h"
#include "data/HalvornClient.h"
#include "data/InfoLog.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "kit/BusyIndicator.h"
#include "kit/DestructiveQuestion.h"
#include "kit/FocusRing.h"
#include "kit/PageHeader.h"
#include "kit/ActionMenuController.h"
#include "kit/ActionMenuOverlay.h"
#include "kit/NavigationKeyHandler.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TaskContextMenu.h"
#include "kit/WorkspacePicker.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "tasks/MultiSelectToolbar.h"
#include "tasks/TaskListKeys.h"
#include "tasks/TaskListModel.h"
#include "tasks/TaskListView.h"
#include "tasks/TasksController.h"
#include "tasks/TasksFilterBar.h"
#include "tasks/TasksKanbanBoard.h"
#include "tasks/TasksStatusBar.h"
#include "tasks/TasksViewModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TasksView::TasksView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new TasksViewModel(this))
    , m_controller(new TasksController(m_viewModel, this))
{
    setObjectName(QStringLiteral("TasksView"));
    // Its width is what its layout needs: it shares the main window with
    // the sidebars (beside the Lists page's own, too) at the default size.
    setMinimumHeight(400);
    buildLayout();
    connectController();
    // Down in the search field goes on into the list.
    m_filterBar->searchField()->installEventFilter(this);
    addKeys();
    watchKeys();
    observeNotifications();

    new ActionMenuOverlay(this);
    // Shows the body and fills it (onListChanged).
    showMode();
}

// The header, the toolbars, the list with its loading state, and the
// status bar, top to bottom.
void TasksView::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new PageHeader(L::Nav::tasks(), this);
    m_workspacePicker = new WorkspacePicker(this);
    header->addTrailing(m_workspacePicker);
    layout->addWidget(header);

    m_filterBar = new TasksFilterBar(m_controller, this);
    layout->addWidget(m_filterBar);

    m_stack = new QStackedWidget(this);
    m_list = new TaskListView(m_controller, m_stack);
    m_stack->addWidget(m_list);
    m_loading = new BusyIndicator(m_stack);
    m_loading->setObjectName(QStringLiteral("tasksLoading"));
    m_stack->addWidget(m_loading);
    m_stack->setCurrentWidget(m_loading);
    layout->addWidget(m_stack, 1);

    m_statusBar = new TasksStatusBar(m_controller, this);
    layout->addWidget(m_statusBar);
}

// What the controller asks of the page and what the page follows of it.
void TasksView::connectController()
{
    m_controller->confirmDelete = [this](const QList<TaskItem> &tasks) {
        return confirmDelete(int(tasks.size()), tasks.isEmpty() ? QString() : tasks.first().title);
    };
    m_controller->openScheduler = [this](const TaskItem &task, bool onDeadline) {
        SchedulerPresenter::Target target{task.taskId, task.title, task.state, false, task.scheduled, task.deadline};
        target.onDeadline = onDeadline;
        if (const auto open = SchedulerPresenter::actionFor(target, this, [this] { m_viewModel->loadData(); }))
            open();
    };
    m_controller->openMoveChoice = [this](const TaskItem &task) { openMoveChoice(task); };
    connect(m_controller, &TasksController::listChanged, this, &TasksView::onListChanged);
    connect(m_viewModel, &TasksViewModel::loadingChanged, this, [this](bool loading) {
        if (!loading) {
            ++m_loadsFinished;
            // Said once the loaded tasks are on screen: the lists are
            // worked out in the background, never here.
            if (m_controller->isWorkingOutLists())
                m_logShownOnList = true;
            else
                logShown();
            settleReveal();
        }
    });
    connect(m_controller, &TasksController::selectionChanged, this, &TasksView::onSelectionChanged);
    connect(m_controller, &TasksController::viewModeChanged, this, &TasksView::showMode);
    connect(m_controller, &TasksController::editRequested, this,
            [this](const TaskItem &task) { openEditor(task.taskId, EditorFocus::title); });
    // A click opens the editor without a text field taking the keys: list
    // keys typed right after it must not land in the title.
    connect(m_list, &TaskListView::taskClicked, this,
            [this](const TaskItem &task) { openEditor(task.taskId, EditorFocus::none); });
}

void TasksView::addKeys()
{
    // The keyboard group: Delete deletes, Ctrl+A selects all visible tasks,
    // Escape clears the multi-selection. Tab edits only while the list has
    // the keys (TaskListKeys); elsewhere it moves the focus.
    auto addKey = [this](const char *name, const QString &text, const QKeySequence &keys, std::function<void()> run) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
    };
    addKey("deleteAction", L::text(QStringLiteral("tasks.delete")), QKeySequence(QKeySequence::Delete),
           [this] { m_controller->deleteCurrent(); });
    addKey("selectAllAction", L::text(QStringLiteral("tasks.selectAll")), QKeySequence(QKeySequence::SelectAll),
           [this] { m_controller->selectAll(); });
    addKey("clearSelectionAction", L::text(QStringLiteral("tasks.clearSelection")), QKeySequence(Qt::Key_Escape), [this] {
        // An open action menu takes Escape for itself.
        if (ActionMenuController::shared().isShowing())
            ActionMenuController::shared().dismiss();
        else
            m_controller->clearSelection();
    });

    auto onAction = [this](const KeybindingAction &action) {
        using K = KeybindingAction::Kind;
        // An open action menu takes Escape for itself.
        if (action.kind == K::clearSelection && ActionMenuController::shared().isShowing()) {
            ActionMenuController::shared().dismiss();
            return;
        }
        m_controller->handleKeybindingAction(action);
        if ((action.kind == K::moveUp || action.kind == K::moveDown || action.kind == K::moveToTop
             || action.kind == K::moveToBottom || action.kind == K::delete_)
            && m_controller->selectedTaskId())
            revealCursor();
    };
    NavigationKeyHandler *navigation =
        NavigationKeyHandler::withKeybindings(m_stack, KeybindingContext::taskList, onAction);
    m_keys = new TaskListKeys(m_stack, navigation, onAction);
    m_keys->setTaskChosen([this] { return m_controller->selectedTaskId().has_value(); });
    m_keys->watch(m_stack);
    m_keys->watch(m_list);
}

void TasksView::watchKeys()
{
    FocusRing::leaveOut(m_list);
    m_list->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TasksView::onFocusChanged);
    connect(m_filterBar, &TasksFilterBar::tabOrderChanged, this, &TasksView::putKeysAfterFilterBar);
}

void TasksView::putKeysAfterFilterBar()
{
    if (QWidget *keys = focusProxy())
        setTabOrder(m_filterBar->tabOrder().constLast(), keys);
}

bool TasksView::takesTheKeys(const QWidget *widget) const
{
    return widget
           && (widget == m_list
               || (m_board && m_board->isAncestorOf(widget) && qobject_cast<const QAbstractItemView *>(widget)));
}

QWidget *TasksView::firstTabStop() const
{
    // The page's widgets in the window's focus chain (a part made later,
    // as the board, joins the chain at its end), the first that Tab stops at.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            return w;
    }
    return nullptr;
}

void TasksView::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!takesTheKeys(now)) {
        m_currentRowWanted = false;
        return;
    }
    const Qt::FocusReason reason = std::exchange(m_keysReason, Qt::NoFocusReason);
    // Tab from before the page comes to the page, whose keys go to its list
    // (the page's focus proxy), past the controls above it: the page is
    // entered at its first control instead, as it reads.
    if (reason == Qt::TabFocusReason && old && !isAncestorOf(old)) {
        if (QWidget *first = firstTabStop(); first && first != now) {
            first->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
        || reason == Qt::OtherFocusReason)
        showCurrentRow();
}

void TasksView::showCurrentRow()
{
    m_currentRowWanted = false;
    if (!m_controller->selectedTaskId()) {
        if (!m_controller->showsLoadedData() || m_controller->filteredAndSortedTasks().isEmpty()) {
            m_currentRowWanted = true;
            return;
        }
        m_controller->handleKeybindingAction(KeybindingAction{KeybindingAction::Kind::moveToTop, 1, false});
    }
    revealCursor();
}

// Other pages ask this one to show a task or to filter.
void TasksView::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::instance();
    center.observe(QStringLiteral("selectTaskInTasksView"), this, [this](const Notification &n) {
        const QVariant id = n.userInfo.value(QStringLiteral("taskId"));
        if (id.typeId() == QMetaType::QString)
            runOnMain(this, [this, taskId = id.toString()] { revealTask(taskId); });
    });
    center.observe(QStringLiteral("setFocusFilter"), this, [this](const Notification &) {
        runOnMain(this, [this] {
            m_controller->setFocusFilter(true);
            m_controller->setTodayFilter(false);
        });
    });
    center.observe(QStringLiteral("setTodayFilter"), this, [this](const Notification &) {
        runOnMain(this, [this] {
            m_controller->setTodayFilter(true);
            m_controller->setFocusFilter(false);
        });
    });
}

void TasksView::setShowFilterBar(bool show)
{
    m_showFilterBar = show;
    m_filterBar->setVisible(show);
}

void TasksView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        appear();
}

void TasksView::appear()
{
    m_filterBar->loadToolbarOrder();
    if (m_initialStateFilter)
        m_controller->setStateFilter(*m_initialStateFilter);
    if (m_initialFocusFilter)
        m_controller->setFocusFilter(true);
    if (m_initialTodayFilter)
        m_controller->setTodayFilter(true);
    if (m_initialOverdueFilter)
        m_controller->setOverdueFilter(true);
    m_viewModel->loadData();
    loadEnabledReminderLists();
    if (m_initialTaskId)
        revealTask(*m_initialTaskId);
}

void TasksView::loadEnabledReminderLists()
{
    QPointer<TasksView> self(this);
    runInBackground([self] {
        const auto names = ReminderListSetting::enabledLists();
        if (!names)
            return;
        runOnMain(self, [self, names = *names] {
            if (self)
                self->m_controller->setEnabledReminderLists(names);
        });
    });
}

void TasksView::logShown()
{
    // From here on the list's keys act on these tasks.
    InfoLog::log(QStringLiteral("[TasksView] Showing %1 tasks").arg(m_controller->displayedCount()));
}

void TasksView::onListChanged()
{
    if (std::exchange(m_logShownOnList, false))
        logShown();
    showBody();
    if (m_currentRowWanted && takesTheKeys(QApplication::focusWidget()))
        showCurrentRow();
    if (m_controller->viewMode() == TasksViewMode::list)
        m_list->reload();
    else
        ensureBoard()->reload();
    if (m_multiToolbar)
        m_multiToolbar->refresh();
    settleReveal();
    // Once the first lists are shown, the board is made (hidden) a moment
    // later, while the user reads: neither the click that opens the page nor
    // the one that switches to the board has to make it.
    if (!m_board && !m_boardScheduled && m_controller->listsInstalled() > 0) {
        m_boardScheduled = true;
        QTimer::singleShot(250, this, [this] { ensureBoard()->ensurePolished(); });
    }
}

void TasksView::revealTask(const QString &taskId)
{
    m_controller->setSelectedTaskId(taskId);
    m_pendingReveal = taskId;
    m_revealRequestedAtLoad = m_loadsFinished;
    settleReveal();
}

void TasksView::settleReveal()
{
    // The rows on screen must be those of the loaded list: until its lists
    // are in place (listChanged comes then), nothing can be revealed.
    if (!m_pendingReveal || m_viewModel->isLoading() || m_controller->isWorkingOutLists())
        return;
    const QString taskId = *m_pendingReveal;
    // Another task chosen meanwhile: nothing left to show.
    if (m_controller->selectedTaskId() != taskId) {
        m_pendingReveal.reset();
        return;
    }
    const TaskRefList &shown = m_controller->filteredAndSortedTasks();
    const bool visible = std::any_of(shown.begin(), shown.end(), [&](const TaskItem &t) { return t.taskId == taskId; });
    if (!visible) {
        // Not loaded yet (a task made a moment ago): wait for the next load.
        // Loaded but hidden by the filters: it stays the cursor, unseen.
        const bool loaded = std::any_of(m_viewModel->tasks().begin(), m_viewModel->tasks().end(),
                                        [&](const TaskItem &t) { return t.taskId == taskId; });
        if (loaded || m_loadsFinished > m_revealRequestedAtLoad)
            m_pendingReveal.reset();
        return;
    }
    m_pendingReveal.reset();
    // A folded group opens to show it.
    for (const TaskGroup &group : m_controller->groupedTasks()) {
        const bool inGroup = std::any_of(group.tasks.begin(), group.tasks.end(),
                                         [&](const TaskItem &t) { return t.taskId == taskId; });
        if (inGroup && m_controller->collapsedGroups().contains(group.key)) {
            m_controller->toggleGroup(group.key);
            break;
        }
    }
    revealCursor();
}

void TasksView::revealCursor()
{
    const std::optional<QString> cursor = m_controller->selectedTaskId();
    if (!cursor)
        return;
    if (m_controller->viewMode() == TasksViewMode::list)
        m_list->scrollToTask(*cursor);
    else
        ensureBoard()->scrollToTask(*cursor);
}

void TasksView::onSelectionChanged()
{
    // Shift+arrows grow a range from one cursor; a new cursor or an emptied
    // multi-selection starts afresh.
    if (m_keys
        && (m_controller->selectedTaskId() != m_rangeCursor || m_controller->selectedTaskIds().isEmpty())) {
        m_rangeCursor = m_controller->selectedTaskId();
        m_keys->resetRange();
    }
    const bool multi = !m_controller->selectedTaskIds().isEmpty();
    if (multi || m_multiToolbar) {
        multiSelectToolbar()->setVisible(multi);
        m_multiToolbar->refresh();
    }
    m_list->viewport()->update();
    if (m_board)
        m_board->updateSelection();
}

void TasksView::showMode()
{
    const bool list = m_controller->viewMode() == TasksViewMode::list;
    showBody();
    // Focus given to the screen goes to the tasks on show; Tab reaches them
    // after the filter bar's controls.
    setFocusProxy(list ? static_cast<QWidget *>(m_list) : keyTarget());
    putKeysAfterFilterBar();
    onListChanged();
}

bool TasksView::showsLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

void TasksView::showBody()
{
    // The loading state until lists of loaded tasks are in place: an empty
    // list would say there are no tasks.
    QWidget *body = m_loading;
    if (m_controller->showsLoadedData()) {
        if (m_controller->viewMode() == TasksViewMode::list) {
            body = m_list;
        } else {
            // The board's cards are sorted and measured in the background:
            // until they are in, its columns would read "No tasks". Coming to
            // the board it shows once the cards of these lists are in; once
            // on screen, it keeps its cards while newer ones are made.
            TasksKanbanBoard *board = ensureBoard();
            const bool onScreen = m_stack->currentWidget() == board;
            if (board->holdsCurrentCards() || (onScreen && board->showsLoadedCards()))
                body = board;
        }
    }
    m_stack->setCurrentWidget(body);
}

MultiSelectToolbar *TasksView::multiSelectToolbar()
{
    if (m_multiToolbar)
        return m_multiToolbar;
    // Under the header, hidden until tasks are selected.
    m_multiToolbar = new MultiSelectToolbar(m_controller, this);
    m_multiToolbar->setVisible(false);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_multiToolbar);
    return m_multiToolbar;
}

TasksKanbanBoard *TasksView::board()
{
    return ensureBoard();
}

TasksKanbanBoard *TasksView::ensureBoard()
{
    if (m_board)
        return m_board;
    m_board = new TasksKanbanBoard(m_controller, m_stack);
    m_stack->addWidget(m_board);
    connect(m_board, &TasksKanbanBoard::taskClicked, this,
            [this](const TaskItem &task) { openEditor(task.taskId, EditorFocus::none); });
    connect(m_board, &TasksKanbanBoard::cardsInPlace, this, &TasksView::showBody);
    for (QAbstractItemView *cards : m_board->findChildren<QAbstractItemView *>()) {
        m_keys->watch(cards);
        cards->installEventFilter(this);
        FocusRing::leaveOut(cards);
    }
    m_board->updateSelection();
    return m_board;
}

QWidget *TasksView::keyTarget()
{
    if (m_controller->viewMode() == TasksViewMode::list)
        return m_list;
    for (QAbstractItemView *cards : ensureBoard()->findChildren<QAbstractItemView *>()) {
        if (cards->focusPolicy() != Qt::NoFocus)
            return cards;
    }
    return m_board;
}

void TasksView::focusTasks()
{
    keyTarget()->setFocus(Qt::OtherFocusReason);
    // The keys start from a task: the first one shown when none is chosen.
    showCurrentRow();
}

bool TasksView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && takesTheKeys(qobject_cast<QWidget *>(watched)))
        m_keysReason = static_cast<QFocusEvent *>(event)->reason();
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && !(key->modifiers() & ~Qt::KeypadModifier)) {
            focusTasks();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TasksView::openEditor(const QString &taskId, EditorFocus focus)
{
    const TaskContextMenu::EditorFactory factory = TaskContextMenu::editorFactory();
    if (!factory || taskId.isEmpty())
        return;
    // The registered editor, window-modal on this window; a save reloads.
    QDialog *editor = factory(taskId, window());
    if (!editor)
        return;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    if (focus == EditorFocus::none)
        editor->setProperty("focusTitleOnLoad", false);
    connect(editor, &QDialog::accepted, m_viewModel, &TasksViewModel::loadData);
    editor->open();
}

void TasksView::openMoveChoice(const TaskItem &task)
{
    QPointer<TasksView> self(this);
    runInBackground([self, task] {
        const QList<GTDProjectModel> projects = GTDDataService::fetchProjects();
        const QList<GTDAreaModel> areas = GTDDataService::fetchAreas();
        runOnMain(self, [self, task, projects, areas] {
            if (self)
                self->showMoveChoice(task, projects, areas);
        });
    });
}

void TasksView::showMoveChoice(const TaskItem &task, const QList<GTDProjectModel> &projects,
                               const QList<GTDAreaModel> &areas)
{
    TaskMenuData data = TaskMenuData::forTask(task);
    for (const GTDProjectModel &project : projects) {
        if (project.id != task.taskId)
            data.availableProjects.append({project.id, project.title, project.areaId});
    }
    for (const GTDAreaModel &area : areas) {
        // The menu shows an area's icon as text: an emoji, not a symbol name.
        const bool emoji = std::any_of(area.icon.begin(), area.icon.end(), [](QChar c) { return c.unicode() > 0x7f; });
        data.availableAreas.append({area.id, area.name, emoji ? area.icon : QString()});
    }
    TaskContextMenuCallbacks callbacks;
    callbacks.onRefresh = [self = QPointer<TasksView>(this)] {
        if (self)
            self->m_viewModel->loadData();
    };
    QWidget *keys = keyTarget();
    QMenu *menu = TaskContextMenu::buildMoveMenu(data, callbacks, keys);
    QPoint at = keys->mapToGlobal(keys->rect().center());
    if (keys == m_list) {
        const QRect row = m_list->visualRect(m_list->listModel()->index(m_list->listModel()->rowOfTaskId(task.taskId)));
        if (row.isValid())
            at = m_list->viewport()->mapToGlobal(row.bottomLeft() + QPoint(24, 0));
    }
    menu->popup(at);
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().first());
}

bool TasksView::confirmDelete(int count, const QString &title)
{
    if (count <= 0)
        return false;
    return DestructiveQuestion::ask(
        window(), {count == 1 ? L::text(QStringLiteral("contextMenu.deleteConfirmTitle"))
                              : L::format(QStringLiteral("tasks.deleteSelectedTitle"), {qint64(count)}),
                   count == 1 ? L::format(QStringLiteral("contextMenu.deleteConfirmMessage"), {title})
                              : L::text(QStringLiteral("tasks.deleteSelectedMessage")),
                   QString(), L::text(QStringLiteral("tasks.delete")), QStringLiteral("tasksDeleteConfirm")});
}

#include "moc_TasksView.cpp"
