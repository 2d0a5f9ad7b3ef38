#pragma once

#include <QFont>
#include <QList>

// The heights of a column's cards, in the column's order, as laid out at one
// width of the list with one pair of card fonts (the title's and the small
// lines'). Worked out off the GUI thread for a large column, they spare the
// list measuring every title while it lays the cards out; heights for
// another width or other fonts are never used.
struct KanbanCardHeights {
    int width = 0;
    QFont titleFont;
    QFont smallFont;
    QList<int> heights;

    bool fits(int atWidth, const QFont &title, const QFont &small) const
    {
        // A copy of the same fonts is told apart without comparing them
        // (asked for each card as a column is laid out).
        return width == atWidth && (titleFont.isCopyOf(title) || titleFont == title)
            && (smallFont.isCopyOf(small) || smallFont == small);
    }
};
