#include "data/SharedTaskItems.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QJsonArray replyRows(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

constexpr const char *sharedListA = R"([{"task_id":"t1","title":"Call Bo","state":"NEXT"},{"title":"No id yet"}])";

class SharedTaskItemsTest : public ::testing::Test
{
protected:
    void SetUp() override { SharedTaskItems::clear(); }
    void TearDown() override { SharedTaskItems::clear(); }
};

// Screens reading the same reply get one list of records, not a copy each.
TEST_F(SharedTaskItemsTest, TheSameReplyGivesTheSameRecords)
{
    const QJsonArray reply = replyRows(sharedListA);
    const QList<TaskItem> first = SharedTaskItems::of(reply);
    const QList<TaskItem> second = SharedTaskItems::of(reply);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].title, QStringLiteral("Call Bo"));
    EXPECT_EQ(first[0].state, QStringLiteral("NEXT"));
    EXPECT_EQ(first.constData(), second.constData());
    // A row without a task id got a made-up id once; it stays the same.
    EXPECT_EQ(first[1].id, second[1].id);
}

// A reply read again is a new array: equal rows keep the records (and the
// made-up ids); changed rows build new ones.
TEST_F(SharedTaskItemsTest, ANewReplyKeepsEqualRowsAndRebuildsChangedOnes)
{
    const QList<TaskItem> first = SharedTaskItems::of(replyRows(sharedListA));
    const QList<TaskItem> again = SharedTaskItems::of(replyRows(sharedListA));
    EXPECT_EQ(first.constData(), again.constData());

    struct Case {
        const char *name;
        const char *json;
        qsizetype size;
        QString firstTitle;
    };
    const Case cases[] = {
        {"a title changed", R"([{"task_id":"t1","title":"Call Cy","state":"NEXT"},{"title":"No id yet"}])", 2,
         QStringLiteral("Call Cy")},
        {"a row removed", R"([{"task_id":"t1","title":"Call Bo","state":"NEXT"}])", 1, QStringLiteral("Call Bo")},
        {"empty", "[]", 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SharedTaskItems::of(replyRows(sharedListA));
        const QList<TaskItem> changed = SharedTaskItems::of(replyRows(c.json));
        ASSERT_EQ(changed.size(), c.size);
        if (c.size > 0) {
            EXPECT_EQ(changed[0].title, c.firstTitle);
        }
        // The kept list is now the changed one.
        EXPECT_EQ(SharedTaskItems::of(replyRows(c.json)).constData(), changed.constData());
    }
}

// A caller that changes its records changes its own copy only.
TEST_F(SharedTaskItemsTest, ChangingOnesRecordsLeavesTheSharedListAsItWas)
{
    const QJsonArray reply = replyRows(sharedListA);
    QList<TaskItem> mine = SharedTaskItems::of(reply);
    mine[0].isFocus = true;
    EXPECT_FALSE(SharedTaskItems::of(reply)[0].isFocus);
}

} // namespace
