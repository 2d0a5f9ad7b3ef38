#include "kit/KanbanBoardView.h"

#include "kit/KanbanColumnView.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QTimer>

#include <utility>

KanbanBoardView::KanbanBoardView(const QList<KanbanColumn> &columns, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("kanbanBoard"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kanbanBoardContent"));
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    for (KanbanColumn column : columns) {
        auto *view = new KanbanColumnView(column, [this] { return m_selectedTaskId; }, content);
        m_columnViews.append(view);
        layout->addWidget(view, 0);
        connect(view, &KanbanColumnView::cardClicked, this, &KanbanBoardView::cardClicked);
        connect(view, &KanbanColumnView::completeClicked, this, &KanbanBoardView::completeClicked);
        connect(view, &KanbanColumnView::cardContextMenu, this, &KanbanBoardView::cardContextMenu);
        connect(view, &KanbanColumnView::taskDropped, this, &KanbanBoardView::taskDropped);
    }
    layout->addStretch(1);
    setWidget(content);
}

KanbanBoardView::~KanbanBoardView()
{
    // A large board's cards are let go in the background: freeing tens of
    // thousands of them would hold the window as the user leaves the page.
    runInBackground([cards = std::move(m_cards), installing = std::move(m_installing)] {});
}

QList<KanbanTask> KanbanBoardView::cardsForColumn(const QList<KanbanTask> &cards, KanbanColumn column)
{
    const QString state = KanbanColumns::rawValue(column);
    QList<KanbanTask> result;
    for (const KanbanTask &card : cards) {
        if (card.state == state)
            result.append(card);
    }
    return result;
}

void KanbanBoardView::setCards(const QList<KanbanTask> &cards)
{
    runInBackground([old = std::exchange(m_cards, cards)] {});
    for (KanbanColumnView *view : std::as_const(m_columnViews))
        view->setCards(cardsForColumn(m_cards, view->column()));
}

void KanbanBoardView::setBoardCards(const KanbanBoardCards &cards, std::function<void()> done)
{
    // The old cards are let go in the background, as the columns let theirs go.
    runInBackground([old = std::exchange(m_cards, cards.cards), installing = std::exchange(m_installing, cards)] {});
    installColumns(++m_installGeneration, 0, std::move(done));
}

void KanbanBoardView::installColumns(quint64 generation, qsizetype from, std::function<void()> done)
{
    // A newer call took over (and let these cards go).
    if (generation != m_installGeneration)
        return;
    if (from < m_columnViews.size()) {
        KanbanColumnView *column = m_columnViews.at(from);
        column->setCards(from < m_installing.columns.size() ? m_installing.columns.at(from) : QList<KanbanTask>(),
                         from < m_installing.heights.size() ? m_installing.heights.at(from)
                                                            : QList<KanbanCardHeights>());
        // Laid out in this turn: left to the paint, the columns put in
        // place since the last one were all laid out in it, in one go.
        if (column->isVisible())
            column->layOutCards();
    }
    if (from + 1 < m_columnViews.size()) {
        QTimer::singleShot(0, this, [this, generation, from, done = std::move(done)]() mutable {
            installColumns(generation, from + 1, std::move(done));
        });
        return;
    }
    // What is left of the cards is let go in the background (the columns
    // share those they show).
    runInBackground([installing = std::exchange(m_installing, {})] {});
    if (done)
        done();
}

QList<KanbanColumn> KanbanBoardView::columns() const
{
    QList<KanbanColumn> columns;
    for (KanbanColumnView *view : m_columnViews)
        columns.append(view->column());
    return columns;
}

QList<int> KanbanBoardView::cardWidths() const
{
    return m_columnViews.isEmpty() ? QList<int>() : m_columnViews.first()->cardWidths();
}

void KanbanBoardView::setSelectedTaskId(const QString &taskId)
{
    if (m_selectedTaskId == taskId)
        return;
    m_selectedTaskId = taskId;
    for (KanbanColumnView *view : std::as_const(m_columnViews))
        view->list()->viewport()->update();
}

KanbanColumnView *KanbanBoardView::columnView(KanbanColumn column) const
{
    for (KanbanColumnView *view : m_columnViews) {
        if (view->column() == column)
            return view;
    }
    return nullptr;
}

#include "moc_KanbanBoardView.cpp"
