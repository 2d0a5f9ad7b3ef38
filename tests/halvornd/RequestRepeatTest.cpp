#include "platform/RequestLedger.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"
#include "support/TempHome.h"
#include "support/UnfinishedLines.h"
#include "support/ThreadSyscall.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <future>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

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

QByteArray configLine(const QString &cmd, const QJsonObject &params, const QString &requestId)
{
    const QJsonObject envelope{{"module", "config"}, {"cmd", cmd}, {"params", params}, {"request_id", requestId}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact) + '\n';
}

// The resident size of process `pid` in bytes, or -1 when it cannot be read.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Sends `line` without closing the sending side and reads the reply up to
// its line feed: a reply that comes was given when the request's line ended,
// not at the end of stream. Empty when none came within 30 s.
QByteArray answerAtLineFeed(const QString &socketPath, const QByteArray &line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    const struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(addr.sun_path, path.constData(), std::min<size_t>(size_t(path.size()), sizeof addr.sun_path - 1));
    const timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0)
        return {};
    for (qsizetype sent = 0; sent < line.size();) {
        const ssize_t n = ::send(fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return {};
        sent += n;
    }
    QByteArray reply;
    char buffer[4096];
    while (!reply.contains('\n')) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        reply.append(buffer, n);
    }
    return reply;
}

QJsonObject replyOf(const UnixSocketResult &result)
{
    return QJsonDocument::fromJson(result.reply).object();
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

    // How much the daemon's resident memory grew over `count` requests
    // (`line(i)` each), every one answered with `code`; -1 after a failure.
    qint64 growthOver(int count, const std::function<QByteArray(int)> &line, const QString &code)
    {
        // The index is written after the first scan, off the request path:
        // what that takes is not the requests' growth.
        if (!waitUntil([&] { return QFileInfo::exists(home.cacheDir() + QStringLiteral("/gtd.json")); }, 30s)) {
            ADD_FAILURE() << "no gtd.json";
            return -1;
        }
        const qint64 pid = daemon->process().pid();
        const qint64 before = residentBytes(pid);
        if (before <= 0) {
            ADD_FAILURE() << "no resident size of " << pid;
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            const UnixSocketResult result = UnixSocketClient::exchange(daemon->socketPath(), line(i), 30s);
            if (!result.ok || replyOf(result).value("code").toString() != code) {
                ADD_FAILURE() << "request " << i << ": " << qPrintable(result.error) << result.reply.left(300).constData();
                return -1;
            }
        }
        return residentBytes(pid) - before;
    }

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
    EXPECT_EQ(home.readFile(".config/halvorn/config.yaml").count("tag: \"phone\""), 1)
        << home.readFile(".config/halvorn/config.yaml").constData();
}

// A config read that carries a request id (a read sent inside a write's
// retry) is answered afresh every time: after a change, the same read with
// the same id shows the change, never the first answer kept for the id.
TEST_F(HalvorndRequestRepeat, ConfigReadWithARequestIdIsNeverRepeated)
{
    const QJsonObject addErrands{{"action", "add"}, {"tag", "errands"}, {"name", "Errands"}, {"icon", "x"}};
    struct Case {
        const char *cmd;
        QJsonObject readParams;
        const char *changeCmd;
        QJsonObject changeParams;
        const char *changed; // in the read's reply once the change is made
    };
    const Case cases[] = {
        {"get", {}, "contexts", addErrands, "errands"},
        {"get", {{"section", "identity"}}, "set", {{"section", "identity"}, {"key", "name"}, {"value", "Bo Berg"}}, "Bo Berg"},
        {"contexts", {}, "contexts", {{"action", "add"}, {"tag", "garden"}, {"name", "Garden"}, {"icon", "x"}}, "garden"},
        {"contexts", {{"action", "list"}}, "contexts", {{"action", "remove"}, {"tag", "garden"}}, "!garden"},
        {"areas", {{"action", "list"}}, "areas", {{"action", "add"}, {"name", "Health"}}, "Health"},
        {"reminder_lists", {{"action", "list"}}, "reminder_lists", {{"action", "add"}, {"name", "Shopping"}}, "Shopping"},
        {"delegates", {{"action", "list"}}, "delegates", {{"action", "add"}, {"name", "Ann Ek"}}, "Ann Ek"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2").arg(c.cmd, c.changeCmd).toStdString());
        const QString readId = QStringLiteral("read-%1").arg(++n);
        const QString changeId = QStringLiteral("change-%1").arg(n);
        const QString changedText = QString::fromUtf8(c.changed);
        const bool gone = changedText.startsWith(u'!');
        const QByteArray expected = (gone ? changedText.mid(1) : changedText).toUtf8();

        const UnixSocketResult before = UnixSocketClient::exchange(daemon->socketPath(), configLine(c.cmd, c.readParams, readId), 30s);
        ASSERT_TRUE(before.ok && replyOf(before).value("success").toBool()) << before.reply.constData();
        ASSERT_EQ(before.reply.contains(expected), gone) << before.reply.constData();

        const UnixSocketResult change = UnixSocketClient::exchange(daemon->socketPath(), configLine(c.changeCmd, c.changeParams, changeId), 30s);
        ASSERT_TRUE(change.ok && replyOf(change).value("success").toBool()) << change.reply.constData();

        const UnixSocketResult after = UnixSocketClient::exchange(daemon->socketPath(), configLine(c.cmd, c.readParams, readId), 30s);
        ASSERT_TRUE(after.ok && replyOf(after).value("success").toBool()) << after.reply.constData();
        EXPECT_EQ(after.reply.contains(expected), !gone) << after.reply.constData();
    }
}

// A request id is kept for an hour, so its size is bounded: an id longer
// than 256 bytes (counted in UTF-8) is refused as a bad request before the
// change is made; one at the bound is kept and repeats as usual.
TEST_F(HalvorndRequestRepeat, ARequestIdLongerThanTheBoundIsRefused)
{
    struct Case {
        const char *title;
        QString id;
        bool accepted;
    };
    const Case cases[] = {
        {"Id at the bound", QString(256, u'a'), true},
        {"Id one byte over", QString(257, u'a'), false},
        {"Id of two-byte letters at the bound", QString(128, QChar(0x00e9)), true},
        {"Id of two-byte letters one over", QString(128, QChar(0x00e9)) + u'a', false},
        {"Id of two MiB", QString(2 * 1024 * 1024, u'k'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const UnixSocketResult result = UnixSocketClient::exchange(daemon->socketPath(), createLine(c.title, c.id), 30s);
        ASSERT_TRUE(result.ok) << qPrintable(result.error);
        const QJsonObject reply = replyOf(result);
        EXPECT_EQ(reply.value("success").toBool(), c.accepted) << result.reply.left(300).constData();
        if (c.accepted) {
            const UnixSocketResult again = UnixSocketClient::exchange(daemon->socketPath(), createLine(c.title, c.id), 30s);
            EXPECT_EQ(again.reply, result.reply);
        } else {
            EXPECT_EQ(reply.value("code").toString(), "bad_request");
            EXPECT_TRUE(reply.value("error").toString().contains("request_id")) << qPrintable(reply.value("error").toString());
        }
        EXPECT_EQ(inboxCount(c.title), c.accepted ? 1 : 0);
    }
}

// An id of megabytes is judged from the request's text, before the request
// is parsed (which would copy it several times over): a request that would
// fail its parse, or lacks what every request needs, is refused for its id
// all the same, not for what a parse would have found.
TEST_F(HalvorndRequestRepeat, AnIdOfMegabytesIsRefusedBeforeTheRequestIsParsed)
{
    const QByteArray id(2 * 1024 * 1024, 'k');
    const QByteArray start = R"({"request_id":")" + id + "\",";
    const struct
    {
        const char *name;
        QByteArray line;
    } cases[] = {
        {"not JSON after the id", start + R"("module":"gtd","cmd":tru})" + '\n'},
        {"no module", start + R"("cmd":"create","params":{"title":"Big"}})" + '\n'},
        {"params not an object", start + R"("module":"gtd","cmd":"create","params":[1]})" + '\n'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const UnixSocketResult result = UnixSocketClient::exchange(daemon->socketPath(), c.line, 30s);
        ASSERT_TRUE(result.ok) << qPrintable(result.error);
        const QJsonObject reply = replyOf(result);
        EXPECT_EQ(reply.value("code").toString(), "bad_request") << result.reply.left(300).constData();
        EXPECT_TRUE(reply.value("error").toString().contains("request_id longer than 256 bytes"))
            << result.reply.left(300).constData();
    }
    EXPECT_EQ(inboxCount("Big"), 0);
}

// Forty creates with 2-MiB request ids, each refused before it is parsed,
// grow the daemon by no more than the buffers their bytes are read into
// (0-8 MB, also beside heavy load): no id is kept (kept, they would hold
// 80 MB and more). The line is made once: making it is the test's own work.
TEST_F(HalvorndRequestRepeat, ManyLargeRequestIdsDoNotGrowTheDaemon)
{
#if defined(TARSEL_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' allocator holds freed memory back on purpose";
#endif
    const QByteArray line = createLine(QStringLiteral("Large"), QString(2 * 1024 * 1024, u'k'));
    const qint64 grown = growthOver(40, [&](int) { return line; }, "bad_request");
    EXPECT_LT(grown, 20LL * 1024 * 1024) << "the daemon grew by " << grown << " bytes";
    EXPECT_EQ(inboxCount("Large"), 0);
}

// Large requests that are parsed leave the daemon no bigger however many
// come: a hundred creates with 2-MiB notes (each refused for its state)
// grow it by one request's working set (12-16 MB), never by a request's
// worth per thread. The copies each one makes while it is parsed are freed,
// but not all given back: were they made on a different thread's arena each
// time, every arena would keep a request's worth (47-49 MB).
TEST_F(HalvorndRequestRepeat, ManyLargeRequestsDoNotGrowTheDaemon)
{
#if defined(TARSEL_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' allocator holds freed memory back on purpose";
#endif
    // The line is made once: making it is the test's own work.
    const QJsonObject params{{"title", "Large"}, {"state", "NOPE"}, {"notes", QString(2 * 1024 * 1024, u'k')}};
    const QByteArray line =
        QJsonDocument(QJsonObject{{"module", "gtd"}, {"cmd", "create"}, {"params", params}}).toJson(QJsonDocument::Compact) + '\n';
    const qint64 grown = growthOver(100, [&](int) { return line; }, "invalid_param");
    EXPECT_LT(grown, 32LL * 1024 * 1024) << "the daemon grew by " << grown << " bytes";
    EXPECT_EQ(inboxCount("Large"), 0);
}

// Sixty clients each send 7 MiB of a request without its line feed and
// wait: each is answered `timeout` (or closed), while halvornd holds a
// bounded share of those bytes at once rather than every line (about 9 MB
// a line, 598 MB for sixty, before), and once the lines are gone it gives
// the memory back (before, all of it stayed).
TEST_F(HalvorndRequestRepeat, UnfinishedLongLinesCostABoundedShareAndAreGivenBack)
{
#if defined(TARSEL_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' allocator holds freed memory back on purpose";
#endif
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(home.cacheDir() + QStringLiteral("/gtd.json")); }, 30s));
    const qint64 pid = daemon->process().pid();
    constexpr int clients = 60;
    const UnfinishedLines::Growth growth = UnfinishedLines::send(
        daemon->socketPath(), pid, clients, 7 * 1024 * 1024, R"({"module":"gtd","cmd":"create","params":{"title":")",
        "timeout");
    ASSERT_GT(growth.before, 0);
    std::cout << "halvornd: " << clients << " unfinished lines of 7 MiB: at most " << growth.peak / (1024 * 1024)
              << " MB beyond its resting size, " << growth.answered << " answered timeout, " << growth.ended
              << " ended\n";
    EXPECT_EQ(growth.ended, clients);
    EXPECT_LT(growth.peak, 100LL * 1024 * 1024);
    qint64 left = 0;
    EXPECT_TRUE(waitUntil([&] { return (left = UnfinishedLines::residentBytes(pid) - growth.before) < 24LL * 1024 * 1024; }, 30s))
        << "still " << left << " bytes beyond its resting size";
}

// A line of megabytes is answered when it ends, whether or not it is valid
// JSON, with the client still free to send; one written over several lines
// is read to the end of stream and answered as one request.
TEST_F(HalvorndRequestRepeat, ALargeRequestIsAnsweredWhenItsLineEnds)
{
    const QByteArray notes(2 * 1024 * 1024, 'k');
    const QByteArray valid = R"({"module":"gtd","cmd":"create","params":{"title":"Big","state":"NOPE","notes":")" + notes + "\"}}\n";
    const QByteArray invalid = R"({"module":"gtd","cmd":"create","params":{"notes":")" + notes + "\"},\"x\":tru}\n";
    const QByteArray longId = R"({"module":"gtd","cmd":"create","params":{"title":"Big"},"request_id":")" + notes + "\"}\n";
    const struct
    {
        const char *name;
        const QByteArray &line;
        const char *code;
    } cases[] = {{"valid", valid, "invalid_param"}, {"not JSON", invalid, "bad_request"}, {"long id", longId, "bad_request"}};
    for (const auto &c : cases) {
        const QByteArray reply = answerAtLineFeed(daemon->socketPath(), c.line);
        ASSERT_FALSE(reply.isEmpty()) << c.name << ": no answer while the client could still send";
        EXPECT_EQ(QJsonDocument::fromJson(reply).object().value("code").toString(), c.code) << c.name << ": " << reply.constData();
    }

    // Its first line, megabytes long, holds an object that has not closed yet.
    QByteArray severalLines = valid;
    severalLines.chop(3);
    severalLines.append("}\n}\n");
    const UnixSocketResult whole = UnixSocketClient::exchange(daemon->socketPath(), severalLines, 30s);
    ASSERT_TRUE(whole.ok) << qPrintable(whole.error);
    EXPECT_EQ(replyOf(whole).value("code").toString(), "invalid_param") << whole.reply.left(300).constData();
    EXPECT_EQ(inboxCount("Big"), 0);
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
    std::atomic<pid_t> repeating{0};
    auto repeat = std::async(std::launch::async, [&] {
        repeating = pid_t(::gettid());
        return ledger.claim("a");
    });
    // The repeat waits (in a futex) for the first, or has returned.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!(repeating != 0 && ThreadSyscall::blockedIn(repeating) == SYS_futex)
           && repeat.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(repeat.wait_for(0s), std::future_status::timeout);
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
