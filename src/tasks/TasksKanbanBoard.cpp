/*
 * Shows the controller's visible tasks as cards and turns clicks, menu entries and drops on them
 * into selections, editor requests and task writes. A reload hands a copy of the task list to
 * background work that makes the cards, then brings them back to the main thread, where a
 * generation number decides whether they are still wanted. Background work gets copies and a
 * guarded pointer instead of reading members, so the members need no lock. A drop writes the new
 * state in the background as well, and the cards follow from the load after it.
 */
#include "tasks/TasksKanbanBoard.h"

#include "clarify/GTDActions.h"
#include "data/GTDOps.h"
#include "kit/KanbanBoardCards.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanCardDelegate.h"
#include "kit/KanbanColumnView.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TaskContextMenu.h"
#include "kit/WaitingDelegateSheet.h"
#include "platform/Dispatch.h"
#include "tasks/TaskListQuery.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModel.h"

#include <QJsonObject>
#include <QMenu>
#include <QVBoxLayout>

#include <future>
#include <tuple>
#include <utility>

TasksKanbanBoard::TasksKanbanBoard(TasksController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("tasksKanbanBoard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // reload() takes its states from the same column list, so the key order is worked out for the
    // columns made here.
    m_board = new KanbanBoardView(TasksController::boardColumns(), this);
    layout->addWidget(m_board);

    connect(m_board, &KanbanBoardView::cardClicked, this, [this](const KanbanTask &card) {
        // The selection is set even when the task has left the visible list since the cards were
        // made. The signal needs the whole TaskItem, so in that case it is not sent.
        m_controller->setSelectedTaskId(card.taskId);
        for (const TaskItem &task : m_controller->filteredAndSortedTasks()) {
            if (task.taskId == card.taskId) {
                Q_EMIT taskClicked(task);
                break;
            }
        }
    });
    // A card's completion toggle; the board reloads on the change it announces.
    connect(m_board, &KanbanBoardView::completeClicked, this, [this](const KanbanTask &card) {
        // The state passed on is that of the list now in place, not the card's, which may be older
        // while a reload is under way.
        for (const TaskItem &task : m_controller->filteredAndSortedTasks()) {
            if (task.taskId == card.taskId) {
                GTDActions::completeTask(task.taskId, task.state, this);
                break;
            }
        }
    });
    connect(m_board, &KanbanBoardView::cardContextMenu, this, [this](const KanbanTask &card, const QPoint &pos) {
        const TaskMenuData data = TaskMenuData::forCard(card);
        TaskContextMenuCallbacks callbacks;
        // popup() returns at once and the callbacks run later, so they hold the controller and a
        // copy of the id, not the reference to the card.
        TasksController *controller = m_controller;
        const QString taskId = card.taskId;
        callbacks.onComplete = [controller, taskId] {
            for (const TaskItem &task : controller->filteredAndSortedTasks()) {
                if (task.taskId == taskId) {
                    controller->viewModel()->completeTask(task);
                    break;
                }
            }
        };
        // Set before the two callbacks below, which are given it to run after their own work.
        callbacks.onRefresh = [controller] { controller->viewModel()->loadData(); };
        callbacks.onBuildProject = BuildProjectPresenter::actionFor(data, m_board, callbacks.onRefresh);
        callbacks.onShowScheduler = SchedulerPresenter::actionFor(
            {card.taskId, card.title, card.state, false, card.scheduled, card.deadline}, m_board, callbacks.onRefresh);
        TaskContextMenu::build(data, callbacks, m_board)->popup(pos);
    });
    connect(m_board, &KanbanBoardView::taskDropped, this, [this](const QString &taskId, KanbanColumn column) {
        handleStateDrop(taskId, KanbanColumns::rawValue(column));
    });
}

// Takes everything the work needs on the main thread, makes the cards and the key order side by
// side in the background, and installs both if no newer reload has begun. The generation is
// compared twice, on delivery and once the board has the cards, because another reload can start
// in between.
void TasksKanbanBoard::reload()
{
    // Each call makes the earlier ones out of date. With reloads 4 and 5 started in quick
    // succession, the result of 4 finds m_generation at 5 and is dropped, and m_building stays
    // true until 5 is in place.
    const quint64 generation = ++m_generation;
    m_building = true;
    // Read together with the tasks, before any background work: they describe the lists these
    // cards come from, not those in place when the cards arrive.
    const quint64 lists = m_controller->listsInstalled();
    const bool loaded = m_controller->showsLoadedData();
    QStringList states;
    for (KanbanColumn column : TasksController::boardColumns())
        states.append(KanbanColumns::rawValue(column));
    QPointer<TasksKanbanBoard> self(this);
    runInBackground([self, generation, lists, loaded, tasks = m_controller->filteredAndSortedTasks(), states,
                     columns = m_board->columns(), widths = m_board->cardWidths(),
                     titleFont = KanbanCardDelegate::titleFont(), smallFont = KanbanCardDelegate::smallFont()] {
        QList<KanbanTask> cards;
        cards.reserve(tasks.size());
        for (const TaskItem &task : tasks) {
            // DONE tasks get no card, while the key order below is worked out from the full list
            // and the column states.
            if (task.state != QLatin1String("DONE"))
                cards.append(task.kanbanTask());
        }
        // The order the keys walk the board in comes along.
        auto ordering = std::async(std::launch::async, [&] { return TaskListQuery::boardOrder(tasks, states); });
        KanbanBoardCards board = KanbanBoardCards::make(std::move(cards), columns, widths, titleFont, smallFont);
        // The other thread reads tasks and states by reference, so it has to end before this
        // function does; get() waits for it.
        TaskRefList order = ordering.get();
        // A board closed before this comes up lets its lists go in the background.
        using Made = std::tuple<TaskRefList, KanbanBoardCards, TaskRefList>;
        deliverOnMain(self, Made(tasks, std::move(board), std::move(order)),
                      [generation, lists, loaded](TasksKanbanBoard *board, Made made) {
            auto &[tasks, cards, order] = made;
            QPointer<TasksKanbanBoard> self(board);
            if (generation == board->m_generation) {
                board->m_controller->adoptBoardOrder(tasks, std::move(order));
                board->m_board->setBoardCards(cards, [self, generation, lists, loaded] {
                    // The board may have closed or a newer reload begun since the delivery.
                    // Returning here leaves m_building and a pending scroll for that newer reload
                    // to settle.
                    if (!self || generation != self->m_generation)
                        return;
                    // These fields are set before cardsInPlace() goes out, since a listener may
                    // ask holdsCurrentCards() at once, as TasksView::showBody does.
                    self->m_building = false;
                    self->m_cardsLoaded = loaded;
                    self->m_cardsOfLists = lists;
                    ++self->m_cardsInstalled;
                    // The selection may have changed while the cards were being made.
                    self->updateSelection();
                    if (const std::optional<QString> taskId = std::exchange(self->m_pendingScroll, std::nullopt))
                        self->showCard(*taskId);
                    Q_EMIT self->cardsInPlace();
                });
            }
            // What is left of the lists is let go in the background.
            runInBackground([tasks = std::move(tasks), cards = std::move(cards), order = std::move(order)] {});
        });
    });
}

bool TasksKanbanBoard::holdsCurrentCards() const
{
    // The last test covers the time after new lists came in and before reload() is called for
    // them: cards of lists 3 are not current once the controller is at 4, though nothing is being
    // built.
    return m_cardsLoaded && !m_building && m_cardsOfLists == m_controller->listsInstalled();
}

void TasksKanbanBoard::updateSelection()
{
    m_board->setSelectedTaskId(m_controller->selectedTaskId().value_or(QString()));
}

void TasksKanbanBoard::scrollToTask(const QString &taskId)
{
    // The cards still on the board may lack this task. One id is kept, so a later request replaces
    // an earlier one.
    if (m_building)
        m_pendingScroll = taskId;
    else
        showCard(taskId);
}

void TasksKanbanBoard::showCard(const QString &taskId)
{
    // The first card with the id is brought into view; with no such card, nothing scrolls.
    for (KanbanColumnView *column : m_board->columnViews()) {
        const QList<KanbanTask> &cards = column->cards();
        for (int row = 0; row < cards.size(); ++row) {
            if (cards.at(row).taskId != taskId)
                continue;
            m_board->ensureWidgetVisible(column);
            // The card's place in cards() serves as its row in the list's model, so the two must
            // keep the same order.
            column->list()->scrollTo(column->list()->model()->index(row, 0), QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

void TasksKanbanBoard::handleStateDrop(const QString &taskId, const QString &newState)
{
    // Only tasks the board shows move; a foreign id is ignored.
    QString title;
    // Kept apart from the title, which may be empty for a card that is on the board.
    bool shown = false;
    for (const KanbanTask &card : m_board->cards()) {
        if (card.taskId == taskId) {
            title = card.title;
            shown = true;
            break;
        }
    }
    if (!shown)
        return;
    // This branch writes nothing yet: the state is stored after the sheet has been answered.
    if (newState == QLatin1String("WAITING")) {
        m_pendingWaitingTaskId = taskId;
        m_pendingWaitingTaskTitle = title;
        if (m_sheet)
            m_sheet->deleteLater();
        m_sheet = new WaitingDelegateSheet(taskId, title, window());
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_sheet, &WaitingDelegateSheet::assigned, this,
                [this](const std::optional<QString> &delegate, const std::optional<QString> &description) {
                    if (m_pendingWaitingTaskId)
                        completeWaitingTransition(*m_pendingWaitingTaskId, delegate, description);
                });
        connect(m_sheet, &WaitingDelegateSheet::skipped, this, [this] {
            if (m_pendingWaitingTaskId)
                completeWaitingTransition(*m_pendingWaitingTaskId, std::nullopt, std::nullopt);
        });
        // Once the sheet is deleted, m_sheet reads null by itself, being a QPointer, so the next
        // drop finds nothing to replace.
        connect(m_sheet, &QDialog::finished, m_sheet, &QObject::deleteLater);
        m_sheet->loadDelegates();
        // open() does not wait for the user; the answer comes through the signals connected above.
        m_sheet->open();
        return;
    }
    QPointer<TasksKanbanBoard> self(this);
    runInBackground([self, taskId, newState] {
        const bool ok = GTDOps::shared().setTaskState(taskId, newState);
        runOnMain(self, [self, ok] {
            if (!self)
                return;
            // A failed write changed no state, so nothing is loaded, but the signal reports either
            // outcome.
            if (ok)
                self->m_controller->viewModel()->loadData();
            Q_EMIT self->stateChangeFinished(ok);
        });
    });
}

void TasksKanbanBoard::completeWaitingTransition(const QString &taskId, const std::optional<QString> &delegate,
                                                 const std::optional<QString> &description)
{
    m_pendingWaitingTaskId.reset();
    m_pendingWaitingTaskTitle.clear();
    // Missing and empty answers are left out, so a skipped sheet leaves props empty and the second
    // request below is not sent.
    QJsonObject props;
    if (delegate && !delegate->isEmpty())
        props.insert(QStringLiteral("WAITING_FOR"), *delegate);
    if (description && !description->isEmpty())
        props.insert(QStringLiteral("WAITING_REASON"), *description);
    QPointer<TasksKanbanBoard> self(this);
    runInBackground([self, taskId, props] {
        bool ok = GTDOps::shared().setTaskState(taskId, QStringLiteral("WAITING"));
        if (!props.isEmpty()) {
            // The request stands left of && so that it is sent even when the state write failed,
            // and ok ends true only if both succeeded: false from the first and true from the
            // second give false.
            ok = GTDOps::shared().sendTaskRequest(
                     QStringLiteral("update"), QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("props"), props}},
                     GTDChangeInfo{GTDChangeType::taskUpdated, taskId, std::nullopt, std::nullopt})
                && ok;
        }
        runOnMain(self, [self, ok] {
            if (!self)
                return;
            // Loads even on failure, unlike a plain drop, because one of the two writes may have
            // gone through.
            self->m_controller->viewModel()->loadData();
            Q_EMIT self->stateChangeFinished(ok);
        });
    });
}

#include "moc_TasksKanbanBoard.cpp"
