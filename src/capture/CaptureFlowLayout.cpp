/*
 * Wraps items into rows with one routine for measuring and placing: heightForWidth runs arrange
 * without applying it and setGeometry runs it for real, so the height asked for matches the rows
 * drawn. The layout owns its items until takeAt hands them out.
 */
#include "capture/CaptureFlowLayout.h"

#include <QWidget>

CaptureFlowLayout::CaptureFlowLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CaptureFlowLayout::~CaptureFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void CaptureFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *CaptureFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize CaptureFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->sizeHint());
    return size;
}

void CaptureFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CaptureFlowLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        // right() is x + width - 1, hence the + 1. In a width of 100 with gap 6, items of 60 and
        // 40 wrap, as 66 + 40 exceeds 100. The first test keeps an item wider than the row from
        // wrapping forever onto empty rows.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}
