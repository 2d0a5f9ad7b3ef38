#include "kit/KanbanBoardCards.h"
#include "kit/KanbanCardDelegate.h"
#include "kit/KanbanColumn.h"
#include "kit/KanbanColumnView.h"
#include "kit/FontScaleManager.h"
#include "kit/TextStyle.h"
#include "support/ThreadPoolTaken.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

QList<KanbanTask> cards(int count)
{
    QList<KanbanTask> list;
    for (int i = 0; i < count; ++i) {
        KanbanTask card;
        card.id = card.taskId = QStringLiteral("t%1").arg(i);
        card.title = i % 3 == 0 ? QStringLiteral("A card whose title is long enough to wrap onto a second line %1").arg(i)
                                : QStringLiteral("Card %1").arg(i);
        card.state = QStringLiteral("NEXT");
        card.project = i % 2 ? QStringLiteral("Launch") : QString();
        card.deadline = QDateTime(QDate(2026, 5, 6), QTime(0, 0));
        list.append(card);
    }
    return list;
}

// Each card has its own place: no two rectangles of the list overlap, in
// order from the top, before and after scrolling.
void expectCardsApart(KanbanCardList *list, int count)
{
    QRect previous;
    for (int row = 0; row < count; ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        ASSERT_FALSE(rect.isEmpty()) << row;
        // The place is as tall as the card is painted now.
        QStyleOptionViewItem option;
        option.widget = list;
        option.rect = rect;
        EXPECT_EQ(rect.height(), list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).height()) << row;
        if (row > 0) {
            EXPECT_GE(rect.top(), previous.bottom() + 1) << "card " << row << " overlaps card " << row - 1;
            EXPECT_GE(rect.height(), KanbanCardDelegate::spacing + 20) << row;
        }
        previous = rect;
    }
}

// What a list shows: its viewport's width, whether its scroll bar shows, and
// each card's place (reading a place first does a layout the list has pending).
struct ShownList
{
    int width = 0;
    bool scrollBar = false;
    QList<QRect> places;
    bool operator==(const ShownList &) const = default;
};

ShownList shownList(KanbanCardList *list, int count)
{
    ShownList shown{list->viewport()->width(), list->verticalScrollBar()->isVisible(), {}};
    for (int row = 0; row < count; ++row)
        shown.places.append(list->visualRect(list->model()->index(row, 0)));
    return shown;
}

// Turns the event loop until three turns in a row change nothing the list
// shows: every event and call queued on the way (a scroll bar shown or
// hidden, the viewport resized, a layout at the new width) delivered, and
// what each of them queued in turn. Whether that came within a bound of turns.
bool listSettled(KanbanCardList *list, int count)
{
    ShownList before = shownList(list, count);
    int quiet = 0;
    for (int turn = 0; turn < 100 && quiet < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const ShownList after = shownList(list, count);
        quiet = after == before ? quiet + 1 : 0;
        before = after;
    }
    return quiet == 3;
}

// A column 280 px wide in a window of 360 x 600, as a board lays it out.
struct ColumnInWindow {
    QWidget window;
    KanbanColumnView *column;
    ColumnInWindow()
        : column(new KanbanColumnView(KanbanColumn::next, [] { return QString(); }, &window))
    {
        window.resize(360, 600);
        column->setGeometry(20, 0, 280, 600);
    }
};

// A title that fits one line of a card in the column's wider list (without
// the scroll bar) and wraps in its narrower one: it tells the widths apart.
QString titleWrappingOnlyInTheNarrowerList(const QList<int> &widths)
{
    const QFontMetrics metrics(KanbanCardDelegate::titleFont());
    QString between = QStringLiteral("ab ab ab ab a");
    while (metrics.horizontalAdvance(between) <= widths.at(1) - 43)
        between += QLatin1Char('b');
    return between;
}

TEST(KanbanColumn, CardsNeverShareAPlace)
{
    for (const bool cardsFirst : {true, false}) {
        for (const int width : {280, 200, 420}) {
            QWidget window;
            window.resize(width + 40, 500);
            auto *column = new KanbanColumnView(KanbanColumn::next, [] { return QString(); }, &window);
            column->setGeometry(20, 0, width, 500);
            // The board fills its columns before or after they are shown.
            if (cardsFirst)
                column->setCards(cards(30));
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            if (!cardsFirst)
                column->setCards(cards(30));
            KanbanCardList *list = column->list();
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(29, 0)).isValid(); }));
            QCoreApplication::processEvents();
            expectCardsApart(list, 30);
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
            QCoreApplication::processEvents();
            expectCardsApart(list, 30);
            // A reload with other cards, at another width.
            column->setGeometry(20, 0, width + 60, 500);
            column->setCards(cards(12));
            QCoreApplication::processEvents();
            expectCardsApart(list, 12);
            EXPECT_LE(list->visualRect(list->model()->index(0, 0)).width(), list->viewport()->width());
        }
    }
}

// A column's face and its cards are drawn without Qt's global thread pool
// (every thread of it is taken here) when first made: Qt blends tall smooth
// shapes on that pool, and on a busy machine the board would wait for its
// threads to get a core. The column is never shown, so nothing is drawn
// before.
TEST(KanbanColumn, AColumnAndItsCardsAreDrawnWithoutQtsThreadPool)
{
    ColumnInWindow fixture;
    KanbanColumnView *column = fixture.column;
    column->setCards(cards(30));
    column->layout()->activate();
    KanbanCardList *list = column->list();
    list->doItemsLayout();
    ASSERT_TRUE(list->visualRect(list->model()->index(0, 0)).isValid());
    // The column's face, then the cards in its list's viewport; not the
    // scroll bar, which Qt's own style draws.
    QImage image(column->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    EXPECT_TRUE(doneWithoutThreadPool([&] {
        column->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        QWidget *viewport = list->viewport();
        viewport->render(&image, viewport->mapTo(column, QPoint()), QRegion(), QWidget::DrawWindowBackground);
    }));
}

// A card is as tall as its title's lines at the width it is painted at: with
// a scroll bar the list is narrower, and a title that then needs a second
// line gets the room for it instead of running into the next card.
TEST(KanbanColumn, CardHeightFollowsTheListsWidth)
{
    QList<KanbanTask> many = cards(40);
    for (KanbanTask &card : many) {
        card.title = QStringLiteral("Short");
        card.project.clear();
    }
    KanbanColumnView column(KanbanColumn::next, [] { return QString(); });
    column.resize(column.width(), 400);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    column.setCards(many);
    KanbanCardList *list = column.list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible(); }));
    // A title just too wide for one line of the list as it is now.
    const QFontMetrics metrics(TextStyle::scaled(14));
    const int lineWidth = list->viewport()->width() - 43;
    QString title;
    for (int i = 0; metrics.horizontalAdvance(title) <= lineWidth; ++i)
        title += QStringLiteral("ab ");
    many[0].title = title.trimmed() + QStringLiteral("cd");
    column.setCards(many);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(39, 0)).isValid(); }));
    QCoreApplication::processEvents();
    const int twoLines = list->visualRect(list->model()->index(0, 0)).height();
    const int oneLine = list->visualRect(list->model()->index(1, 0)).height();
    EXPECT_EQ(twoLines - oneLine, metrics.height()) << "title " << title.toStdString();
}

// A board column of the whole tree holds hundreds of cards, with links in
// their titles; the cards keep their own places through everything a user
// does with it shown: scrolling to the end, the window resized, a larger
// text size, and a card added by another program at the top.
TEST(KanbanColumn, ManyCardsStayApartThroughScrollResizeTextSizeAndReload)
{
    QList<KanbanTask> many = cards(450);
    for (int i = 0; i < many.size(); i += 4)
        many[i].title = QStringLiteral("Fix [[https://example.org/issue/%1][#%1]] before the release of the site").arg(i);
    ColumnInWindow fixture;
    QWidget &window = fixture.window;
    KanbanColumnView *column = fixture.column;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    column->setCards(many);
    KanbanCardList *list = column->list();
    auto laidOut = [&](int count) {
        return QTest::qWaitFor([&] { return list->visualRect(list->model()->index(count - 1, 0)).isValid(); });
    };
    ASSERT_TRUE(laidOut(450));
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("shown");
        expectCardsApart(list, 450);
    }
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("scrolled to the end");
        expectCardsApart(list, 450);
    }

    window.resize(420, 700);
    column->setGeometry(20, 0, 340, 700);
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("resized");
        expectCardsApart(list, 450);
    }

    const double scale = FontScaleManager::shared().scale();
    FontScaleManager::shared().setScale(scale * 1.3);
    // Laid out again at the new size: the first card's place is as tall as
    // the card now is.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QStyleOptionViewItem option;
        option.widget = list;
        const QModelIndex first = list->model()->index(0, 0);
        return list->visualRect(first).height() == list->itemDelegate()->sizeHint(option, first).height();
    }));
    {
        SCOPED_TRACE("larger text");
        expectCardsApart(list, 450);
    }
    FontScaleManager::shared().setScale(scale);
    QCoreApplication::processEvents();

    KanbanTask added = many.first();
    added.id = added.taskId = QStringLiteral("added");
    added.title = QStringLiteral("Added elsewhere with a title long enough to need the second line of the card");
    many.prepend(added);
    column->setCards(many);
    ASSERT_TRUE(laidOut(451));
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("card added elsewhere");
        expectCardsApart(list, 451);
    }
}

// A large board's cards are measured beforehand, off the GUI thread, at the
// widths the column lays them out at (its list without and with the scroll
// bar). The heights are those the list measures itself: a title that fits
// one line only without the scroll bar gets two; the list lays the cards out
// at the width it really has, and a width or a text size not measured for is
// measured again.
TEST(KanbanColumn, CardsMeasuredBeforehandTakeTheirOwnPlaces)
{
    const QFont titleFont = KanbanCardDelegate::titleFont();
    const QFont smallFont = KanbanCardDelegate::smallFont();
    for (const int count : {4, 120}) {
        SCOPED_TRACE(count);
        ColumnInWindow fixture;
        QWidget &window = fixture.window;
        KanbanColumnView *column = fixture.column;
        const QList<int> widths = column->cardWidths();
        ASSERT_EQ(widths.size(), 2);
        ASSERT_GT(widths.at(0), widths.at(1));

        // A title on one line of the wider list that wraps in the narrower.
        const QString between = titleWrappingOnlyInTheNarrowerList(widths);
        ASSERT_LE(QFontMetrics(titleFont).horizontalAdvance(between), widths.at(0) - 43);
        QList<KanbanTask> shown = cards(count);
        shown[1].title = between;
        shown[2].title = QStringLiteral("See [[https://example.org/a/very/long/address][the notes]] and *check* them twice over");
        shown[3].isFocus = true;
        shown[3].area = QStringLiteral("Home");
        shown[3].title = between;

        const KanbanBoardCards board = KanbanBoardCards::make(shown, {KanbanColumn::next}, widths, titleFont, smallFont);
        ASSERT_EQ(board.columns.size(), 1);
        ASSERT_EQ(board.columns.first().size(), count);
        ASSERT_EQ(board.heights.first().size(), 2);
        for (const KanbanCardHeights &set : board.heights.first()) {
            for (int row = 0; row < count; ++row)
                ASSERT_EQ(set.heights.at(row), KanbanCardDelegate::cardHeight(shown.at(row), set.width, titleFont, smallFont))
                    << "width " << set.width << " row " << row;
        }
        EXPECT_NE(board.heights.first().at(0).heights.at(1), board.heights.first().at(1).heights.at(1));

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        column->setCards(board.columns.first(), board.heights.first());
        KanbanCardList *list = column->list();
        // Every card as tall as the list measures it now, under the one
        // above it.
        const auto placedAsMeasured = [&] {
            const int width = list->viewport()->width();
            int bottom = -1;
            for (int row = 0; row < count; ++row) {
                const QRect rect = list->visualRect(list->model()->index(row, 0));
                if (rect.height() != KanbanCardDelegate::cardHeight(shown.at(row), width, KanbanCardDelegate::titleFont(),
                                                                    KanbanCardDelegate::smallFont())
                    || (row > 0 && rect.top() <= bottom))
                    return false;
                bottom = rect.bottom();
            }
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(count - 1, 0)).isValid(); }));
        EXPECT_TRUE(QTest::qWaitFor(placedAsMeasured));
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), count > 10);
        // Measured for the width the list has.
        EXPECT_TRUE(widths.contains(list->viewport()->width())) << list->viewport()->width();
        {
            SCOPED_TRACE("shown");
            expectCardsApart(list, count);
        }
        column->setFixedWidth(330);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->viewport()->width() > widths.at(0); }));
        EXPECT_TRUE(QTest::qWaitFor(placedAsMeasured));
        {
            SCOPED_TRACE("wider");
            expectCardsApart(list, count);
        }
        const double scale = FontScaleManager::shared().scale();
        FontScaleManager::shared().setScale(scale * 1.3);
        EXPECT_TRUE(QTest::qWaitFor(placedAsMeasured));
        {
            SCOPED_TRACE("larger text");
            expectCardsApart(list, count);
        }
        FontScaleManager::shared().setScale(scale);
    }
}

// The board lays a column out in the turn it gives the column its cards
// (one column a turn). A column of cards taller together than the screen
// gets its scroll bar before its cards are laid out, so that this one
// layout is at the width the cards are shown at, not followed by a second
// at the narrower width; a short column has no scroll bar.
TEST(KanbanColumn, ColumnLaidOutAtOnceAtTheWidthItShows)
{
    const QFont titleFont = KanbanCardDelegate::titleFont();
    const QFont smallFont = KanbanCardDelegate::smallFont();
    for (const int count : {4, 400}) {
        SCOPED_TRACE(count);
        ColumnInWindow fixture;
        KanbanColumnView *column = fixture.column;
        fixture.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.window));
        const QList<int> widths = column->cardWidths();
        ASSERT_EQ(widths.size(), 2);

        // Titles that wrap only at the narrower width tell the widths apart.
        const QString between = titleWrappingOnlyInTheNarrowerList(widths);
        QList<KanbanTask> shown = cards(count);
        for (int row = 0; row < count; row += 2)
            shown[row].title = between;
        const KanbanBoardCards board = KanbanBoardCards::make(shown, {KanbanColumn::next}, widths, titleFont, smallFont);

        column->setCards(board.columns.first(), board.heights.first());
        // The width is settled before the cards are laid out.
        KanbanCardList *list = column->list();
        const bool tall = count > 100;
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), tall);
        EXPECT_EQ(list->viewport()->width(), widths.at(tall ? 1 : 0));
        column->layOutCards();
        EXPECT_EQ(list->viewport()->width(), widths.at(tall ? 1 : 0));
        // In place now, before the event loop turns.
        const int width = list->viewport()->width();
        int bottom = -1;
        for (int row = 0; row < count; ++row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            ASSERT_EQ(rect.height(), KanbanCardDelegate::cardHeight(shown.at(row), width, titleFont, smallFont)) << row;
            ASSERT_GT(rect.top(), bottom) << row;
            bottom = rect.bottom();
        }
        {
            SCOPED_TRACE("after the event loop turned");
            ASSERT_TRUE(listSettled(list, count));
            expectCardsApart(list, count);
        }
    }
}

// The cards are laid out and painted in the application's font: a new one
// is taken up whether a board's lists are there when it changes or are
// made after.
TEST(KanbanColumn, CardFontsFollowTheApplicationsFont)
{
    const QFont original = QApplication::font();
    for (const bool listThere : {true, false}) {
        SCOPED_TRACE(listThere);
        QWidget window;
        std::unique_ptr<KanbanColumnView> before;
        if (listThere)
            before = std::make_unique<KanbanColumnView>(KanbanColumn::next, [] { return QString(); }, &window);
        const QString family = listThere ? QStringLiteral("Serif Test Family") : QStringLiteral("Mono Test Family");
        ASSERT_NE(KanbanCardDelegate::titleFont().family(), family);
        QFont changed = original;
        changed.setFamily(family);
        QApplication::setFont(changed);
        if (!listThere) {
            KanbanColumnView after(KanbanColumn::next, [] { return QString(); }, &window);
        }
        EXPECT_EQ(KanbanCardDelegate::titleFont().family(), family);
        EXPECT_EQ(KanbanCardDelegate::smallFont().family(), family);
        QApplication::setFont(original);
        EXPECT_EQ(KanbanCardDelegate::titleFont().family(), original.family());
    }
}

} // namespace
