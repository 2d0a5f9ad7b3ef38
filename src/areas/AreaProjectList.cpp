/*
 * Shows projects as a tree that folds and unfolds with an animation, and turns clicks into
 * signals. m_open holds the ids of the open projects and is the state that counts: the tree's
 * expanded rows are set from it, so it outlives a model reset, after which restoreOpenRows() has
 * to run. toggleProject() starts an animation, applyReveal() passes each step to the delegate as a
 * number of pixels, and finishReveal() settles the end state. Methods that change or restore open
 * rows finish a running animation first, so one project moves at a time.
 */
#include "areas/AreaProjectList.h"

#include "areas/AreaDisclosure.h"
#include "areas/AreaProjectDelegate.h"
#include "areas/AreaProjectModel.h"
#include "kit/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QVariantAnimation>

AreaProjectList::AreaProjectList(AreaProjectModel *model, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
    , m_delegate(new AreaProjectDelegate(this))
{
    setObjectName(QStringLiteral("areaProjectList"));
    setModel(model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    // The tree's own ways of expanding are switched off, so a click has to go through
    // toggleProject(), which keeps m_open in step. setExpanded() still works from code.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAccessibleName(QStringLiteral("Projects"));
    viewport()->setAttribute(Qt::WA_Hover);

    m_reveal = new QVariantAnimation(this);
    m_reveal->setDuration(AreaDisclosure::milliseconds);
    m_reveal->setEasingCurve(QEasingCurve::InOutQuad);
    m_reveal->setStartValue(0.0);
    m_reveal->setEndValue(1.0);
    // The animation runs from 0 to 1 in both directions; closing mirrors the value, so 0.25 of the
    // way leaves 0.75 of the height showing.
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        applyReveal(m_revealOpening ? value.toDouble() : 1.0 - value.toDouble());
    });
    connect(m_reveal, &QVariantAnimation::finished, this, &AreaProjectList::finishReveal);
    // A reload ends any unfolding: restoreOpenRows() then opens the rows.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_reveal->stop();
        // With the id cleared, a later finishReveal() returns early instead of acting on rows from
        // before the reset.
        m_revealProject.clear();
        m_delegate->setReveal(-1, 0);
    });
}

bool AreaProjectList::isAnimating() const
{
    return m_reveal->state() == QAbstractAnimation::Running;
}

int AreaProjectList::projectRowOf(const QString &projectId) const
{
    // A project may have more than one row. The first stands for it here and -1 means none, while
    // setProjectOpen() handles them all.
    const QList<int> rows = m_model->rowsOfProject(projectId);
    return rows.isEmpty() ? -1 : rows.first();
}

void AreaProjectList::applyReveal(double progress)
{
    // The row is looked up by id at each step instead of being kept, and a project that has gone
    // ends the animation.
    const int row = projectRowOf(m_revealProject);
    if (row < 0) {
        finishReveal();
        return;
    }
    const QModelIndex parent = m_model->projectIndex(row);
    const int rows = m_model->rowCount(parent);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int total = 0;
    for (int r = 0; r < rows; ++r)
        total += m_delegate->fullHeight(option, m_model->index(r, 0, parent));
    // The added 0.5 rounds to the nearest pixel: rows of 126 px in total at 0.25 give 31.5, so 32
    // are shown. This has to precede the sizeHint() call below, which reads the reveal it sets.
    m_delegate->setReveal(row, int(progress * total + 0.5));
    // The capture field of the last row is held to the row's share: the
    // tree would otherwise give the row the field's whole height.
    if (QWidget *capture = indexWidget(m_model->addTaskIndex(row)))
        capture->setMaximumHeight(m_delegate->sizeHint(option, m_model->addTaskIndex(row)).height());
    // The rows' heights changed: lay the tree out again.
    if (rows > 0)
        Q_EMIT m_delegate->sizeHintChanged(m_model->index(0, 0, parent));
}

void AreaProjectList::finishReveal()
{
    if (m_reveal->state() == QAbstractAnimation::Running)
        m_reveal->stop();
    // An empty id means nothing is unfolding, so this can be called freely before any change.
    if (m_revealProject.isEmpty())
        return;
    const QString projectId = m_revealProject;
    m_revealProject.clear();
    m_delegate->setReveal(-1, 0);
    const int row = projectRowOf(projectId);
    if (row < 0)
        return;
    const QModelIndex parent = m_model->projectIndex(row);
    // Lifts the height limit that applyReveal() put on the capture field; otherwise the field
    // would stay cut.
    if (QWidget *capture = indexWidget(m_model->addTaskIndex(row)))
        capture->setMaximumHeight(QWIDGETSIZE_MAX);
    // A closing project stays expanded during the animation so that its rows can shrink, and is
    // collapsed only here. m_open is read now, as it already holds the new state.
    setExpanded(parent, m_open.contains(projectId));
    if (m_model->rowCount(parent) > 0)
        Q_EMIT m_delegate->sizeHintChanged(m_model->index(0, 0, parent));
}

AreaSelection::Modifiers AreaProjectList::modifiersOf(Qt::KeyboardModifiers modifiers)
{
    // On macOS Qt reports the Command key as ControlModifier, so one test serves all platforms.
    AreaSelection::Modifiers out = AreaSelection::NoModifier;
    if (modifiers.testFlag(Qt::ControlModifier))
        out |= AreaSelection::Command;
    if (modifiers.testFlag(Qt::ShiftModifier))
        out |= AreaSelection::Shift;
    return out;
}

void AreaProjectList::setProjectOpen(const QString &projectId, bool open)
{
    finishReveal();
    // Remembered so that the signal goes out only on a real change; the rows are set either way.
    const bool was = m_open.contains(projectId);
    if (open)
        m_open.insert(projectId);
    else
        m_open.remove(projectId);
    // Laid out once at the next turn of the event loop: an expansion laid
    // out at once costs as much as the whole tree, and a reload or a key
    // move may open many projects in a row.
    scheduleDelayedItemsLayout();
    for (const int p : m_model->rowsOfProject(projectId))
        setExpanded(m_model->projectIndex(p), open);
    if (was != open)
        Q_EMIT visibleTasksChanged();
}

void AreaProjectList::toggleProject(const QString &projectId)
{
    finishReveal();
    const int row = projectRowOf(projectId);
    // Without a row, or while the list is hidden, there is nothing to animate. The state still
    // goes into m_open, from which restoreOpenRows() can open the row later.
    if (row < 0 || !isVisible()) {
        setProjectOpen(projectId, !m_open.contains(projectId));
        return;
    }
    m_revealOpening = !m_open.contains(projectId);
    m_revealProject = projectId;
    if (m_revealOpening) {
        m_open.insert(projectId);
        // Has to come before the expansion, or the rows could appear at full height first.
        m_delegate->setReveal(row, 0); // unfolds from nothing
        setExpanded(m_model->projectIndex(row), true);
    } else {
        m_open.remove(projectId); // its tasks leave the selection now
    }
    // Sent after m_open has changed, because visibleTaskIds() reads that set and not the progress
    // of the animation.
    Q_EMIT visibleTasksChanged();
    applyReveal(m_revealOpening ? 0.0 : 1.0);
    m_reveal->start();
}

void AreaProjectList::restoreOpenRows()
{
    finishReveal();
    // Collapses as well as expands, so that rows whose project is not in m_open end up closed.
    for (int p = 0; p < m_model->projects().size(); ++p)
        setExpanded(m_model->projectIndex(p), m_open.contains(m_model->projects().at(p).id));
}

QStringList AreaProjectList::visibleTaskIds() const
{
    // Ids come in the order shown, project by project, with closed projects and filtered-out tasks
    // left out.
    QStringList ids;
    for (int p = 0; p < m_model->projects().size(); ++p) {
        if (!m_open.contains(m_model->projects().at(p).id))
            continue;
        for (const DashboardTask &task : m_model->shownTasks(p))
            ids.append(task.id);
    }
    return ids;
}

void AreaProjectList::setFilter(const QString &projectId, AreaTaskFilter filter)
{
    m_model->setFilter(projectId, filter);
    // The filter changes which rows the model holds, so the expanded state is set again from
    // m_open.
    restoreOpenRows();
    Q_EMIT visibleTasksChanged();
}

void AreaProjectList::chooseFilter(const QString &projectId, const QPoint &globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("areaFilterMenu"));
    const AreaTaskFilter current = m_model->filter(projectId);
    for (AreaTaskFilter filter : AreaTaskFilters::all()) {
        QAction *action = menu.addAction(AreaTaskFilters::rawValue(filter));
        if (filter == current)
            action->setIcon(SymbolIcon::icon(QStringLiteral("checkmark")));
        // The id is captured by value, as the caller's reference points into the model's data,
        // which could be replaced while the menu is open.
        connect(action, &QAction::triggered, this, [this, projectId, filter] { setFilter(projectId, filter); });
    }
    menu.exec(globalPos);
}

QRect AreaProjectList::taskRect(const QString &taskId) const
{
    return visualRect(m_model->taskIndex(taskId));
}

QRect AreaProjectList::projectRect(const QString &projectId) const
{
    const int p = projectRowOf(projectId);
    return p < 0 ? QRect() : visualRect(m_model->projectIndex(p));
}

void AreaProjectList::mousePressEvent(QMouseEvent *event)
{
    m_pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    // Calls the scroll area's handler and skips those of QTreeView and QAbstractItemView, which
    // would apply their own selection and pressed-row handling.
    QAbstractScrollArea::mousePressEvent(event);
}

void AreaProjectList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A click counts only when press and release fall on the same row, so dragging off a row
    // cancels it.
    if (event->button() != Qt::LeftButton || !index.isValid() || index != m_pressed) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QRect rect = visualRect(index);
    using K = AreaProjectModel::RowKind;
    switch (m_model->kind(index)) {
    case K::project: toggleProject(m_model->project(index)->id); break;
    case K::filterBar:
        if (AreaProjectDelegate::filterPillRect(rect).contains(at))
            chooseFilter(m_model->project(index)->id, viewport()->mapToGlobal(QPoint(rect.left() + 40, rect.bottom())));
        break;
    case K::task: {
        // Copied, so that the task stays valid if a slot changes the model.
        const DashboardTask task = *m_model->task(index);
        // The inset paint() gives a task row; without it the hit areas would be off from what is
        // drawn.
        const QRect row = rect.adjusted(4, 1, -4, -1);
        // The last argument tells a click on the mark (true) from one on the rest of the row
        // (false).
        if (AreaProjectDelegate::selectionMarkRect(row).contains(at))
            Q_EMIT taskClicked(task.id, modifiersOf(event->modifiers()), true);
        else if (AreaProjectDelegate::stateGlyphRect(row, true).contains(at))
            Q_EMIT toggleRequested(task);
        else
            Q_EMIT taskClicked(task.id, modifiersOf(event->modifiers()), false);
        break;
    }
    case K::addTask: Q_EMIT captureRequested(m_model->project(index)->id); break;
    }
    event->accept();
}

void AreaProjectList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_model->kind(index) == AreaProjectModel::RowKind::task) {
        const QRect row = visualRect(index).adjusted(4, 1, -4, -1);
        const QPoint at = event->position().toPoint();
        // The mark and the state glyph are left out, so two quick clicks there act as two clicks
        // and do not open the editor.
        if (!AreaProjectDelegate::selectionMarkRect(row).contains(at)
            && !AreaProjectDelegate::stateGlyphRect(row, true).contains(at)) {
            m_pressed = QModelIndex(); // the release that follows selects nothing
            Q_EMIT editRequested(*m_model->task(index));
            event->accept();
            return;
        }
    }
    // Elsewhere the second click of a double click is a click of its own.
    m_pressed = index;
    event->accept();
}

void AreaProjectList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    using K = AreaProjectModel::RowKind;
    if (!index.isValid())
        return;
    // Only tasks and project headers have a menu; on the filter bar and the add-task row nothing
    // happens.
    if (m_model->kind(index) == K::task)
        Q_EMIT taskMenuRequested(*m_model->task(index), event->globalPos());
    else if (m_model->kind(index) == K::project)
        Q_EMIT projectMenuRequested(*m_model->project(index), event->globalPos());
}

#include "moc_AreaProjectList.cpp"
