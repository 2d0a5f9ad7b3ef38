/*
 * Folds and unfolds a card by simulated clicks and by calls from its host, watching visibility and
 * the change signal. A click animates the content, so its end state is polled for, whereas a call
 * from the host takes effect before it returns.
 */
#include "kit/CollapsibleCard.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(CollapsibleCard, AHeaderClickTogglesContentAndTrailingTogether)
{
    auto *trailing = new QToolButton;
    trailing->setText("All");
    CollapsibleCard card("Calendar", "calendar", Qt::blue, new QLabel("Body"), trailing);
    card.resize(300, 200);
    card.show();
    // Child widgets count as visible only once their window is shown, so the checks wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QSignalSpy changes(&card, &CollapsibleCard::expandedChanged);
    EXPECT_TRUE(card.isExpanded());
    EXPECT_TRUE(trailing->isVisible());

    // A click on the empty middle of the header counts, not only its texts.
    QTest::mouseClick(card.header(), Qt::LeftButton, Qt::NoModifier, QPoint(card.header()->width() / 2, 5));
    EXPECT_FALSE(card.isExpanded());
    EXPECT_FALSE(trailing->isVisible());
    // The flag and the trailing control change at once, but the content stays visible until the
    // animation ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.content()->isVisible(); }, 5000));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toBool(), false);

    QTest::mouseClick(card.header(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(card.isExpanded());
    EXPECT_TRUE(trailing->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.content()->isVisible() && card.content()->height() > 0; }, 5000));

    // A click on the trailing control is the control's own.
    int pressed = 0;
    QObject::connect(trailing, &QToolButton::clicked, [&] { ++pressed; });
    // Were this click to reach the header as well, the card would fold.
    QTest::mouseClick(trailing, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(card.isExpanded());
}

TEST(CollapsibleCard, TheHostSetsTheStateWithoutAnimation)
{
    CollapsibleCard card("Projects", "folder", Qt::magenta, new QLabel("Body"));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QSignalSpy changes(&card, &CollapsibleCard::expandedChanged);
    card.setExpanded(false);
    EXPECT_FALSE(card.content()->isVisible()); // at once
    // Setting the same state again must stay silent, so the count remains 1.
    card.setExpanded(false);
    EXPECT_EQ(changes.size(), 1);
    card.setExpanded(true);
    EXPECT_TRUE(card.content()->isVisible());
    EXPECT_EQ(card.trailing(), nullptr);
    EXPECT_EQ(changes.size(), 2);
}

} // namespace
