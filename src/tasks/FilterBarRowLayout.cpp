/*
 * Flows items left to right and breaks onto a new line where the next one would not fit. One
 * routine, place, does the arithmetic both for Qt's height question, where nothing moves, and for
 * the real layout pass, which moves the items, records how many sit on the first line and then
 * announces it with placed. The item list is the single source of order, so reordering only
 * rebuilds that list and invalidates the layout.
 */
#include "tasks/FilterBarRowLayout.h"

#include <QWidget>

FilterBarRowLayout::FilterBarRowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FilterBarRowLayout::~FilterBarRowLayout()
{
    // The layout owns its items and takeAt returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FilterBarRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FilterBarRowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FilterBarRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FilterBarRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FilterBarRowLayout::reorder(const QList<QWidget *> &widgets)
{
    QList<QLayoutItem *> ordered;
    for (QWidget *widget : widgets) {
        for (QLayoutItem *item : std::as_const(m_items)) {
            if (item->widget() == widget) {
                ordered.append(item);
                break;
            }
        }
    }
    // Items that were not named keep their relative order behind the named ones, so none is lost.
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (!ordered.contains(item))
            ordered.append(item);
    }
    m_items = ordered;
    invalidate();
}

QSize FilterBarRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        const QSize size = item->sizeHint();
        width += size.width() + (width > 0 ? m_gap : 0);
        height = qMax(height, size.height());
    }
    return QSize(width, height);
}

QSize FilterBarRowLayout::minimumSize() const
{
    QSize size;
    // The widest and the tallest item set the minimum, so the row may shrink until each line holds
    // one item.
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->sizeHint());
    return size;
}

int FilterBarRowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

void FilterBarRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
    Q_EMIT placed();
}

int FilterBarRowLayout::place(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    int index = 0;
    int firstLine = -1;
    for (QLayoutItem *item : m_items) {
        ++index;
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1: in a rect from 0 and 100 wide,
        // an item at 60 may be 40 wide, but 41 wraps. The first item of a line never wraps,
        // however wide.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            if (firstLine < 0)
                firstLine = index - 1;
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_gap;
        lineHeight = qMax(lineHeight, size.height());
    }
    if (apply)
        m_firstLine = firstLine < 0 ? count() : firstLine;
    return y + lineHeight - rect.y();
}

#include "moc_FilterBarRowLayout.cpp"
