/*
 * Builds lists of pointers into a held task array and copies records out only on request. The
 * pointers stay valid because the held list is never modified.
 */
#include "tasks/TaskRefList.h"

#include <utility>

namespace {

QList<const TaskItem *> everyRecord(const QList<TaskItem> &tasks)
{
    QList<const TaskItem *> order;
    order.reserve(tasks.size());
    for (const TaskItem &task : tasks)
        order.append(&task);
    return order;
}

} // namespace

// The pointers are taken from the member after the move, so m_source must stay declared before
// m_order; as_const keeps the loop from detaching the array.
TaskRefList::TaskRefList(QList<TaskItem> tasks)
    : m_source(std::move(tasks))
    , m_order(everyRecord(std::as_const(m_source)))
{
}

TaskRefList::TaskRefList(std::initializer_list<TaskItem> tasks)
    : TaskRefList(QList<TaskItem>(tasks))
{
}

TaskRefList::TaskRefList(QList<TaskItem> source, QList<const TaskItem *> order)
    : m_source(std::move(source))
    , m_order(std::move(order))
{
#ifndef QT_NO_DEBUG
    const TaskItem *const from = m_source.constData();
    for (const TaskItem *task : std::as_const(m_order))
        Q_ASSERT(task >= from && task < from + m_source.size());
#endif
}

QList<TaskItem> TaskRefList::toList() const
{
    QList<TaskItem> tasks;
    tasks.reserve(m_order.size());
    for (const TaskItem *task : m_order)
        tasks.append(*task);
    return tasks;
}

// A length of -1 means up to the end, and the range is clipped: mid(8, 5) of 10 records gives 2.
QList<TaskItem> TaskRefList::mid(qsizetype position, qsizetype length) const
{
    QList<TaskItem> tasks;
    for (const TaskItem *task : m_order.mid(position, length))
        tasks.append(*task);
    return tasks;
}
