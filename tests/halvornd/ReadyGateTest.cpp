/*
 * Checks how a dispatcher's ready gate and a latch hold back requests of chosen modules until the
 * latch opens. The first two tests call the dispatcher directly with a gate that waits on the
 * latch, once opened in time and once left shut. The third drives the latch alone, with a limit on
 * how many callers may wait. The last puts the dispatcher behind a socket server with fewer
 * workers than gated requests, where the gate must also tell the server when its handler starts
 * and stops waiting.
 */
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/ReadyLatch.h"
#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/TempHome.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QJsonObject answer(Dispatcher &dispatcher, const char *module, const char *cmd)
{
    // The names are pasted in unescaped, so they must hold no quotes or backslashes.
    const QByteArray request = QByteArray("{\"module\":\"") + module + "\",\"cmd\":\"" + cmd + "\"}\n";
    // A reply that is no JSON object becomes an empty object, whose `success` reads as false; a
    // test of a refusal therefore has to check the code as well.
    return QJsonDocument::fromJson(dispatcher.handle(request)).object();
}

} // namespace

// Requests of gated modules wait for the first scan; others are served at once.
TEST(ReadyGateTest, GatedModulesWaitForTheLatchAndOthersDoNot)
{
    ReadyLatch latch;
    Dispatcher dispatcher;
    std::atomic<int> served{0};
    dispatcher.add(QStringLiteral("gtd"), QStringLiteral("metrics"), Dispatcher::Kind::Read, [&](const QJsonObject &) {
        ++served;
        return QJsonValue(QJsonObject{{QStringLiteral("total"), 1}});
    });
    dispatcher.add(QStringLiteral("config"), QStringLiteral("get"), Dispatcher::Kind::Read,
                   [](const QJsonObject &) { return QJsonValue(QJsonObject{}); });
    std::atomic<bool> gateReached{false};
    // The flag is set before the wait, so the test can see a request at the gate while it is still
    // held. The 5 s bound turns a latch that never opens into a failed check instead of a hang.
    dispatcher.setReadyGate([&] {
        gateReached = true;
        return latch.wait(std::chrono::seconds(5));
    }, {QStringLiteral("gtd")});

    EXPECT_TRUE(answer(dispatcher, "config", "get").value(QStringLiteral("success")).toBool());
    EXPECT_FALSE(gateReached.load()) << "an ungated request waited at the gate";

    // The gated request reaches the gate and is held there, not served.
    QJsonObject gtdReply;
    // The thread writes `gtdReply` without a lock; it is read only after the join.
    std::thread waiting([&] { gtdReply = answer(dispatcher, "gtd", "metrics"); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A request that slips past the gate ends the loop too, through `served`, so the failure shows
    // without waiting out the 5 s.
    while (!gateReached.load() && served.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(gateReached.load());
    EXPECT_EQ(served.load(), 0) << "a gated request ran before the latch opened";
    latch.open();
    waiting.join();
    EXPECT_TRUE(gtdReply.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(served.load(), 1);
}

TEST(ReadyGateTest, ALatchThatStaysShutAnswersNotReady)
{
    ReadyLatch latch;
    Dispatcher dispatcher;
    dispatcher.add(QStringLiteral("gtd"), QStringLiteral("tasks"), Dispatcher::Kind::Read,
                   [](const QJsonObject &) { return QJsonValue(QJsonArray{}); });
    // Nothing opens this latch, so the wait runs out after 20 ms, the gate returns false and the
    // caller gets an error instead of the handler's empty array.
    dispatcher.setReadyGate([&latch] { return latch.wait(std::chrono::milliseconds(20)); }, {QStringLiteral("gtd")});
    const QJsonObject reply = answer(dispatcher, "gtd", "tasks");
    EXPECT_FALSE(reply.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QStringLiteral("not_ready"));
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("Index not ready"));
}

// However long the first scan takes, only so many callers wait for it: the
// next is answered at once, so that the workers it would hold stay free for
// requests that need no model.
TEST(ReadyGateTest, OnlySoManyWaitForTheLatchAndTheNextIsAnsweredAtOnce)
{
    ReadyLatch latch;
    std::atomic<int> opened{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] { opened += latch.waitAmong(std::chrono::seconds(60), 2) ? 1 : 0; });
    // Both places must be taken first: a third caller arriving earlier could get a free one and
    // wait itself.
    while (latch.waiting() < 2)
        std::this_thread::yield();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(latch.waitAmong(std::chrono::seconds(60), 2));
    // Half of the 60 s wait: a slow machine still passes, a caller that waited its time out does
    // not.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30)) << "the third caller waited";
    latch.open();
    for (std::thread &t : waiters)
        t.join();
    EXPECT_EQ(opened.load(), 2);
    // Once the latch is open the limit no longer matters, even a limit of 0.
    EXPECT_TRUE(latch.waitAmong(std::chrono::seconds(60), 0));
}

// Requests waiting for the first scan do not hold the workers that serve the
// others: with more of them waiting than there are workers, a request that
// needs no model is still answered while the latch stays shut.
TEST(ReadyGateTest, RequestsWaitingForTheScanLeaveWorkersForTheOthers)
{
    TempHome home;
    ReadyLatch latch;
    Dispatcher dispatcher;
    dispatcher.add(QStringLiteral("gtd"), QStringLiteral("tasks"), Dispatcher::Kind::Read,
                   [](const QJsonObject &) { return QJsonValue(QJsonArray{}); });
    dispatcher.add(QStringLiteral("config"), QStringLiteral("get"), Dispatcher::Kind::Read,
                   [](const QJsonObject &) { return QJsonValue(QJsonObject{}); });
    UnixSocketServer::Options options;
    // Four gated requests against two workers: without workers being let go, two of them would
    // occupy both.
    options.workerThreads = 2;
    options.waitingHandlers = 4;
    options.readTimeout = std::chrono::seconds(60);
    options.requestTimeout = std::chrono::seconds(60);
    UnixSocketServer server(home.filePath(QStringLiteral("gate.sock")),
                            [&dispatcher](const QByteArray &request) { return dispatcher.handle(request); }, options);
    // The gate is set once the server exists, since it calls it, and before the start, so that no
    // request arrives ungated. The result is stored first so that `handlerResumes` follows
    // `handlerWaits` whether the latch opened or not.
    dispatcher.setReadyGate([&] {
        server.handlerWaits();
        const bool opened = latch.waitAmong(std::chrono::seconds(60), server.waitingRoom());
        server.handlerResumes();
        return opened;
    }, {QStringLiteral("gtd")});
    ASSERT_TRUE(server.start());

    std::vector<std::thread> gated;
    std::atomic<int> gatedServed{0};
    for (int i = 0; i < 4; ++i)
        gated.emplace_back([&] {
            const UnixSocketResult r = UnixSocketClient::exchange(server.socketPath(), R"({"module":"gtd","cmd":"tasks"})" "\n",
                                                                  std::chrono::seconds(60));
            gatedServed += r.ok && QJsonDocument::fromJson(r.reply).object().value(QStringLiteral("success")).toBool();
        });
    // Every worker there is holds a waiting request (more wait once workers
    // are let go while they wait).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (latch.waiting() < options.workerThreads && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_GE(latch.waiting(), options.workerThreads);
    // At most 20 s to gather the waiters and 20 s here stay below the gate's 60 s, so an answer
    // cannot be owed to gated requests timing out.
    const UnixSocketResult other = UnixSocketClient::exchange(server.socketPath(), R"({"module":"config","cmd":"get"})" "\n",
                                                              std::chrono::seconds(20));
    EXPECT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_FALSE(latch.isOpen());
    latch.open();
    for (std::thread &t : gated)
        t.join();
    // All four succeed, so none was turned away for want of waiting room.
    EXPECT_EQ(gatedServed.load(), 4);
    server.stop();
}
