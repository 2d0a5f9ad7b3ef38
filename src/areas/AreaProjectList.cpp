#include "areas/AreaProjectList.h"

#include "areas/AreaProjectDelegate.h"
#include "areas/AreaProjectModel.h"
#include "kit/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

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
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAccessibleName(QStringLiteral("Projects"));
    viewport()->setAttribute(Qt::WA_Hover);
}

AreaSelection::Modifiers AreaProjectList::modifiersOf(Qt::KeyboardModifiers modifiers)
{
    AreaSelection::Modifiers out = AreaSelection::NoModifier;
    if (modifiers.testFlag(Qt::ControlModifier))
        out |= AreaSelection::Command;
    if (modifiers.testFlag(Qt::ShiftModifier))
        out |= AreaSelection::Shift;
    return out;
}

void AreaProjectList::setProjectOpen(const QString &projectId, bool open)
{
    const bool was = m_open.contains(projectId);
    if (open)
        m_open.insert(projectId);
    else
        m_open.remove(projectId);
    for (int p = 0; p < m_model->projects().size(); ++p)
        if (m_model->projects().at(p).id == projectId)
            setExpanded(m_model->projectIndex(p), open);
    if (was != open)
        Q_EMIT visibleTasksChanged();
}

void AreaProjectList::toggleProject(const QString &projectId)
{
    setProjectOpen(projectId, !m_open.contains(projectId));
}

void AreaProjectList::restoreOpenRows()
{
    for (int p = 0; p < m_model->projects().size(); ++p)
        setExpanded(m_model->projectIndex(p), m_open.contains(m_model->projects().at(p).id));
}

QStringList AreaProjectList::visibleTaskIds() const
{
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
    for (int p = 0; p < m_model->projects().size(); ++p)
        if (m_model->projects().at(p).id == projectId)
            return visualRect(m_model->projectIndex(p));
    return {};
}

void AreaProjectList::mousePressEvent(QMouseEvent *event)
{
    m_pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

void AreaProjectList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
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
        const DashboardTask task = *m_model->task(index);
        const QRect row = rect.adjusted(4, 1, -4, -1);
        if (AreaProjectDelegate::selectionMarkRect(row).contains(at))
            Q_EMIT taskClicked(task.id, modifiersOf(event->modifiers()), true);
        else if (AreaProjectDelegate::stateGlyphRect(row, true).contains(at))
            Q_EMIT toggleRequested(task);
        else
            Q_EMIT taskClicked(task.id, modifiersOf(event->modifiers()), false);
        break;
    }
    case K::addTask: break;
    }
    event->accept();
}

void AreaProjectList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_model->kind(index) == AreaProjectModel::RowKind::task) {
        const QRect row = visualRect(index).adjusted(4, 1, -4, -1);
        const QPoint at = event->position().toPoint();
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
    if (m_model->kind(index) == K::task)
        Q_EMIT taskMenuRequested(*m_model->task(index), event->globalPos());
    else if (m_model->kind(index) == K::project)
        Q_EMIT projectMenuRequested(*m_model->project(index), event->globalPos());
}
