// The real halvorn-bridge beside a calendar folder on a network mount whose
// server stopped answering: a FUSE folder whose opens and reads wait until
// the test releases them. calendar/today answers with the other calendars
// and the stalled one as last read, and SIGTERM removes the socket while a
// read still waits. Each answer time is printed; the bound on each wait
// only catches a hang (the fault held the request as long as the stall).
#include "platform/BoundedFileAccess.h"
#include "platform/UnixSocketServer.h"
#include "support/DaemonUnderTest.h"
#include "support/StallingFolder.h"
#include "support/TempHome.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kCalendarAnswerBound = 60s;
const QString kCalendars = QStringLiteral(".local/share/halvorn/calendars/");

QByteArray eventToday(const QByteArray &uid, const QByteArray &title)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid
        + "\r\nSUMMARY:" + title + "\r\nDTSTART;VALUE=DATE:" + QDate::currentDate().toString("yyyyMMdd").toUtf8()
        + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

class StalledCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.writeFile(kCalendars + "personal/lunch.ics", eventToday("lunch", "Lunch"));
        home.writeFile("calendar-server/standup.ics", eventToday("standup", "Standup"));
        folder = std::make_unique<StallingFolder>(home.filePath("calendar-server"), home.filePath(kCalendars + "remote"));
        if (!folder->isMounted())
            GTEST_SKIP() << "no folder whose reads wait: " << folder->why().toStdString();
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
    }

    void TearDown() override
    {
        if (folder)
            folder->release();
        bridge.reset();
        folder.reset();
    }

    // The titles of today's events in order, timed (the test fails when no answer came).
    QStringList today()
    {
        QElapsedTimer took;
        took.start();
        const QJsonObject reply = bridge->query({{"module", "calendar"}, {"cmd", "today"}}, kCalendarAnswerBound);
        EXPECT_TRUE(reply.value("success").toBool()) << "calendar/today: no answer within " << took.elapsed() << " ms";
        QStringList titles;
        for (const QJsonValue &event : reply.value("data").toObject().value("events").toArray())
            titles << event.toObject().value("title").toString();
        titles.sort();
        std::cout << "calendar/today answered in " << took.elapsed() << " ms: " << titles.join(", ").toStdString() << '\n';
        return titles;
    }

    TempHome home;
    std::unique_ptr<StallingFolder> folder;
    std::unique_ptr<DaemonUnderTest> bridge;
};

} // namespace

// Read once, then stalled with a change waiting on the server: today's
// events come with the stalled calendar's as last read; once it answers
// again, its change is read.
TEST_F(StalledCalendarTest, TodayAnswersWithTheStalledCalendarAsLastRead)
{
    EXPECT_EQ(today(), (QStringList{"Lunch", "Standup"}));
    folder->stall();
    home.writeFile("calendar-server/standup.ics", eventToday("standup", "Standup moved"));
    EXPECT_EQ(today(), (QStringList{"Lunch", "Standup"}));
    EXPECT_TRUE(folder->waitForStalledLook("/standup.ics"));
    EXPECT_EQ(today(), (QStringList{"Lunch", "Standup"}));
    EXPECT_TRUE(QString::fromUtf8(bridge->log()).contains("standup.ics has not answered"));

    folder->release();
    const auto until = std::chrono::steady_clock::now() + kCalendarAnswerBound;
    while (!today().contains("Standup moved") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(today().contains("Standup moved"));
}

// SIGTERM while a request waits in the stalled folder: the socket goes at
// once (the contract gives 1.5 s) and nobody reaches the stopping bridge;
// the request in hand gives up its wait at the stop, rather than at the
// bound, and answers without the stalled calendar, so the stop is done
// well within the supervisor's grace. The process itself may be held by
// the kernel until the read returns, and then ends with status 0. The
// figures are printed; the bounds only catch what never came.
TEST_F(StalledCalendarTest, AStopRemovesTheSocketAndEndsARequestThatWaits)
{
    folder->stall();
    // Both read once the thread is joined.
    QJsonObject held;
    std::chrono::steady_clock::time_point answeredAt;
    std::thread request([&] {
        held = bridge->query({{"module", "calendar"}, {"cmd", "today"}}, kCalendarAnswerBound);
        answeredAt = std::chrono::steady_clock::now();
    });
    const auto joinRequest = qScopeGuard([&] {
        folder->release();
        if (request.joinable())
            request.join();
    });
    ASSERT_TRUE(folder->waitForStalledLook("/standup.ics"));
    const QString socket = bridge->socketPath();
    QElapsedTimer took;
    took.start();
    const auto signalledAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(bridge->process().sendSignal(SIGTERM));
    const auto until = std::chrono::steady_clock::now() + kCalendarAnswerBound;
    while (QFile::exists(socket) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    const qint64 removedAfter = took.elapsed();
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_FALSE(UnixSocketServer::isServing(socket));
    request.join();
    std::cout << "socket removed " << removedAfter << " ms after SIGTERM, the request in hand answered after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(answeredAt - signalledAt).count()
              << " ms; the process " << (bridge->process().isRunning() ? "is held by the kernel" : "ended")
              << '\n';
    EXPECT_TRUE(held.value("success").toBool());
    // Given up for the stop, not at the bound.
    const QString log = QString::fromUtf8(bridge->log());
    EXPECT_TRUE(log.contains("standup.ics: no longer waited for, the process is stopping")) << log.toStdString();
    EXPECT_FALSE(log.contains("standup.ics has not answered")) << log.toStdString();
    folder->release();
    EXPECT_EQ(bridge->stop(), 0);
}
