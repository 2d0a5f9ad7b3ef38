/*
 * Arranges layout items in wrapped rows. The static compute does the arithmetic from plain sizes,
 * and sizeHint, heightForWidth and setGeometry all go through it, so the height reported for a
 * width matches the rows later placed at that width. setGeometry then shifts each row by its
 * alignment or, when rows are filled, widens its items.
 */
#include "home/FlowLayout.h"

#include <algorithm>

#include <QWidget>

#include <climits>

FlowLayout::Result FlowLayout::compute(const QList<QSize> &sizes, int spacing, int availableWidth)
{
    const bool unbounded = availableWidth < 0;
    Result result;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int row = 0;
    for (const QSize &size : sizes) {
        const int w = size.width();
        const int h = size.height();
        // The x > 0 test keeps an item wider than the whole width on the current row when it comes
        // first, so no empty row precedes it. With widths 40, 40, 40, spacing 10 and 100
        // available, the third would end at 140 and wraps.
        if (x > 0 && !unbounded && x + w > availableWidth) {
            // x already includes the gap after the last item, so it comes off: 100 - 10 gives a
            // row width of 90.
            result.rowWidths.append(x - spacing);
            ++row;
            y += lineHeight + spacing;
            lineHeight = 0;
            x = 0;
        }
        result.frames.append(QRect(x, y, w, h));
        result.rowIndices.append(row);
        lineHeight = qMax(lineHeight, h);
        x += w + spacing;
    }
    // The loop records a row only when the next one starts, so the last row is added here.
    if (x > 0)
        result.rowWidths.append(x - spacing);
    int width = availableWidth;
    if (unbounded) {
        width = 0;
        for (int rowWidth : std::as_const(result.rowWidths))
            width = qMax(width, rowWidth);
    }
    result.size = QSize(width, y + lineHeight);
    return result;
}

int FlowLayout::rowOffset(Qt::Alignment alignment, int boundsWidth, int rowWidth)
{
    // Centre is tested before right, and any other alignment gives 0. A row wider than the bounds
    // gets a negative offset when centred or right-aligned.
    if (alignment & Qt::AlignHCenter)
        return (boundsWidth - rowWidth) / 2;
    if (alignment & Qt::AlignRight)
        return boundsWidth - rowWidth;
    return 0;
}

FlowLayout::FlowLayout(int spacing, Qt::Alignment alignment, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_flowAlignment(alignment)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt returns nullptr once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::itemSizes() const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items)
        sizes.append(item->sizeHint());
    return sizes;
}

QSize FlowLayout::sizeHint() const
{
    return compute(itemSizes(), m_spacing, -1).size;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Widest and tallest hints are taken separately, so they may come from different items.
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->sizeHint());
    return size;
}

int FlowLayout::heightForWidth(int width) const
{
    return compute(itemSizes(), m_spacing, width).size.height();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Result result = compute(itemSizes(), m_spacing, rect.width());
    // Filling rows: each row's spare width is shared among its items, the
    // first ones taking a pixel more where it does not divide evenly.
    QList<int> perRow(result.rowWidths.size(), 0);
    for (int row : result.rowIndices)
        ++perRow[row];
    int placedInRow = 0;
    int grownBefore = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const int row = result.rowIndices.at(i);
        const int rowWidth = row < result.rowWidths.size() ? result.rowWidths.at(row) : 0;
        QRect frame = result.frames.at(i);
        // A new row starts counting afresh, or its items would be shifted by the growth of the row
        // above.
        if (i == 0 || result.rowIndices.at(i - 1) != row)
            placedInRow = grownBefore = 0;
        if (m_fillsRows && perRow.at(row) > 0) {
            const int spare = std::max(0, rect.width() - rowWidth);
            // A spare width of 7 over three items gives 7 / 3 = 2 each and the remainder 1 to the
            // first: 3, 2, 2. Their left edges move by 0, 3 and 5, so the gaps stay unchanged.
            const int grow = spare / perRow.at(row) + (placedInRow < spare % perRow.at(row) ? 1 : 0);
            frame = QRect(frame.x() + grownBefore, frame.y(), frame.width() + grow, frame.height());
            grownBefore += grow;
            ++placedInRow;
            m_items.at(i)->setGeometry(QRect(rect.topLeft() + frame.topLeft(), frame.size()));
            continue;
        }
        const int offset = rowOffset(m_flowAlignment, rect.width(), rowWidth);
        m_items.at(i)->setGeometry(QRect(rect.topLeft() + QPoint(frame.x() + offset, frame.y()), frame.size()));
    }
}

#include "moc_FlowLayout.cpp"
