#include "kit/KanbanBoardCards.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanCardDelegate.h"
#include "platform/Dispatch.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

KanbanTask card(int i, const QString &state)
{
    KanbanTask card;
    card.id = card.taskId = QStringLiteral("t%1").arg(i);
    card.title = QStringLiteral("Card %1 in %2").arg(i).arg(state);
    card.state = state;
    return card;
}

// Holds every thread of the background pool until released, so that work
// handed to it waits in its queue.
class BackgroundPoolHeld
{
public:
    BackgroundPoolHeld()
    {
        for (int i = 0; i < m_threads; ++i) {
            runInBackground([this] {
                ++m_started;
                m_release.acquire();
            });
        }
        while (m_started.load() < m_threads)
            QThread::yieldCurrentThread();
    }
    ~BackgroundPoolHeld() { release(); }
    void release()
    {
        if (!m_released)
            m_release.release(m_threads);
        m_released = true;
        backgroundPool().waitForDone();
    }

private:
    const int m_threads = backgroundPool().maxThreadCount();
    std::atomic<int> m_started = 0;
    QSemaphore m_release;
    bool m_released = false;
};

} // namespace

// A board closed while its columns are still being put in place lets its
// cards go in the background: the cards of a column not yet filled, and
// those in no column, are not freed on the GUI thread as the user leaves.
TEST(KanbanBoardView, ABoardClosedMidwayLetsItsCardsGoInTheBackground)
{
    const QList<KanbanColumn> columns{KanbanColumn::todo, KanbanColumn::next, KanbanColumn::waiting};
    QList<KanbanTask> all;
    for (int i = 0; i < 300; ++i)
        all.append(card(i, i % 3 == 0 ? QStringLiteral("TODO") : i % 3 == 1 ? QStringLiteral("WAITING")
                                                                            : QStringLiteral("SOMEDAY")));
    // A copy of a title shares its text with the board's cards until the
    // last of them is freed.
    const QString inLastColumn = all.at(1).title;
    const QString inNoColumn = all.at(2).title;
    auto board = std::make_unique<KanbanBoardView>(columns);
    board->setBoardCards(KanbanBoardCards::make(all, columns, board->cardWidths(), KanbanCardDelegate::titleFont(),
                                                KanbanCardDelegate::smallFont()));
    all.clear();
    ASSERT_EQ(board->cards().size(), 300);
    ASSERT_FALSE(inLastColumn.isDetached());
    ASSERT_FALSE(inNoColumn.isDetached());

    BackgroundPoolHeld held;
    // Closed before the event loop put the other columns in place.
    board.reset();
    EXPECT_FALSE(inLastColumn.isDetached()) << "the cards of a column not yet filled were freed on the GUI thread";
    EXPECT_FALSE(inNoColumn.isDetached()) << "the board's own list was freed on the GUI thread";
    held.release();
    EXPECT_TRUE(inLastColumn.isDetached());
    EXPECT_TRUE(inNoColumn.isDetached());
}
