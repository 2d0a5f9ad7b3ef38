#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "data/ClientTimeLimitScope.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QHash>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace action_ids {

namespace {

// The writes of rows, menus and bulk actions against a stand-in halvornd
// that can hold its answers back until the client gives up.
class ActionIds : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    // A short limit for the writes that rows, menus and bulk actions send.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, 500ms};

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setDefaultReply(R"({"success":true,"data":{"task_id":"t1"}})");
        HalvornActionScope::clear();
        GTDCache::shared().clear();
    }
    void TearDown() override
    {
        daemon.holdReplies(false);
        HalvornActionScope::clear();
    }

    // Runs a write, answered or left unanswered, and gives the request ids
    // it sent.
    QStringList send(const std::function<bool()> &write, bool answered)
    {
        daemon.clearRequests();
        daemon.holdReplies(!answered);
        const HalvornActionScope::Result result = HalvornActionScope::track(write);
        EXPECT_EQ(result.ok, answered);
        EXPECT_EQ(result.unanswered, !answered);
        daemon.holdReplies(false);
        EXPECT_TRUE(daemon.barrier());
        QStringList ids;
        for (const QJsonObject &request : daemon.requestObjects())
            ids << request.value(QStringLiteral("request_id")).toString();
        daemon.clearRequests();
        return ids;
    }
};

using Write = std::function<bool()>;

Write complete(const char *id)
{
    return [id] { return GTDOps::shared().completeTask(QLatin1String(id)); };
}

} // namespace

// A first try left unanswered, then maybe an answered write between, then a
// second try: the second repeats the first's request ids exactly when it is
// the same action on the same items and nothing on them was answered since.
TEST_F(ActionIds, TheIdRepeatsOnlyForTheSameActionOnTheSameItemsAfterNoAnswer)
{
    struct Case {
        const char *name;
        Write first;
        bool firstAnswered;
        Write between; // answered; none when empty
        Write second;
        bool same;
    };
    const Write bulkComplete = [] {
        const HalvornActionScope bulk(QStringLiteral("completeTask"), {QStringLiteral("t1"), QStringLiteral("t2")});
        const bool one = GTDOps::shared().completeTask(QStringLiteral("t1"));
        const bool other = GTDOps::shared().completeTask(QStringLiteral("t2"));
        return one && other;
    };
    const Write bulkCompleteOthers = [] {
        const HalvornActionScope bulk(QStringLiteral("completeTask"), {QStringLiteral("t1"), QStringLiteral("t3")});
        const bool one = GTDOps::shared().completeTask(QStringLiteral("t1"));
        const bool other = GTDOps::shared().completeTask(QStringLiteral("t3"));
        return one && other;
    };
    // A selection of one, sent as the area dashboard's bulk actions send it.
    const Write bulkOfOne = [] {
        const HalvornActionScope bulk(QStringLiteral("completeTask"), {QStringLiteral("t1")});
        return GTDOps::shared().completeTask(QStringLiteral("t1"));
    };
    const Write reopen = [] { return GTDOps::shared().uncompleteTask(QStringLiteral("t1")); };
    const Write archiveMenu = [] {
        return GTDOps::shared().sendTaskRequest(QStringLiteral("archive"),
                                                {{QStringLiteral("task_id"), QStringLiteral("t1")}},
                                                {GTDChangeType::taskDeleted, QStringLiteral("t1"), {}, {}});
    };
    const Case cases[] = {
        {"a row's complete, again", complete("t1"), false, {}, complete("t1"), true},
        {"the same on another task", complete("t1"), false, {}, complete("t2"), false},
        {"another action on the task", complete("t1"), false, {},
         [] { return GTDOps::shared().setTaskState("t1", "NEXT"); }, false},
        {"again after an answer", complete("t1"), true, {}, complete("t1"), false},
        {"again after the task was reopened", complete("t1"), false, reopen, complete("t1"), false},
        {"an answered write on another task keeps it", complete("t1"), false, complete("t2"), complete("t1"), true},
        {"a menu's archive, again", archiveMenu, false, {}, archiveMenu, true},
        {"a reorder, again", [] { return GTDOps::shared().reorderTask("t1", "t2"); }, false, {},
         [] { return GTDOps::shared().reorderTask("t1", "t2"); }, true},
        {"a reorder to another place", [] { return GTDOps::shared().reorderTask("t1", "t2"); }, false, {},
         [] { return GTDOps::shared().reorderTask("t1", "t3"); }, false},
        {"a reference's delete, again", [] { return HalvornClient::deleteReference("r1").success; }, false, {},
         [] { return HalvornClient::deleteReference("r1").success; }, true},
        {"a bulk complete, again", bulkComplete, false, {}, bulkComplete, true},
        {"a bulk complete of another selection", bulkComplete, false, {}, bulkCompleteOthers, false},
        {"one task of the bulk on its own", bulkComplete, false, {}, complete("t1"), false},
        {"a selection of one, then the row's toggle", bulkOfOne, false, {}, complete("t1"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HalvornActionScope::clear();
        const QStringList first = send(c.first, c.firstAnswered);
        ASSERT_FALSE(first.isEmpty());
        for (const QString &id : first)
            EXPECT_FALSE(id.isEmpty());
        if (c.between)
            send(c.between, true);
        const QStringList second = send(c.second, false);
        ASSERT_FALSE(second.isEmpty());
        if (c.same) {
            EXPECT_EQ(second, first);
        } else {
            // Not one of them repeats: a new action.
            for (const QString &id : second)
                EXPECT_FALSE(first.contains(id)) << id.toStdString();
        }
    }
}

// A bulk action on the same selection tried again after the list was sorted
// anew: its items come in another order, and each task's write repeats the
// id it had, by the task and not by its place in the list.
TEST_F(ActionIds, ABulkRetryInAnotherOrderRepeatsEachTasksId)
{
    const auto bulk = [](const QStringList &order) {
        return [order] {
            const HalvornActionScope scope(QStringLiteral("completeTask"), order);
            bool ok = true;
            for (const QString &id : order)
                ok = GTDOps::shared().completeTask(id) && ok;
            return ok;
        };
    };
    // The request id of each task's write, by task.
    const auto idsByTask = [this](const std::function<bool()> &write) {
        daemon.clearRequests();
        daemon.holdReplies(true);
        const HalvornActionScope::Result result = HalvornActionScope::track(write);
        EXPECT_TRUE(result.unanswered);
        daemon.holdReplies(false);
        EXPECT_TRUE(daemon.barrier());
        QHash<QString, QString> ids;
        for (const QJsonObject &request : daemon.requestObjects())
            ids.insert(request.value("params").toObject().value("task_id").toString(),
                       request.value("request_id").toString());
        return ids;
    };
    const QHash<QString, QString> first = idsByTask(bulk({"t1", "t2", "t3"}));
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(idsByTask(bulk({"t3", "t1", "t2"})), first);
}

} // namespace action_ids
