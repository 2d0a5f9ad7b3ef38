#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/DaemonUnderTest.h"
#include "support/SentBytes.h"
#include "support/TempHome.h"
#include "support/UnfinishedLines.h"
#include "support/WaitUntil.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
const QString kProgram = QStringLiteral(TARSEL_RESOURCES_DIR "/halvorn-bridge");
const QByteArray kPing = R"({"module":"bridge","cmd":"ping"})";

struct ProgramRun
{
    int exitCode = -1;
    QString out;
};

// Runs the program to its end in the current (temporary) home.
ProgramRun runBridge(const QStringList &args)
{
    QProcess process;
    process.start(kProgram, args);
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// A connected stream socket to `path`, or -1.
int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readToEnd(int fd)
{
    QByteArray reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        reply.append(buffer, n);
    return reply;
}

class BridgeDaemonTest : public ::testing::Test
{
protected:
    void start()
    {
        QDir().mkpath(home.filePath(".local/share/halvorn/calendars/personal"));
        daemon.start(kProgram, {"daemon"});
        ASSERT_TRUE(daemon.waitForStarted(-1)) << qPrintable(daemon.errorString());
        // Until it answers or ends; only a hang reaches the outer limit.
        QElapsedTimer timer;
        timer.start();
        while (!UnixSocketServer::isServing(socketPath) && !daemon.waitForFinished(20)
               && daemon.state() != QProcess::NotRunning
               && timer.elapsed() < std::chrono::milliseconds(DaemonUnderTest::hangLimit).count()) {}
        ASSERT_TRUE(UnixSocketServer::isServing(socketPath))
            << "after " << timer.elapsed() << " ms: " << daemon.readAllStandardOutput().constData()
            << daemon.readAllStandardError().constData();
    }
    void TearDown() override
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    }
    QJsonObject query(const QByteArray &request)
    {
        const UnixSocketResult result = UnixSocketClient::exchange(socketPath, request + '\n', 10s);
        EXPECT_TRUE(result.ok) << qPrintable(result.error);
        return QJsonDocument::fromJson(result.reply).object();
    }

    TempHome home;
    QString socketPath = home.filePath(".cache/halvorn/halvorn-bridge.sock");
    QProcess daemon;
};
}

TEST(BridgeProgramTest, CommandsPrintAndExitAsDocumented)
{
    TempHome home;
    const struct { QStringList args; int code; QString firstLine; } cases[] = {
        {{}, 0, "halvorn-bridge v0.4.1 (build 4)"},
        {{"help"}, 0, "halvorn-bridge v0.4.1 (build 4)"},
        {{"-h"}, 0, "halvorn-bridge v0.4.1 (build 4)"},
        {{"--help", "extra"}, 0, "halvorn-bridge v0.4.1 (build 4)"},
        {{"version"}, 0, "halvorn-bridge v0.4.1 (build 4)"},
        {{"query"}, 1, "Error: query requires JSON argument"},
        {{"Daemon"}, 1, "Unknown command: Daemon"},
    };
    for (const auto &c : cases) {
        const ProgramRun run = runBridge(c.args);
        EXPECT_EQ(run.exitCode, c.code) << qPrintable(c.args.join(' '));
        EXPECT_EQ(run.out.section('\n', 0, 0), c.firstLine) << qPrintable(c.args.join(' '));
    }
    const ProgramRun usage = runBridge({"help"});
    // The modules say what they read here, with the folders of bridge.json.
    EXPECT_FALSE(usage.out.contains("Apple"));
    EXPECT_TRUE(usage.out.contains("  calendar      - calendars: folders of .ics files in ~/.local/share/halvorn/calendars\n"));
    EXPECT_TRUE(usage.out.contains("  contacts      - address books: folders of .vcf files in ~/.local/share/halvorn/contacts\n"));
    EXPECT_TRUE(usage.out.contains("Secret Service"));
    EXPECT_EQ(runBridge({"version"}).out, "halvorn-bridge v0.4.1 (build 4)\n");
    const ProgramRun unknown = runBridge({"bogus"});
    EXPECT_EQ(unknown.out, "Unknown command: bogus\n" + usage.out);
}

TEST(BridgeProgramTest, QueryPrintsOneReplyLineAndExitsZero)
{
    TempHome home;
    const ProgramRun ping = runBridge({"query", kPing});
    EXPECT_EQ(ping.exitCode, 0);
    EXPECT_TRUE(ping.out.startsWith(R"({"data":{"pong":true},"module":"bridge","success":true,"timestamp":)"));
    EXPECT_EQ(ping.out.count('\n'), 1);
    EXPECT_TRUE(ping.out.endsWith("}\n"));

    const ProgramRun invalid = runBridge({"query", "{oops"});
    EXPECT_EQ(invalid.exitCode, 0);
    const QJsonObject error = QJsonDocument::fromJson(invalid.out.toUtf8()).object();
    EXPECT_EQ(error.value("module").toString(), "bridge");
    EXPECT_TRUE(error.value("error").toString().startsWith("Invalid JSON: "));

    // The query command asks for nothing: a missing root stays missing and is refused.
    const ProgramRun calendar = runBridge({"query", R"({"module":"calendar","cmd":"today"})"});
    EXPECT_TRUE(calendar.out.contains(R"("error":"Calendar access denied")"));
    EXPECT_FALSE(QDir(home.filePath(".local/share/halvorn/calendars")).exists());
}

// Log lines (a calendar file that cannot be read) go to standard error; the
// reply alone is on standard output, so a script can parse it.
TEST(BridgeProgramTest, QueryKeepsLogLinesOffStandardOutput)
{
    TempHome home;
    home.writeFile(".local/share/halvorn/calendars/work/broken.ics", "not a calendar\n");
    QProcess process;
    process.start(kProgram, {"query", R"({"module":"calendar","cmd":"today"})"});
    ASSERT_TRUE(process.waitForFinished(10000));
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(out.count('\n'), 1) << out.constData();
    EXPECT_TRUE(QJsonDocument::fromJson(out).object().value("success").toBool()) << out.constData();
    EXPECT_TRUE(process.readAllStandardError().contains("Skipping unreadable calendar file"));
}

TEST(BridgeProgramTest, StatusShowsEachFolderAndTheHintOnlyWhenOneIsMissing)
{
    TempHome home;
    ProgramRun status = runBridge({"status"});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.contains("  Calendar:  Not Determined\n"));
    EXPECT_TRUE(status.out.contains("To grant access, run 'halvorn-bridge daemon' from a terminal\n"));

    for (const char *folder : {"calendars", "reminders", "contacts"})
        QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/") + folder));
    status = runBridge({"status"});
    EXPECT_EQ(status.out, "halvorn-bridge v0.4.1\n\nAuthorization Status:\n  Reminders: Authorized\n"
                          "  Calendar:  Authorized\n  Contacts:  Authorized\n  Mail:      Not Found\n\n");
}

TEST_F(BridgeDaemonTest, ServesRequestsOnAPrivateSocketUntilSigterm)
{
    start();
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(query(kPing).value("data").toObject().value("pong").toBool());
    // The start settled undecided access by creating the folders.
    EXPECT_TRUE(query(R"({"module":"bridge","cmd":"status"})").value("data").toObject().value("calendar_access").toBool());

    // A client that connects and leaves at once gets nothing; the daemon goes on.
    const int quitter = connectTo(socketPath);
    ASSERT_GE(quitter, 0);
    ::close(quitter);

    // A request in two segments, ended by a newline, without a half-close.
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    const QByteArray request = R"({"module":"bridge",)" "\n" R"( "cmd":"ping"})" "\n";
    ASSERT_EQ(::write(fd, request.constData(), 20), 20);
    ASSERT_TRUE(SentBytes::waitUntilRead(fd)) << "the daemon never read the first part";
    ASSERT_EQ(::write(fd, request.constData() + 20, size_t(request.size() - 20)), request.size() - 20);
    const QByteArray reply = readToEnd(fd);
    ::close(fd);
    EXPECT_TRUE(reply.startsWith(R"({"data":{"pong":true},"module":"bridge")")) << reply.constData();
    EXPECT_FALSE(reply.endsWith('\n'));

    // A whole object without a newline and without a half-close is answered
    // at once, not after the read time limit.
    const int bare = connectTo(socketPath);
    ASSERT_GE(bare, 0);
    QElapsedTimer waited;
    waited.start();
    ASSERT_EQ(::write(bare, kPing.constData(), size_t(kPing.size())), kPing.size());
    const QByteArray bareReply = readToEnd(bare);
    ::close(bare);
    EXPECT_TRUE(bareReply.contains(R"("pong":true)")) << bareReply.constData();
    EXPECT_LT(waited.elapsed(), 5000);

    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(5000));
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0);
    const QString log = QString::fromUtf8(daemon.readAllStandardOutput());
    EXPECT_TRUE(log.contains("] halvorn-bridge v0.4.1 starting...\n"));
    EXPECT_TRUE(log.contains("] Authorization: reminders=true, calendar=true, contacts=true\n"));
    EXPECT_TRUE(log.contains("] Listening on " + socketPath + "\n"));
    EXPECT_TRUE(log.endsWith("\nReceived SIGTERM, shutting down...\n")) << qPrintable(log);
}

TEST_F(BridgeDaemonTest, ReplacesAStaleSocketOfAnEarlierRun)
{
    QDir().mkpath(home.cacheDir());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd); // the file stays behind, nobody listening
    start();
    EXPECT_TRUE(query(kPing).value("success").toBool());
}

TEST_F(BridgeDaemonTest, ASecondDaemonRefusesToStartOnALiveSocket)
{
    start();
    const ProgramRun second = runBridge({"daemon"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.out.contains("] Failed to bind socket: ")) << qPrintable(second.out);
    EXPECT_TRUE(query(kPing).value("success").toBool());
}

TEST_F(BridgeDaemonTest, ConcurrentClientsEachGetTheirOwnAnswer)
{
    start();
    constexpr int clients = 16;
    std::vector<QJsonObject> replies(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            const QByteArray request = R"({"module":"calendar","cmd":"create","params":{"title":"Event )"
                + QByteArray::number(i) + R"(","start":"2031-02-03T10:00:00Z"}})" "\n";
            const UnixSocketResult result = UnixSocketClient::exchange(socketPath, request, 20s);
            replies[size_t(i)] = QJsonDocument::fromJson(result.reply).object();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QStringList ids;
    for (int i = 0; i < clients; ++i) {
        const QJsonObject event = replies[size_t(i)].value("data").toObject();
        EXPECT_EQ(event.value("title").toString(), QStringLiteral("Event %1").arg(i));
        ids.append(event.value("id").toString());
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), clients);
    // Every event has its own file in the only calendar.
    EXPECT_EQ(QDir(home.filePath(".local/share/halvorn/calendars/personal")).entryList({"*.ics"}).size(), clients);
}

TEST_F(BridgeDaemonTest, LargeRequestsAreReadWholeUpToTheCap)
{
    start();
    // Well beyond one read of 64 KiB, in many segments.
    const QByteArray notes(300 * 1024, 'n');
    const QJsonObject created = query(R"({"module":"calendar","cmd":"create","params":{"title":"Big","start":"2031-02-03","notes":")"
                                      + notes + "\"}}");
    EXPECT_EQ(created.value("data").toObject().value("notes").toString().size(), notes.size());

    // Past the cap the daemon answers with an error instead of reading on.
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    const QByteArray chunk(64 * 1024, ' ');
    for (int sent = 0; sent < 4 * 1024 * 1024; sent += int(chunk.size()))
        if (::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) < 0)
            break;
    ::shutdown(fd, SHUT_WR);
    const QJsonObject refused = QJsonDocument::fromJson(readToEnd(fd)).object();
    ::close(fd);
    EXPECT_EQ(refused.value("module").toString(), "bridge");
    EXPECT_TRUE(refused.value("error").toString().startsWith("Invalid JSON: ")) << qPrintable(refused.value("error").toString());
    EXPECT_TRUE(query(kPing).value("success").toBool());
}

// A hundred clients each send nearly the cap (1,000 KiB) of a request that
// never ends and wait: each is answered (the request incomplete) or closed,
// while the bridge holds a bounded share of those bytes at once rather than
// every request (19 -> 59 MB before), and gives the memory back once they
// are gone (before, it stayed).
TEST_F(BridgeDaemonTest, UnfinishedLongRequestsCostABoundedShareAndAreGivenBack)
{
#if defined(TARSEL_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' allocator holds freed memory back on purpose";
#endif
    start();
    EXPECT_TRUE(query(kPing).value("success").toBool());
    const qint64 pid = daemon.processId();
    constexpr int clients = 100;
    const UnfinishedLines::Growth growth = UnfinishedLines::send(
        socketPath, pid, clients, 1000 * 1024, R"({"module":"calendar","cmd":"create","params":{"title":")",
        "request incomplete");
    ASSERT_GT(growth.before, 0);
    std::cout << "the bridge: " << clients << " unfinished requests of 1,000 KiB: at most "
              << growth.peak / (1024 * 1024) << " MB beyond its resting size, " << growth.answered
              << " answered incomplete, " << growth.ended << " ended\n";
    EXPECT_EQ(growth.ended, clients);
    EXPECT_LT(growth.peak, 48LL * 1024 * 1024);
    qint64 left = 0;
    EXPECT_TRUE(waitUntil([&] { return (left = UnfinishedLines::residentBytes(pid) - growth.before) < 12LL * 1024 * 1024; }, 30s))
        << "still " << left << " bytes beyond its resting size";
    EXPECT_TRUE(query(kPing).value("success").toBool());
}

// A request id is kept for an hour, so its size is bounded: an id longer
// than 256 bytes (counted in UTF-8) refuses the request before the change is
// made; one at the bound is kept and a repeat answers the first reply.
TEST_F(BridgeDaemonTest, ARequestIdLongerThanTheBoundIsRefused)
{
    ASSERT_TRUE(home.writeFile(".local/share/halvorn/reminders/inbox/displayname", "Inbox"));
    start();
    const QString reminders = home.filePath(".local/share/halvorn/reminders");
    const auto made = [&](const QByteArray &title) {
        int count = 0;
        QDirIterator files(reminders, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                count += int(file.readAll().count(title));
        }
        return count;
    };
    struct Case {
        const char *title;
        QByteArray id;
        bool accepted;
    };
    const Case cases[] = {
        {"Id at the bound", QByteArray(256, 'a'), true},
        {"Id one byte over", QByteArray(257, 'a'), false},
        {"Id of two-byte letters one over", QString(128, QChar(0x00e9)).toUtf8() + 'a', false},
        {"Id of 900 KiB", QByteArray(900 * 1024, 'k'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const QByteArray request = R"({"module":"reminders","cmd":"create","params":{"title":")" + QByteArray(c.title)
            + R"("},"request_id":")" + c.id + R"("})";
        const QJsonObject reply = query(request);
        EXPECT_EQ(reply.value("success").toBool(), c.accepted) << qPrintable(reply.value("error").toString());
        if (c.accepted)
            EXPECT_EQ(query(request), reply);
        else
            EXPECT_TRUE(reply.value("error").toString().contains("request_id")) << qPrintable(reply.value("error").toString());
        EXPECT_EQ(made(c.title), c.accepted ? 1 : 0);
    }
}

// The descriptor limit lowered below what the bridge holds while clients
// keep connections open without a word (prlimit): poll() cannot take them
// all any more, so the connections beyond what it can take are closed, and
// the bridge serves on within its new limit.
TEST_F(BridgeDaemonTest, ALimitLoweredWhileConnectionsAreOpenIsFollowed)
{
    start();
    std::vector<int> held;
    const auto closeHeld = qScopeGuard([&] {
        for (int fd : held)
            ::close(fd);
    });
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(socketPath);
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
    }
    const pid_t pid = pid_t(daemon.processId());
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    QElapsedTimer waited;
    waited.start();
    while (QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size() < 200 && waited.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_GE(QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size(), 200);

    rlimit limit{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = 100;
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
    EXPECT_TRUE(query(kPing).value("data").toObject().value("pong").toBool());
    EXPECT_EQ(daemon.state(), QProcess::Running);
    QByteArray log;
    waited.restart();
    while (!log.contains("lowered to 100; closed ") && waited.elapsed() < 20000) {
        daemon.waitForReadyRead(100);
        log += daemon.readAllStandardOutput();
    }
    EXPECT_TRUE(log.contains("lowered to 100; closed ")) << log.constData();
}

TEST(BridgeUnderTest, TheSharedDaemonFixtureRunsTheRealBridge)
{
    TempHome home;
    const auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
    const QJsonObject pong = bridge->query({{"module", "bridge"}, {"cmd", "ping"}});
    EXPECT_EQ(pong.value("data").toObject(), (QJsonObject{{"pong", true}}));
    EXPECT_EQ(bridge->stop(), 0);
}

// Hostile recurrence rules from 1900 (one that can never match, one that
// matches on leap days only) asked for by more clients than the daemon has
// workers: every request is answered, a ping beside them too, and SIGTERM
// ends the process.
TEST_F(BridgeDaemonTest, RecurrenceBombsLeaveTheDaemonAnsweringAndStoppable)
{
    home.writeFile(".local/share/halvorn/calendars/personal/bomb.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                   "BEGIN:VEVENT\r\nUID:never\r\nDTSTART:19000101T000000Z\r\n"
                   "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:rare\r\nDTSTART:19000101T000000Z\r\n"
                   "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=3;COUNT=900000000\r\nEND:VEVENT\r\n"
                   "END:VCALENDAR\r\n");
    start();
    constexpr int clients = 12;
    std::vector<QJsonObject> replies(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            const QByteArray request = R"({"module":"calendar","cmd":"events","params":{"days_ahead":)"
                + QByteArray::number(30 + i) + "}}\n";
            replies[size_t(i)] = QJsonDocument::fromJson(UnixSocketClient::exchange(socketPath, request, 60s).reply).object();
        });
    }
    EXPECT_TRUE(query(kPing).value("data").toObject().value("pong").toBool());
    for (std::thread &thread : threads)
        thread.join();
    for (const QJsonObject &reply : replies)
        EXPECT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().constData();
    daemon.terminate();
    EXPECT_TRUE(daemon.waitForFinished(20000));
}

// A file's own time zone whose rule never matches (the file below, which
// once kept two workers spinning for good) is read at the offset it states;
// one whose rule takes too long to follow leaves out the events in that zone
// alone, named in the reply. Requests for them run beside one for another
// calendar, which is answered.
TEST_F(BridgeDaemonTest, TimeZoneRulesThatNeverMatchOrCostTooMuchLeaveTheOtherCalendarsAnswered)
{
    const QString root = ".local/share/halvorn/calendars/";
    home.writeFile(root + "never/never.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                   "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n"
                   "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
                   "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n"
                   "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0500\r\n"
                   "END:STANDARD\r\nEND:VTIMEZONE\r\n"
                   "BEGIN:VEVENT\r\nUID:never\r\nSUMMARY:Never\r\nDTSTAMP:20270101T000000Z\r\n"
                   "DTSTART;TZID=Eastern:20270310T090000\r\nDTEND;TZID=Eastern:20270310T100000\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    // Steps of an hour that ask for second 5 of a start at second 0: each
    // step is cheap, and none ever matches.
    home.writeFile(root + "costly/costly.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                   "BEGIN:VTIMEZONE\r\nTZID:Costly\r\n"
                   "BEGIN:DAYLIGHT\r\nDTSTART:19000101T000000\r\n"
                   "RRULE:FREQ=SECONDLY;INTERVAL=3600;BYSECOND=5\r\n"
                   "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                   "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
                   "BEGIN:VEVENT\r\nUID:costly\r\nSUMMARY:Costly\r\n"
                   "DTSTART;TZID=Costly:20270310T090000\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:beside\r\nSUMMARY:Beside\r\n"
                   "DTSTART:20270310T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    home.writeFile(root + "personal/plain.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                   "BEGIN:VEVENT\r\nUID:plain\r\nSUMMARY:Plain\r\n"
                   "DTSTART:20270310T120000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    start();
    const QDate today = QDate::currentDate();
    auto events = [&](const QByteArray &calendar) {
        // March 2027, counted from today either way, whatever day the test runs.
        return R"({"module":"calendar","cmd":"events","params":{"days_back":)"
            + QByteArray::number(QDate(2027, 3, 1).daysTo(today)) + R"(,"days_ahead":)"
            + QByteArray::number(today.daysTo(QDate(2027, 3, 31))) + R"(,"calendar":")" + calendar + "\"}}\n";
    };
    std::vector<QJsonObject> replies(4);
    std::vector<std::thread> threads;
    const QByteArray asked[] = {"never", "costly", "never", "costly"};
    for (size_t i = 0; i < replies.size(); ++i)
        threads.emplace_back([&, i] {
            replies[i] = QJsonDocument::fromJson(UnixSocketClient::exchange(socketPath, events(asked[i]), 30s).reply)
                             .object();
        });
    QElapsedTimer timer;
    timer.start();
    const QJsonObject other = query(events("personal"));
    const qint64 otherMs = timer.elapsed();
    for (std::thread &thread : threads)
        thread.join();

    const QJsonArray plain = other.value("data").toObject().value("events").toArray();
    ASSERT_EQ(plain.size(), 1) << "after " << otherMs << " ms: " << QJsonDocument(other).toJson().constData();
    EXPECT_EQ(plain.at(0).toObject().value("id").toString(), "plain");
    for (size_t i = 0; i < replies.size(); ++i) {
        const QJsonObject data = replies[i].value("data").toObject();
        ASSERT_TRUE(replies[i].value("success").toBool()) << QJsonDocument(replies[i]).toJson().constData();
        const QJsonArray shown = data.value("events").toArray();
        ASSERT_EQ(shown.size(), 1) << QJsonDocument(replies[i]).toJson().constData();
        if (asked[i] == "never") {
            EXPECT_EQ(shown.at(0).toObject().value("start").toString(), "2027-03-10T14:00:00Z");
            EXPECT_FALSE(data.contains("skipped_events"));
        } else {
            EXPECT_EQ(shown.at(0).toObject().value("id").toString(), "beside");
            EXPECT_EQ(data.value("skipped_events").toArray(),
                      (QJsonArray{QJsonObject{{"id", "costly"}, {"title", "Costly"},
                                              {"reason", "the rules of its time zone Costly take too long to follow"}}}));
        }
    }
    // Asked for by its id, it is refused with the reason, not shown without a time.
    const QJsonObject costly = query(R"({"module":"calendar","cmd":"get","params":{"id":"costly"}})");
    EXPECT_FALSE(costly.value("success").toBool());
    EXPECT_EQ(costly.value("error").toString(),
              "Event costly cannot be read: the rules of its time zone Costly take too long to follow");
    daemon.terminate();
    EXPECT_TRUE(daemon.waitForFinished(20000));
}

// A connection from another user is refused without an answer, and the
// refusal is in the bridge's own log (a desktop may keep no system log).
// Needs root, to connect as another user.
TEST(BridgeUnderTest, AConnectionFromAnotherUserIsRefusedAndLogged)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const uid_t other = 65534;   // nobody
    TempHome home;
    const auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
    // Let the other user reach the socket, so that the bridge's own check of
    // its peer is what stands in the way.
    for (const QString &folder : {home.path(), home.filePath(".cache"), home.cacheDir()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0) << qPrintable(folder);
    const QByteArray socket = QFile::encodeName(bridge->socketPath());
    ASSERT_EQ(::chmod(socket.constData(), 0666), 0);

    // The child connects as the other user, sends a ping and reports what came
    // back: 0 for nothing before the bridge closed, 1 for an answer, 2+ for a
    // failure. It only makes system calls (the parent may have threads).
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    const QByteArray request = kPing + '\n';
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgid(other) != 0 || ::setuid(other) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(3);
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) < 0 && errno != EPIPE
            && errno != ECONNRESET)
            ::_exit(4);
        char byte;
        ::_exit(::read(fd, &byte, 1) > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const QByteArray expected = "refused a connection on " + socket + " from uid 65534";
    QElapsedTimer timer;
    timer.start();
    while (!bridge->log().contains(expected) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(bridge->log().contains(expected)) << bridge->log().constData();
    // The bridge goes on serving its own user.
    EXPECT_TRUE(bridge->query({{"module", "bridge"}, {"cmd", "ping"}}).value("success").toBool());
}
