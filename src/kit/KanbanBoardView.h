#pragma once

#include "data/KanbanTask.h"
#include "kit/KanbanBoardCards.h"
#include "kit/KanbanColumn.h"

#include <QList>
#include <QPoint>
#include <QScrollArea>

#include <functional>

class KanbanColumnView;

// A row of state columns of task cards, scrolled sideways: each card sits
// in the column whose raw value equals its state exactly, in the order
// given; a card in any other state is in no column. The board changes
// nothing by itself: it reports clicks, completion clicks, context menus and
// drops, and its owner sends the changes and gives it the new cards.
class KanbanBoardView : public QScrollArea
{
    Q_OBJECT
public:
    explicit KanbanBoardView(const QList<KanbanColumn> &columns, QWidget *parent = nullptr);
    ~KanbanBoardView() override;

    void setCards(const QList<KanbanTask> &cards);
    // Puts cards sorted into the columns beforehand (in this board's column
    // order) in place, a column a turn of the event loop, each laid out in
    // its own turn: a large board laying out all of its columns in one go
    // would hold the window. `done` runs once the last column has its
    // cards; a newer call replaces one still under way (whose `done` never
    // runs).
    void setBoardCards(const KanbanBoardCards &cards, std::function<void()> done = {});
    // The board's columns, left to right, and the widths their lists lay
    // cards out at (for KanbanBoardCards::make).
    QList<KanbanColumn> columns() const;
    QList<int> cardWidths() const;
    const QList<KanbanTask> &cards() const { return m_cards; }
    // The cards one column shows.
    static QList<KanbanTask> cardsForColumn(const QList<KanbanTask> &cards, KanbanColumn column);

    void setSelectedTaskId(const QString &taskId);
    QString selectedTaskId() const { return m_selectedTaskId; }

    const QList<KanbanColumnView *> &columnViews() const { return m_columnViews; }
    KanbanColumnView *columnView(KanbanColumn column) const;

Q_SIGNALS:
    void cardClicked(const KanbanTask &card);
    void completeClicked(const KanbanTask &card);
    void cardContextMenu(const KanbanTask &card, const QPoint &globalPos);
    // A task of this process dropped on a column that does not hold it.
    void taskDropped(const QString &taskId, KanbanColumn column);

private:
    void installColumns(quint64 generation, qsizetype from, std::function<void()> done);

    QList<KanbanTask> m_cards;
    // The cards being put in place, a column a turn.
    KanbanBoardCards m_installing;
    quint64 m_installGeneration = 0;
    QList<KanbanColumnView *> m_columnViews;
    QString m_selectedTaskId;
};
