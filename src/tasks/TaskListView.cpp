/*
 * Turns mouse, menu and drag input on the task rows into calls on the controller, the completion
 * action and a background reorder. A press stores its point and row; the move handler may turn
 * them into a drag, and the release handler acts only if the pointer is still on that row. Cursor
 * and multi-selection live in the controller, and the delegate gets them through callbacks. A drop
 * moves no row here: it only sends the reorder.
 */
#include "tasks/TaskListView.h"

#include "base/L.h"
#include "clarify/GTDActions.h"
#include "data/GTDOps.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TaskContextMenu.h"
#include "kit/TaskDragText.h"
#include "platform/Dispatch.h"
#include "tasks/TaskListDelegate.h"
#include "tasks/TaskListModel.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

TaskListView::TaskListView(TasksController *controller, QWidget *parent)
    : QListView(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("taskList"));
    setAccessibleName(L::Nav::tasks());
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own selection stays empty, so code here must ask the controller what is selected,
    // not the selection model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setViewportMargins(12, 8, 12, 8);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Rows are laid out 500 at a time with the event loop running in between, so a long list does
    // not block the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    m_model = new TaskListModel(this);
    setModel(m_model);
    // The callbacks read the current values when called, so a new cursor or drop row needs a
    // repaint, not a new delegate.
    TaskListDelegate::Selection selection;
    selection.cursor = [this] { return m_controller->selectedTaskId(); };
    selection.selected = [this]() -> const QSet<QString> & { return m_controller->selectedTaskIds(); };
    selection.dropTargetRow = [this] { return m_dropRow; };
    m_delegate = new TaskListDelegate(m_model, selection, this);
    setItemDelegate(m_delegate);
}

void TaskListView::reload()
{
    // The offset is in pixels and is put back after the rows are replaced; the scroll bar clamps
    // it, so 900 becomes 600 if the range then ends at 600.
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    m_model->setGroups(m_controller->groupedTasks(), m_controller->collapsedGroups());
    if (verticalScrollBar())
        verticalScrollBar()->setValue(scroll);
}

void TaskListView::scrollToTask(const QString &taskId)
{
    const int row = m_model->rowOfTaskId(taskId);
    if (row >= 0)
        scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

void TaskListView::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    // Off the rows the index is invalid and its row is -1, which rules out both a drag and a
    // click.
    m_pressRow = indexAt(m_pressPos).row();
    QListView::mousePressEvent(event);
}

void TaskListView::mouseMoveEvent(QMouseEvent *event)
{
    // Rows are never "selected" in the view's sense, so the view would not
    // start a drag by itself: a press on an item that moves far enough does.
    if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0 && m_model->task(m_pressRow)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressRow;
        // Cleared before the drag, whose exec() runs its own event loop: no further move starts a
        // second drag, and a later release matches no row.
        m_pressRow = -1;
        // The rows may have been replaced since the press, so the press point must still fall on
        // the same row number.
        if (indexAt(m_pressPos).row() == row)
            startDrag(Qt::MoveAction);
        return;
    }
    QListView::mouseMoveEvent(event);
}

void TaskListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A click may wander 6 pixels, across and down added together: 4 and 2 still count, 4 and 3 do
    // not.
    if (!index.isValid() || index.row() != m_pressRow || (pos - m_pressPos).manhattanLength() > 6)
        return;
    const TaskListModel::Row &row = m_model->row(index.row());
    if (row.kind == TaskListModel::Kind::header) {
        m_controller->toggleGroup(m_model->groups().at(row.group).key);
        return;
    }
    // A copy, so the calls below may replace the model's rows without affecting the task they work
    // with.
    const TaskItem task = *m_model->task(index.row());
    // The icon's hit area is 3 pixels larger on each side, and it is tested before Ctrl, so a
    // Ctrl-click on the icon completes too.
    if (TaskListDelegate::stateIconRect(visualRect(index)).adjusted(-3, -3, 3, 3).contains(pos)) {
        // The row's completion toggle; the list reloads on the change it announces.
        GTDActions::completeTask(task.taskId, task.state, this);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        QSet<QString> ids = m_controller->selectedTaskIds();
        // remove() returns false for an id that was not in the set, which makes this a toggle.
        if (!ids.remove(task.taskId))
            ids.insert(task.taskId);
        m_controller->setSelectedTaskIds(ids);
        return;
    }
    m_controller->setSelectedTaskId(task.taskId);
    Q_EMIT taskClicked(task);
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click already asked for the editor.
    event->accept();
}

void TaskListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const TaskItem *task = index.isValid() ? m_model->task(index.row()) : nullptr;
    if (!task)
        return;
    const TaskMenuData data = TaskMenuData::forTask(*task);
    // The menu's callbacks run after this handler has returned, when the model's record may be
    // gone, so they hold a copy.
    const TaskItem copy = *task;
    TaskContextMenuCallbacks callbacks;
    TasksController *controller = m_controller;
    callbacks.onComplete = [controller, copy] { controller->viewModel()->completeTask(copy); };
    callbacks.onEdit = [controller, copy] {
        controller->setSelectedTaskId(copy.taskId);
        Q_EMIT controller->editRequested(copy);
    };
    // Must be set before the two presenter calls below, which are handed its current value.
    callbacks.onRefresh = [controller] { controller->viewModel()->loadData(); };
    callbacks.onBuildProject = BuildProjectPresenter::actionFor(data, this, callbacks.onRefresh);
    callbacks.onShowScheduler = SchedulerPresenter::actionFor(
        {copy.taskId, copy.title, copy.state, false, copy.scheduled, copy.deadline}, this, callbacks.onRefresh);
    QMenu *menu = TaskContextMenu::build(data, callbacks, viewport());
    menu->popup(event->globalPos());
}

// Works from the press point, because the base version drags the selected indexes and there are
// none here.
void TaskListView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    const QModelIndex source = indexAt(m_pressPos);
    if (!source.isValid() || !m_model->task(source.row()))
        return;
    QMimeData *data = m_model->mimeData({source});
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualRect(source);
    drag->setPixmap(viewport()->grab(rect));
    // Keeps the picture under the pointer as grabbed: a press at (40, 130) on a row starting at
    // (0, 100) gives (40, 30).
    drag->setHotSpot(m_pressPos - rect.topLeft());
    drag->exec(Qt::MoveAction);
}

std::optional<TaskListView::Reorder> TaskListView::reorderForDrop(const QString &dragText, int row) const
{
    const TaskItem *target = m_model->task(row);
    if (!target)
        return std::nullopt;
    const auto pair = TaskDragText::taskAndProject(dragText);
    if (!pair || pair->first == target->taskId)
        return std::nullopt;
    Reorder reorder;
    reorder.taskId = pair->first;
    reorder.afterTaskId = target->taskId;
    // Within the same project nothing moves between projects.
    reorder.projectId = pair->second == target->projectId ? QString() : target->projectId;
    return reorder;
}

void TaskListView::setDropRow(int row)
{
    if (m_dropRow == row)
        return;
    m_dropRow = row;
    viewport()->update();
}

void TaskListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!TaskDragText::isOwnTaskDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TaskListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!TaskDragText::isOwnTaskDrag(event)) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A row without a task loses the highlight, yet the drag stays accepted; a drop there ends
    // without a reorder.
    setDropRow(index.isValid() && m_model->task(index.row()) ? index.row() : -1);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TaskListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    Q_UNUSED(event);
    setDropRow(-1);
}

void TaskListView::dropEvent(QDropEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    // Done before the early returns, so the highlight goes whatever the drop turns out to be.
    setDropRow(-1);
    const auto text = TaskDragText::fromOwnDrag(event);
    if (!text) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const auto reorder = reorderForDrop(*text, row);
    if (!reorder)
        return;
    // Captured by value: the job can run after this handler has returned.
    const Reorder r = *reorder;
    runInBackground([r] { GTDOps::shared().reorderTask(r.taskId, r.afterTaskId, r.projectId); });
}

#include "moc_TaskListView.cpp"
