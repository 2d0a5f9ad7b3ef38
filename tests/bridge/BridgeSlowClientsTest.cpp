#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/HostileClients.h"
#include "support/TempHome.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Longest a plain request may take while the hostile clients are busy. The
// bridge answers it in milliseconds when nothing holds it up; a client that
// held a worker would hold it until the reader timeout (10 s), so this leaves
// room for a machine with every core busy and still catches that.
constexpr qint64 kPromptMs = 5000;

// A calendar of `count` events tomorrow, each with a long description, so
// that the week's events are a reply of several megabytes (more than a
// socket buffer holds, however large).
QByteArray busyCalendar(int count)
{
    const QByteArray day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray description(12000, 'd');
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (int i = 0; i < count; ++i)
        ics += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) + "\r\nSUMMARY:Event " + QByteArray::number(i)
               + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" + day + "T120000Z\r\nDTEND:" + day + "T130000Z\r\n"
               "DESCRIPTION:" + description + "\r\nEND:VEVENT\r\n";
    return ics + "END:VCALENDAR\r\n";
}
}

// Clients that never read a large reply, read it a byte at a time, or send
// an endless line do not hold up anyone else's requests.
TEST(BridgeSlowClients, PlainRequestsAreAnsweredPromptlyBesideHostileClients)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/calendars/personal/busy.ics"), busyCalendar(500)));
    const auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());

    const QByteArray eventsRequest = R"({"module":"calendar","cmd":"events","params":{"days_ahead":3,"days_back":1}})" "\n";
    const UnixSocketResult full = UnixSocketClient::exchange(bridge->socketPath(), eventsRequest, 60s);
    ASSERT_TRUE(full.ok) << qPrintable(full.error);
    ASSERT_EQ(QJsonDocument::fromJson(full.reply).object().value("data").toObject().value("count").toInt(), 500)
        << full.reply.left(300).constData();
    ASSERT_GT(full.reply.size(), 5 * 1024 * 1024);

    HostileClients hostile({.socketPath = bridge->socketPath(),
                            .request = eventsRequest,
                            .nonReaders = 16,
                            .slowReaders = 16,
                            .dribbleHead = R"({"module":"bridge","cmd":"ping","params":{"note":")",
                            .dribbleBytes = 900 * 1024});
    // The plain requests start once the daemon is writing to every hostile
    // client (their replies built, the non-readers' buffers full, the slow
    // readers taking a byte at a time, the endless line coming in): what is
    // timed is whether those clients hold anyone up, not how long a busy
    // machine takes to build their replies.
    ASSERT_TRUE(hostile.waitUntilEngaged(60s)) << qPrintable(hostile.failures());

    const QList<QByteArray> plain = {R"({"module":"bridge","cmd":"ping"})" "\n",
                                     R"({"module":"calendar","cmd":"calendars"})" "\n"};
    qint64 longest = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        const UnixSocketResult result = UnixSocketClient::exchange(bridge->socketPath(), plain[i % 2], 60s);
        longest = std::max(longest, timer.elapsed());
        ASSERT_TRUE(result.ok) << "request " << i << ": " << qPrintable(result.error);
        EXPECT_TRUE(QJsonDocument::fromJson(result.reply).object().value("success").toBool()) << result.reply.left(300).constData();
    }
    EXPECT_LT(longest, kPromptMs) << "longest wait " << longest << " ms";
    EXPECT_TRUE(bridge->process().isRunning());
}
