#include "halvornd/server/RequestLedger.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

QByteArray createLine(const QString &title, const QString &requestId = {})
{
    QJsonObject envelope{{"module", "gtd"}, {"cmd", "create"}, {"params", QJsonObject{{"title", title}, {"state", "TODO"}}}};
    if (!requestId.isEmpty())
        envelope.insert("request_id", requestId);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray contextLine(const QString &tag, const QString &requestId)
{
    const QJsonObject envelope{{"module", "config"},
                               {"cmd", "contexts"},
                               {"params", QJsonObject{{"action", "add"}, {"tag", tag}, {"name", tag}, {"icon", "x"}}},
                               {"request_id", requestId}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject replyOf(const UnixSocketResult &result)
{
    return QJsonDocument::fromJson(result.reply).object();
}

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds within)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > within.count())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class HalvorndRequestRepeat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        // -v logs one line per request, which tells when a dropped one ended.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
    }

    int inboxCount(const QByteArray &title) const { return int(home.readFile("Documents/GTD/Inbox.org").count(title)); }

    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
};

} // namespace

// A change sent again with the same request id is answered with the first
// reply (the same new id) and made once; another id makes another change.
TEST_F(HalvorndRequestRepeat, SameRequestIdChangesOnce)
{
    const UnixSocketResult first = UnixSocketClient::exchange(daemon->socketPath(), createLine("Call Ann", "k-1-a"), 30s);
    const UnixSocketResult again = UnixSocketClient::exchange(daemon->socketPath(), createLine("Call Ann", "k-1-a"), 30s);
    ASSERT_TRUE(first.ok && again.ok);
    EXPECT_TRUE(replyOf(first).value("success").toBool());
    EXPECT_EQ(first.reply, again.reply);
    EXPECT_EQ(inboxCount("Call Ann"), 1);

    const UnixSocketResult other = UnixSocketClient::exchange(daemon->socketPath(), createLine("Call Ann", "k-2-a"), 30s);
    ASSERT_TRUE(other.ok);
    EXPECT_NE(replyOf(other).value("data").toObject().value("task_id"), replyOf(first).value("data").toObject().value("task_id"));
    EXPECT_EQ(inboxCount("Call Ann"), 2);

    // The config module keeps its successes the same way.
    const UnixSocketResult added = UnixSocketClient::exchange(daemon->socketPath(), contextLine("phone", "c-1"), 30s);
    const UnixSocketResult repeated = UnixSocketClient::exchange(daemon->socketPath(), contextLine("phone", "c-1"), 30s);
    EXPECT_TRUE(replyOf(added).value("success").toBool()) << added.reply.constData();
    EXPECT_EQ(added.reply, repeated.reply);
}

// halvornd stopped (SIGSTOP) while a client sends a create and gives up
// waiting: once resumed, the abandoned create is not carried out, and the
// client's retry makes the task exactly once.
TEST_F(HalvorndRequestRepeat, ChangeAbandonedDuringAStallIsNotMade)
{
    const pid_t pid = pid_t(daemon->process().pid());
    ASSERT_TRUE(ProcessStop::stop(pid));
    const UnixSocketResult abandoned = UnixSocketClient::exchange(daemon->socketPath(), createLine("Fix the bike"), 1500ms);
    EXPECT_FALSE(abandoned.ok);
    EXPECT_TRUE(UnixSocketClient::mayHaveArrived(abandoned.failure));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // The dropped request leaves its line in the verbose log.
    ASSERT_TRUE(waitUntil([&] { return daemon->log().contains("req gtd/create"); }, 30s)) << daemon->log().constData();
    EXPECT_TRUE(daemon->log().contains("err client_gone")) << daemon->log().constData();
    EXPECT_EQ(inboxCount("Fix the bike"), 0);

    const UnixSocketResult retry = UnixSocketClient::exchange(daemon->socketPath(), createLine("Fix the bike"), 30s);
    ASSERT_TRUE(retry.ok);
    EXPECT_EQ(inboxCount("Fix the bike"), 1);
}

// A repeat that comes while the first is still running waits for it and
// gets its reply; a failure is forgotten, so the next claim runs again.
TEST(RequestLedger, RepeatWaitsForTheFirstAndFailuresAreForgotten)
{
    RequestLedger ledger;
    ASSERT_FALSE(ledger.claim("a").has_value());
    auto repeat = std::async(std::launch::async, [&] { return ledger.claim("a"); });
    EXPECT_EQ(repeat.wait_for(50ms), std::future_status::timeout);
    ledger.finish("a", QByteArray("first"));
    EXPECT_EQ(repeat.get(), std::optional<QByteArray>("first"));

    {
        ASSERT_FALSE(ledger.claim("b").has_value());
        RequestLedger::Claim failed(ledger, "b"); // ends without success
    }
    EXPECT_FALSE(ledger.claim("b").has_value());
    ledger.finish("b", std::nullopt);

    RequestLedger small(std::chrono::hours(1), 2);
    for (const char *id : {"x", "y", "z"}) {
        ASSERT_FALSE(small.claim(id).has_value());
        small.finish(id, QByteArray(id));
    }
    EXPECT_FALSE(small.claim("x").has_value()) << "the oldest beyond the capacity is forgotten";
    EXPECT_EQ(small.claim("z"), std::optional<QByteArray>("z"));
}
