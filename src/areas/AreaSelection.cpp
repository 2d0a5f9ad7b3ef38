/*
 * Keeps a multiple selection, a range anchor and a keyboard focus as task ids, and turns them into
 * the tasks an action applies to. Moving the focus selects nothing, and selecting leaves the focus
 * alone. Positions are looked up afresh in the order passed to a call, so an id missing from it
 * has no place.
 */
#include "areas/AreaSelection.h"

#include <algorithm>

void AreaSelection::moveFocus(const QStringList &order, qint64 direction)
{
    if (order.isEmpty())
        return;
    const qsizetype at = m_focus ? order.indexOf(*m_focus) : -1;
    if (at < 0) {
        m_focus = direction > 0 ? order.first() : order.last();
        return;
    }
    // Long steps stop at the ends: from index 3 of 5, a direction of 3 gives 6, held to 4.
    const qint64 next = std::clamp<qint64>(at + direction, 0, order.size() - 1);
    m_focus = order.at(next);
}

// Adds both ends and what lies between to the existing selection, whichever end comes first. If
// either id is not in the order, nothing is added.
bool AreaSelection::addRange(const QString &from, const QString &to, const QStringList &order)
{
    const qsizetype a = order.indexOf(from);
    const qsizetype b = order.indexOf(to);
    if (a < 0 || b < 0)
        return false;
    for (qsizetype i = std::min(a, b); i <= std::max(a, b); ++i)
        m_selected.insert(order.at(i));
    return true;
}

void AreaSelection::toggleSelection(const QString &id, const QStringList &order, Modifiers modifiers)
{
    // Shift is tested before Command here but after it in click(), so the two differ when both are
    // held.
    if ((modifiers & Shift) && m_anchor) {
        addRange(*m_anchor, id, order);
    } else if (modifiers & Command) {
        if (!m_selected.remove(id))
            m_selected.insert(id);
    } else if (m_selected.size() == 1 && m_selected.contains(id)) {
        m_selected.clear();
    } else {
        m_selected = {id};
    }
    m_anchor = id;
}

void AreaSelection::click(const QString &id, const QStringList &order, Modifiers modifiers)
{
    if (modifiers & Command) {
        if (!m_selected.remove(id))
            m_selected.insert(id);
        m_anchor = id;
    } else if ((modifiers & Shift) && m_anchor) {
        addRange(*m_anchor, id, order);
    } else {
        m_selected = {id};
        m_anchor = id;
    }
}

void AreaSelection::selectAll(const QStringList &visible)
{
    m_selected = QSet<QString>(visible.begin(), visible.end());
}

void AreaSelection::clear(bool alsoFocus)
{
    m_selected.clear();
    m_anchor.reset();
    if (alsoFocus)
        m_focus.reset();
}

// The focus stays, even on a task that is no longer visible.
void AreaSelection::prune(const QStringList &visible)
{
    const QSet<QString> shown(visible.begin(), visible.end());
    m_selected.intersect(shown);
    if (m_anchor && !shown.contains(*m_anchor))
        m_anchor.reset();
}

QStringList AreaSelection::selectedInOrder(const QStringList &order) const
{
    QStringList ids;
    for (const QString &id : order)
        if (m_selected.contains(id))
            ids.append(id);
    return ids;
}

QStringList AreaSelection::countedTargets(const QStringList &order, qint64 count) const
{
    if (!m_selected.isEmpty())
        return selectedInOrder(order);
    if (!m_focus)
        return {};
    const qsizetype at = order.indexOf(*m_focus);
    if (at < 0)
        return {};
    // A count below 1 acts as 1, and mid() stops at the end: focus at index 3 of 5 with count 4
    // gives two tasks.
    return order.mid(at, std::max<qint64>(count, 1));
}

QStringList AreaSelection::bulkTargets(const QStringList &order) const
{
    if (!m_selected.isEmpty())
        return selectedInOrder(order);
    if (m_focus && order.contains(*m_focus))
        return {*m_focus};
    return {};
}
