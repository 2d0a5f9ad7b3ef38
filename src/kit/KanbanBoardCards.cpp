#include "kit/KanbanBoardCards.h"

#include "kit/KanbanCardDelegate.h"

#include <QFontMetrics>

#include <algorithm>
#include <future>

namespace {

// The heights of one column's cards at each width. A title on one line at
// the narrowest width is on one line at any wider one: only a title that
// wraps there is laid out again.
QList<KanbanCardHeights> columnHeights(const QList<KanbanTask> &cards, QList<int> widths, const QFont &sharedTitle,
                                       const QFont &sharedSmall)
{
    // Fonts of this thread's own: a font keeps the font engines it used,
    // and one font is not used on two threads at once.
    QFont titleFont = sharedTitle;
    titleFont.setPixelSize(sharedTitle.pixelSize());
    QFont smallFont = sharedSmall;
    smallFont.setPixelSize(sharedSmall.pixelSize());
    const int titleLine = QFontMetrics(titleFont).height();
    const int smallLine = QFontMetrics(smallFont).height();
    const auto height = [&](const KanbanTask &card, int width) {
        return KanbanCardDelegate::cardHeight(card, width, titleFont, titleLine, smallLine);
    };
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    QList<KanbanCardHeights> sets;
    for (int width : std::as_const(widths)) {
        KanbanCardHeights set{width, sharedTitle, sharedSmall, {}};
        set.heights.reserve(cards.size());
        sets.append(set);
    }
    if (sets.isEmpty())
        return sets;
    for (const KanbanTask &card : cards) {
        const int narrowest = height(card, widths.first());
        sets[0].heights.append(narrowest);
        const int oneLine = height(card, 0);
        for (qsizetype i = 1; i < sets.size(); ++i)
            sets[i].heights.append(narrowest == oneLine ? narrowest : height(card, widths.at(i)));
    }
    return sets;
}

} // namespace

KanbanBoardCards KanbanBoardCards::make(QList<KanbanTask> cards, const QList<KanbanColumn> &columns,
                                        const QList<int> &widths, const QFont &titleFont, const QFont &smallFont)
{
    KanbanBoardCards board;
    board.cards = std::move(cards);
    for (KanbanColumn column : columns) {
        const QString state = KanbanColumns::rawValue(column);
        QList<KanbanTask> shown;
        for (const KanbanTask &card : std::as_const(board.cards)) {
            if (card.state == state)
                shown.append(card);
        }
        board.columns.append(shown);
    }
    // The titles of each column are measured side by side.
    std::vector<std::future<QList<KanbanCardHeights>>> measuring;
    for (const QList<KanbanTask> &column : std::as_const(board.columns))
        measuring.push_back(std::async(std::launch::async, [&column, &widths, &titleFont, &smallFont] {
            return columnHeights(column, widths, titleFont, smallFont);
        }));
    for (auto &heights : measuring)
        board.heights.append(heights.get());
    return board;
}
