/*
 * Builds the board from the layout KanbanLayout stores and fills it from m_tasks. Showing, hiding,
 * resetting or moving a column writes the store and then calls rebuildBoard, which replaces the
 * whole KanbanBoardView, passes the tasks in again and refreshes the toggles. Column drags are
 * caught by eventFilter on the column frames and their list viewports and end in dropColumn, which
 * moves the column one event-loop turn later. Task changes go through runWrite: the GTDOps call
 * runs in the background, then the refresh callback and changeFinished follow on the main thread.
 * The board does not edit m_tasks itself; new states come in through setTasks.
 */
#include "projects/ProjectKanbanBoard.h"

#include "base/L.h"
#include "capture/CaptureFlowLayout.h"
#include "clarify/TaskEditorChoices.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDOps.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/WaitingDelegateSheet.h"
#include "platform/Dispatch.h"
#include "projects/KanbanLayout.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// A dragged column stays dimmed until a column drop is applied.
void dimColumn(QWidget *column)
{
    // The widget owns the effect, and setting another one deletes the one before, so dimming a
    // column twice leaves a single effect. Nothing takes the effect off again: the dimming ends
    // when rebuildBoard makes fresh column widgets after m_draggedColumn was cleared.
    auto *effect = new QGraphicsOpacityEffect(column);
    effect->setOpacity(0.5);
    column->setGraphicsEffect(effect);
}

// A known state becomes a text key in lower case, so "NEXT" looks up "state.next". Any other state
// is returned as it stands, so it still has a label.
QString stateMenuName(const QString &state)
{
    for (const char *known : {"NEXT", "TODO", "WAITING", "SOMEDAY", "DONE"}) {
        if (state == QLatin1String(known))
            return L::text(QStringLiteral("state.") + state.toLower());
    }
    return state;
}
} // namespace

// The layout and the toggles must exist before the closing rebuildBoard call, because that ends in
// updateToggles, which uses one toggle for each column without a null check.
ProjectKanbanBoard::ProjectKanbanBoard(const QString &projectId, const QString &areaId, std::function<void()> onRefresh,
                                       QWidget *parent)
    : QWidget(parent)
    , m_projectId(projectId)
    , m_areaId(areaId)
    , m_onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("projectKanbanBoard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("kanbanColumnBar"));
    m_toggleRow = new QHBoxLayout(bar);
    m_toggleRow->setContentsMargins(12, 8, 12, 8);
    m_toggleRow->setSpacing(8);
    auto *caption = new QLabel(L::text(QStringLiteral("kanban.columns")), bar);
    caption->setFont(TextStyle::scaled(12));
    caption->setForegroundRole(QPalette::PlaceholderText);
    m_toggleRow->addWidget(caption);
    // The column switches wrap onto a second line in a narrow detail pane
    // instead of being squeezed to their icons.
    auto *toggles = new QWidget(bar);
    toggles->setObjectName(QStringLiteral("kanbanColumnToggles"));
    auto *flow = new CaptureFlowLayout(8, toggles);
    flow->setContentsMargins(0, 0, 0, 0);
    // With height-for-width set, the row can give the switches the height their wrapped lines need
    // at the current width.
    QSizePolicy togglesPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    togglesPolicy.setHeightForWidth(true);
    toggles->setSizePolicy(togglesPolicy);
    m_toggleRow->addWidget(toggles, 1);
    // Toggles are appended in allCases() order. columnToggle finds a button by that same index, so
    // the two must keep the same order.
    for (KanbanColumn column : KanbanColumns::allCases()) {
        auto *toggle = new QToolButton(toggles);
        toggle->setObjectName(QStringLiteral("kanbanToggle") + KanbanColumns::rawValue(column));
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setFont(TextStyle::scaled(12));
        toggle->setIcon(SymbolIcon::icon(KanbanColumns::symbolName(column)));
        // clicked is not emitted by setChecked, so updateToggles can set the checked state without
        // toggling the column again.
        connect(toggle, &QToolButton::clicked, this, [this, column] { toggleColumnVisibility(column); });
        m_toggles.append(toggle);
        flow->addWidget(toggle);
    }
    m_reset = new QToolButton(bar);
    m_reset->setObjectName(QStringLiteral("kanbanReset"));
    m_reset->setAutoRaise(true);
    m_reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reset->setIcon(SymbolIcon::icon(QStringLiteral("arrow.counterclockwise")));
    m_reset->setText(L::text(QStringLiteral("common.reset")));
    m_reset->setToolTip(L::text(QStringLiteral("kanban.resetColumns")));
    m_reset->setAccessibleName(L::text(QStringLiteral("kanban.resetColumns")));
    m_reset->setFont(TextStyle::scaled(12));
    connect(m_reset, &QToolButton::clicked, this, &ProjectKanbanBoard::resetLayout);
    m_toggleRow->addWidget(m_reset);
    m_layout->addWidget(bar);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    m_layout->addWidget(rule);

    // Cancel is the default button, so pressing Enter at once does not delete. The callback is a
    // public member and can be replaced, for instance to answer without a dialog.
    confirmDelete = [this](const ProjectTask &task) {
        return QMessageBox::question(this, L::text(QStringLiteral("contextMenu.delete")),
                                     L::format(QStringLiteral("projects.deleteTaskConfirmation"), {task.title}),
                                     QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Yes;
    };
    setMinimumHeight(450);
    rebuildBoard();
}

// Reads the store on each call instead of asking the view. As the layout is shared, the answer can
// already hold a change made on another board that this one has not drawn yet.
QList<KanbanColumn> ProjectKanbanBoard::shownColumns() const
{
    return KanbanLayout::orderedColumns(KanbanLayout::storedVisible(), KanbanLayout::storedOrder());
}

QToolButton *ProjectKanbanBoard::columnToggle(KanbanColumn column) const
{
    // indexOf gives -1 for a column outside allCases(), and value() then returns a null pointer
    // instead of reading out of range.
    return m_toggles.value(int(KanbanColumns::allCases().indexOf(column)));
}

// Needs an existing m_board. The toggles are updated last because their counts are taken from the
// cards just given to the view.
void ProjectKanbanBoard::setTasks(const QList<ProjectTask> &tasks)
{
    m_tasks = tasks;
    QList<KanbanTask> cards;
    for (const ProjectTask &task : m_tasks)
        cards.append(task.kanbanTask());
    m_board->setCards(cards);
    updateToggles();
}

// Replaces the view instead of changing it in place, because the set and order of columns are
// fixed when KanbanBoardView is constructed here. Everything tied to the old view has to be set up
// again: event filters, dimming, signal connections and cards.
void ProjectKanbanBoard::rebuildBoard()
{
    const QString visible = KanbanLayout::storedVisible();
    const QString order = KanbanLayout::storedOrder();
    const QList<KanbanColumn> columns = KanbanLayout::orderedColumns(visible, order);
    QStringList names;
    for (KanbanColumn column : columns)
        names << QLatin1Char('"') + KanbanColumns::rawValue(column) + QLatin1Char('"');
    // The temporary byte arrays live until the end of the whole printf call, so their constData()
    // pointers stay valid while it prints.
    std::printf("[Kanban] visibleColumnsRaw: %s\n[Kanban] columnOrderRaw: %s\n[Kanban] orderedColumns count: %d\n"
                "[Kanban] orderedColumns: [%s]\n",
                visible.toUtf8().constData(), order.toUtf8().constData(), int(columns.size()),
                names.join(QStringLiteral(", ")).toUtf8().constData());
    // Flushed at once so that the lines also appear promptly when stdout is a pipe or file and
    // therefore fully buffered.
    std::fflush(stdout);

    // Deleted later, not here, since a rebuild can be started while the old view or one of its
    // children is still handling an event.
    if (m_board)
        m_board->deleteLater();
    m_board = new KanbanBoardView(columns, this);
    m_board->setObjectName(QStringLiteral("projectBoardColumns"));
    m_layout->addWidget(m_board, 1);
    // Columns drag by their header onto another column to reorder.
    for (KanbanColumnView *column : m_board->columnViews()) {
        column->setAcceptDrops(true);
        column->installEventFilter(this);
        column->list()->viewport()->installEventFilter(this);
        // A rebuild in the middle of a drag makes new, undimmed widgets, so the dragged column is
        // dimmed again.
        if (m_draggedColumn == column->column())
            dimColumn(column);
    }
    // The new columns start without a ring, so the remembered target is dropped to match them.
    m_columnTarget.reset();
    connect(m_board, &KanbanBoardView::taskDropped, this, [this](const QString &taskId, KanbanColumn column) {
        handleStateDrop(taskId, KanbanColumns::rawValue(column));
    });
    // A card carries only the view's data, so the full task is looked up by id. If the task has
    // gone from m_tasks, the click does nothing; the context menu below works the same way.
    connect(m_board, &KanbanBoardView::completeClicked, this, [this](const KanbanTask &card) {
        if (const auto task = taskById(card.taskId))
            toggleTaskComplete(*task);
    });
    connect(m_board, &KanbanBoardView::cardClicked, this, [this](const KanbanTask &card) {
        m_board->setSelectedTaskId(card.taskId);
        UniversalTaskEditSheet::openFor(card.taskId, this, m_onRefresh);
    });
    connect(m_board, &KanbanBoardView::cardContextMenu, this, [this](const KanbanTask &card, const QPoint &pos) {
        if (const auto task = taskById(card.taskId))
            cardMenu(*task)->popup(pos);
    });
    // Passes the kept tasks to the new view and, through setTasks, brings the toggles in line with
    // the new layout.
    setTasks(m_tasks);
}

void ProjectKanbanBoard::updateToggles()
{
    const QSet<QString> visible = KanbanLayout::visibleColumns(KanbanLayout::storedVisible());
    for (KanbanColumn column : KanbanColumns::allCases()) {
        QToolButton *toggle = columnToggle(column);
        // The visible set is compared in lower case, so the raw value is lowered first; "NEXT" is
        // looked up as "next".
        const bool shown = visible.contains(KanbanColumns::rawValue(column).toLower());
        const QString name = KanbanColumns::displayName(column);
        // Counted from the view's card list and not from its column widgets, so a hidden column,
        // which has no widget, still gets a number.
        const qsizetype count = KanbanBoardView::cardsForColumn(m_board->cards(), column).size();
        toggle->setText(QStringLiteral("%1 (%2)").arg(name).arg(count));
        // Set from the store, not from the click: the click has already flipped the button, and
        // this makes it agree with what was saved.
        toggle->setChecked(shown);
        const QString tip = L::format(shown ? QStringLiteral("kanban.hideColumn") : QStringLiteral("kanban.showColumn"), {name});
        toggle->setToolTip(tip);
        toggle->setAccessibleName(tip);
        QColor fill = KanbanColumns::color(column);
        fill.setAlphaF(0.2);
        toggle->setStyleSheet(shown ? QStringLiteral("QToolButton { background: rgba(%1,%2,%3,0.2); border: 1px solid %4; "
                                                     "border-radius: 6px; padding: 4px 8px; }")
                                          .arg(fill.red())
                                          .arg(fill.green())
                                          .arg(fill.blue())
                                          .arg(KanbanColumns::color(column).name())
                                    : QStringLiteral("QToolButton { border: 1px solid rgba(128,128,128,0.3); border-radius: 6px; "
                                                     "padding: 4px 8px; color: palette(placeholder-text); }"));
    }
}

void ProjectKanbanBoard::toggleColumnVisibility(KanbanColumn column)
{
    // Only the visible set changes. The stored order is written back as it was read, so a column
    // shown again does not lose its place in it.
    KanbanLayout::store(KanbanLayout::toggled(KanbanLayout::storedVisible(), column), KanbanLayout::storedOrder());
    rebuildBoard();
}

void ProjectKanbanBoard::resetLayout()
{
    KanbanLayout::store(QLatin1String(KanbanLayout::defaultValue), QLatin1String(KanbanLayout::defaultValue));
    rebuildBoard();
}

void ProjectKanbanBoard::moveColumn(KanbanColumn source, KanbanColumn target)
{
    // No value means the move changes nothing, so neither the store is written nor the board
    // rebuilt.
    const auto order = KanbanLayout::moved(KanbanLayout::storedVisible(), KanbanLayout::storedOrder(), source, target);
    if (!order)
        return;
    KanbanLayout::store(KanbanLayout::storedVisible(), *order);
    rebuildBoard();
}

std::optional<KanbanColumn> ProjectKanbanBoard::columnOf(QObject *watched) const
{
    // Both the column widget and its list viewport map to the column. Widgets of a replaced view
    // that still await deletion match nothing here, so their late events pass through unfiltered.
    for (KanbanColumnView *column : m_board->columnViews()) {
        if (column == watched || column->list()->viewport() == watched)
            return column->column();
    }
    return std::nullopt;
}

bool ProjectKanbanBoard::dropColumn(const QString &dragText, KanbanColumn target)
{
    const auto source = KanbanColumns::fromRaw(dragText);
    if (!source || *source == target)
        return false;
    // Cleared before the move, so that the rebuild it leads to draws the column undimmed.
    m_draggedColumn.reset();
    // The drop is still being delivered to the column the move replaces.
    QPointer<ProjectKanbanBoard> self(this);
    // A zero timer runs the move once control is back in the event loop. The source is captured by
    // value because the local optional is gone by then.
    QTimer::singleShot(0, this, [self, from = *source, target] {
        if (self)
            self->moveColumn(from, target);
    });
    return true;
}

void ProjectKanbanBoard::setColumnTarget(std::optional<KanbanColumn> target)
{
    m_columnTarget = target;
    if (!m_board)
        return;
    // An empty target equals no column, so this one comparison also clears every ring. At most the
    // column named by target is ringed.
    for (KanbanColumnView *column : m_board->columnViews())
        column->setColumnTargeted(target == column->column());
}

bool ProjectKanbanBoard::eventFilter(QObject *watched, QEvent *event)
{
    const auto column = columnOf(watched);
    if (!column)
        return QWidget::eventFilter(watched, event);
    // The cards' list covers most of a column and takes the drag events
    // first, so it is watched too, for column drags only.
    const bool onFrame = qobject_cast<KanbanColumnView *>(watched) != nullptr;
    // source() is null for a drag from another application, so a foreign drag is refused even if
    // it offers the same MIME type. Card drags lack the type and go on to the view's own handling.
    const auto isColumnDrag = [](const QDropEvent *drop) {
        return drop->source() && drop->mimeData()->hasFormat(QLatin1String(columnMimeType));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a press on the frame arms a column drag; a press inside the list is left for the
        // cards. The press is not consumed.
        if (onFrame && mouse->button() == Qt::LeftButton) {
            m_pressedColumn = column;
            m_pressPos = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The drag starts only after the pointer has travelled far enough, so a slightly shaky
        // click stays a click. With a start distance of 10, going from (20, 8) to (26, 12) gives 6
        // + 4 = 10 and starts it; (25, 12) gives 9 and does not. Both points are in the
        // coordinates of the same column widget.
        if (!onFrame || m_pressedColumn != column || !(mouse->buttons() & Qt::LeftButton)
            || (mouse->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            break;
        // Disarmed before exec, so that further mouse moves cannot start a second drag from the
        // same press.
        m_pressedColumn.reset();
        m_draggedColumn = column;
        dimColumn(static_cast<QWidget *>(watched));
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(columnMimeType), KanbanColumns::rawValue(*column).toUtf8());
        mime->setText(KanbanColumns::rawValue(*column));
        // exec runs its own event loop, in which this board can be destroyed. After it returns,
        // members may be reached only through this pointer.
        QPointer<ProjectKanbanBoard> self(this);
        auto *drag = new QDrag(static_cast<QWidget *>(watched));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        // However the drag ended, no column is a target any more.
        if (self)
            self->setColumnTarget(std::nullopt);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // One cast serves both events because QDragEnterEvent derives from QDragMoveEvent.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (isColumnDrag(drag)) {
            drag->acceptProposedAction();
            // Move events repeat while the pointer stays over a column, so the rings are updated
            // only when the target changes.
            if (m_columnTarget != column)
                setColumnTarget(column);
            return true;
        }
        break;
    }
    case QEvent::DragLeave:
        // A leave from a column that is no longer the target must not clear the ring another
        // column has taken over.
        if (m_columnTarget == column)
            setColumnTarget(std::nullopt);
        break;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (isColumnDrag(drop)) {
            setColumnTarget(std::nullopt);
            dropColumn(QString::fromUtf8(drop->mimeData()->data(QLatin1String(columnMimeType))), *column);
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns a copy, so callers can keep the task after setTasks has replaced the list.
std::optional<ProjectTask> ProjectKanbanBoard::taskById(const QString &taskId) const
{
    for (const ProjectTask &task : m_tasks) {
        if (task.taskId == taskId)
            return task;
    }
    return std::nullopt;
}

// The write runs on a background thread, so it must capture copies and not touch the board or its
// widgets. Its result decides the refresh: a failed write skips it unless refreshAlways is set.
// changeFinished is emitted for failures too.
void ProjectKanbanBoard::runWrite(std::function<bool()> write, bool refreshAlways)
{
    QPointer<ProjectKanbanBoard> self(this);
    runInBackground([self, write = std::move(write), refreshAlways] {
        const bool ok = write();
        // Back on the main thread, the board may have been destroyed while the write ran. The
        // write itself is not cancelled by that; only the refresh and the signal are dropped.
        runOnMain(self, [self, ok, refreshAlways] {
            if (!self)
                return;
            if ((ok || refreshAlways) && self->m_onRefresh)
                self->m_onRefresh();
            Q_EMIT self->changeFinished(ok);
        });
    });
}

void ProjectKanbanBoard::handleStateDrop(const QString &taskId, const QString &newState)
{
    const auto task = taskById(taskId);
    // A task missing from m_tasks only costs the title. The id is enough for the write, so the
    // drop still goes ahead.
    const QString title = task ? task->title : QString();
    if (newState == QLatin1String("WAITING")) {
        m_pendingWaitingTaskId = taskId;
        m_pendingWaitingTaskTitle = title;
        if (m_sheet)
            m_sheet->deleteLater();
        // The sheet opens without blocking, so the drop handler returns at once and nothing has
        // been written yet. The write follows from the assigned or skipped signal; m_sheet is a
        // QPointer and becomes null when the finished sheet is deleted.
        m_sheet = new WaitingDelegateSheet(taskId, title, window());
        connect(m_sheet, &WaitingDelegateSheet::assigned, this,
                [this](const std::optional<QString> &delegate, const std::optional<QString> &description) {
                    if (m_pendingWaitingTaskId)
                        completeWaitingTransition(*m_pendingWaitingTaskId, delegate, description);
                });
        connect(m_sheet, &WaitingDelegateSheet::skipped, this, [this] {
            if (m_pendingWaitingTaskId)
                completeWaitingTransition(*m_pendingWaitingTaskId, std::nullopt, std::nullopt);
        });
        connect(m_sheet, &QDialog::finished, m_sheet, &QObject::deleteLater);
        m_sheet->loadDelegates();
        m_sheet->open();
        return;
    }
    // Completion has its own GTDOps call; the plain state change below is not used for DONE.
    if (newState == QLatin1String("DONE")) {
        runWrite([taskId] { return GTDOps::shared().completeTask(taskId); });
        return;
    }
    runWrite([taskId, newState] { return GTDOps::shared().setTaskState(taskId, newState); });
}

void ProjectKanbanBoard::completeWaitingTransition(const QString &taskId, const std::optional<QString> &delegate,
                                                   const std::optional<QString> &description)
{
    m_pendingWaitingTaskId.reset();
    m_pendingWaitingTaskTitle.clear();
    // Only non-empty answers become properties. A delegate with an empty description sends
    // WAITING_FOR alone, and a skipped sheet leaves props empty, so only the state is changed.
    QJsonObject props;
    if (delegate && !delegate->isEmpty())
        props.insert(QStringLiteral("WAITING_FOR"), *delegate);
    if (description && !description->isEmpty())
        props.insert(QStringLiteral("WAITING_REASON"), *description);
    // Up to two requests are sent, and the first can succeed while the second fails. The refresh
    // therefore runs whatever the result, so the owner reloads a half-applied change as well.
    runWrite(
        [taskId, props] {
            bool ok = GTDOps::shared().setTaskState(taskId, QStringLiteral("WAITING"));
            if (!props.isEmpty()) {
                // The request stands before "&& ok" so that it is sent even if the state change
                // failed. The result is true only if both succeeded.
                ok = GTDOps::shared().sendTaskRequest(
                         QStringLiteral("update"),
                         QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("props"), props}},
                         GTDChangeInfo{GTDChangeType::taskUpdated, taskId, std::nullopt, std::nullopt})
                    && ok;
            }
            return ok;
        },
        true);
}

void ProjectKanbanBoard::toggleTaskComplete(const ProjectTask &task)
{
    const QString taskId = task.taskId;
    if (task.state == QLatin1String("DONE"))
        runWrite([taskId] { return GTDOps::shared().setTaskState(taskId, QStringLiteral("TODO")); });
    else
        runWrite([taskId] { return GTDOps::shared().completeTask(taskId); });
}

// Builds a menu for one task as it is now. The actions capture copies of the task or its fields,
// because setTasks can replace the list while the menu is open. The caller must show it, since it
// deletes itself on closing.
QMenu *ProjectKanbanBoard::cardMenu(const ProjectTask &task)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("kanbanCardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString taskId = task.taskId;
    menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")), L::text(QStringLiteral("contextMenu.editTask")), this,
                    [this, taskId] { UniversalTaskEditSheet::openFor(taskId, this, m_onRefresh); });
    menu->addSeparator();
    const bool done = task.state == QLatin1String("DONE");
    menu->addAction(SymbolIcon::icon(done ? QStringLiteral("circle") : QStringLiteral("checkmark.circle")),
                    L::text(done ? QStringLiteral("contextMenu.markIncomplete") : QStringLiteral("contextMenu.markComplete")),
                    this, [this, task] { toggleTaskComplete(task); });
    QMenu *states = menu->addMenu(SymbolIcon::icon(QStringLiteral("arrow.triangle.2.circlepath")),
                                  L::text(QStringLiteral("contextMenu.changeState")));
    // DONE is left out because the entry above covers it. WAITING chosen here is written directly,
    // without the sheet that a drop on the column opens.
    for (const char *state : {"TODO", "NEXT", "WAITING", "SOMEDAY"}) {
        const QString name = QString::fromLatin1(state);
        QAction *action = states->addAction(SymbolIcon::icon(TaskEditorChoices::stateIcon(name)), stateMenuName(name), this, [this, taskId, name] {
            runWrite([taskId, name] { return GTDOps::shared().setTaskState(taskId, name); });
        });
        action->setCheckable(true);
        // The check mark shows the current state; a task in DONE or another state has none
        // checked.
        action->setChecked(task.state == name);
    }
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(QStringLiteral("calendar")), L::text(QStringLiteral("contextMenu.schedule")), this,
                    [this, task] {
                        // The task's scheduled date is passed as the defer date and its deadline
                        // as the due date. Saving and refreshing are left to the scheduler, which
                        // gets the same callback as the editor.
                        SchedulerState::Input input;
                        input.objectId = task.taskId;
                        input.objectTitle = task.title;
                        input.objectType = SchedulableType::task;
                        input.objectState = task.state;
                        input.currentDefer = task.scheduled;
                        input.currentDue = task.deadline;
                        UniversalScheduler::present(input, this, m_onRefresh);
                    });
    menu->addSeparator();
    // Fixed when the menu is built, so the action sends the opposite of what its label was based
    // on, even if the task has changed since.
    const bool focus = task.isFocus;
    menu->addAction(SymbolIcon::icon(focus ? QStringLiteral("star.slash") : QStringLiteral("star")),
                    L::text(focus ? QStringLiteral("contextMenu.removeFocus") : QStringLiteral("contextMenu.addFocus")), this,
                    [this, taskId, focus] { runWrite([taskId, focus] { return GTDOps::shared().setTaskFocus(taskId, !focus); }); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("archivebox")), L::text(QStringLiteral("contextMenu.archive")), this,
                    [this, taskId] { runWrite([taskId] { return GTDOps::shared().archiveTask(taskId); }); });
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(QStringLiteral("trash")), L::text(QStringLiteral("contextMenu.delete")), this,
                    [this, task] {
                        // An empty callback counts as consent. Otherwise a false answer ends here,
                        // before anything is sent.
                        if (confirmDelete && !confirmDelete(task))
                            return;
                        const QString id = task.taskId;
                        runWrite([id] { return GTDOps::shared().deleteTask(id, true); });
                    });
    menu->addSeparator();
    const QString file = task.file;
    const qint64 line = task.line;
    QAction *open = menu->addAction(SymbolIcon::icon(QStringLiteral("rectangle.and.pencil.and.ellipsis")),
                                    L::text(QStringLiteral("contextMenu.openInEditor")), this,
                                    [file, line] { GTDOps::shared().openInEditor(file, line); });
    // Without a file there is nothing to open, so the entry stays visible but disabled.
    open->setEnabled(!file.isEmpty());
    return menu;
}

#include "moc_ProjectKanbanBoard.cpp"
