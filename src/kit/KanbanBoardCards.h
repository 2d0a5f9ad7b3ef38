#pragma once

#include "data/KanbanTask.h"
#include "kit/KanbanCardHeights.h"
#include "kit/KanbanColumn.h"

#include <QFont>
#include <QList>

// A board's cards sorted into its columns, each column's cards with their
// heights at the widths the column may lay them out at (with and without its
// scroll bar). A board of a large tree holds tens of thousands of cards:
// this is made off the GUI thread and put in place at once
// (KanbanBoardView::setBoardCards).
struct KanbanBoardCards {
    // All cards in the order given, those in no column too.
    QList<KanbanTask> cards;
    // The cards of each column, in the board's column order.
    QList<QList<KanbanTask>> columns;
    QList<QList<KanbanCardHeights>> heights;

    // Safe on any thread: the fonts are copies made on the GUI thread.
    static KanbanBoardCards make(QList<KanbanTask> cards, const QList<KanbanColumn> &columns, const QList<int> &widths,
                                 const QFont &titleFont, const QFont &smallFont);
};
