#include "areas/AreaStandaloneList.h"

#include "areas/AreaProjectDelegate.h"
#include "areas/AreaStandaloneDelegate.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

AreaStandaloneList::AreaStandaloneList(QWidget *parent)
    : QListView(parent)
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("areaTaskList"));
    setModel(m_model);
    setItemDelegate(new AreaStandaloneDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hide(); // until it has tasks
}

void AreaStandaloneList::setTasks(const QList<DashboardTask> &tasks)
{
    // A reload keeps the current task where it still is, so that the keys
    // stay on the task the user moved to rather than falling off the list.
    const int currentRow = currentIndex().row();
    const QString currentId = currentRow >= 0 && currentRow < m_tasks.size() ? m_tasks.at(currentRow).id : QString();
    m_tasks = tasks;
    m_model->clear();
    for (const DashboardTask &task : tasks) {
        auto *item = new QStandardItem(task.title);
        item->setEditable(false);
        item->setData(task.title, Qt::AccessibleTextRole);
        m_model->appendRow(item);
    }
    for (int row = 0; !currentId.isEmpty() && row < tasks.size(); ++row) {
        if (tasks.at(row).id == currentId) {
            setCurrentIndex(m_model->index(row, 0));
            break;
        }
    }
    // No tasks, no box: nothing stands between the heading and the add row.
    setVisible(!tasks.isEmpty());
    updateGeometry();
}

QSize AreaStandaloneList::sizeHint() const
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += sizeHintForRow(row);
    return QSize(QListView::sizeHint().width(), height + 2 * frameWidth());
}

QSize AreaStandaloneList::minimumSizeHint() const
{
    // Exactly as tall as its rows: a scroll area's own least height (room
    // for its scroll bars) would leave one row in a box two rows tall.
    return QSize(QListView::minimumSizeHint().width(), sizeHint().height());
}

QRect AreaStandaloneList::taskRect(int row) const
{
    return visualRect(m_model->index(row, 0));
}

void AreaStandaloneList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() < m_tasks.size()) {
        const QRect row = visualRect(index).adjusted(0, 1, 0, -2);
        if (AreaProjectDelegate::stateGlyphRect(row, false).contains(event->position().toPoint()))
            Q_EMIT toggleRequested(m_tasks.at(index.row()));
    }
    QListView::mouseReleaseEvent(event);
}

void AreaStandaloneList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() < m_tasks.size()) {
        const QRect row = visualRect(index).adjusted(0, 1, 0, -2);
        if (!AreaProjectDelegate::stateGlyphRect(row, false).contains(event->position().toPoint())) {
            Q_EMIT editRequested(m_tasks.at(index.row()));
            return;
        }
    }
    QListView::mouseDoubleClickEvent(event);
}

void AreaStandaloneList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.row() < m_tasks.size())
        Q_EMIT menuRequested(m_tasks.at(index.row()), event->globalPos());
}

#include "moc_AreaStandaloneList.cpp"
