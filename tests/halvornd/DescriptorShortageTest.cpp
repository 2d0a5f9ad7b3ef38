// Both daemons when clients take every descriptor they may have: they raise
// their own soft limit at start, keep answering other clients (the oldest
// idle connection makes room), survive hundreds of clients that send a
// request and never read its reply, never answer a calendar read without
// some of its files, and do not turn a core in a loop meanwhile. Held to one
// or two free descriptors, either answers a read with all of it or an error,
// and lives on.
#include "platform/UnixSocketAddress.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/DescriptorSlots.h"
#include "support/TempHome.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A request answered in milliseconds when nothing holds the daemon up; the
// bound only catches one that is never answered. The first probe beside the
// silent clients waits for their 300 requests to be worked through, one at a
// time at a limit of 64, which takes about 20 s in a sanitized build.
constexpr auto kShortageBound = 60s;

// The soft and hard descriptor limits of a running process.
std::pair<long, long> openFileLimits(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {-1, -1};
    for (const QByteArray &line : limits.readAll().split('\n'))
        if (line.startsWith("Max open files")) {
            const QList<QByteArray> words = line.mid(int(strlen("Max open files"))).simplified().split(' ');
            return {words.value(0).toLong(), words.value(1).toLong()};
        }
    return {-1, -1};
}

// Processor time (user and system) the process has used, in clock ticks.
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses: state is the
    // first, utime the 12th and stime the 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong();
}

// Clients that connect and never send anything.
class IdleClients
{
public:
    IdleClients(const QString &socketPath, int count)
    {
        sockaddr_un addr{};
        if (!UnixSocketAddress::fill(socketPath, addr, nullptr))
            return;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
                ::close(fd);
                break;
            }
            m_fds.push_back(fd);
        }
    }
    ~IdleClients()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    int count() const { return int(m_fds.size()); }

private:
    std::vector<int> m_fds;
};

// Clients that connect, send a request and never read the reply.
class SilentReaders
{
public:
    SilentReaders(const QString &socketPath, const QByteArray &request, int count)
    {
        sockaddr_un addr{};
        if (!UnixSocketAddress::fill(socketPath, addr, nullptr))
            return;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            // A full backlog refuses with EAGAIN: such a client is simply not there.
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
                || ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
                ::close(fd);
                continue;
            }
            m_fds.push_back(fd);
        }
    }
    ~SilentReaders()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    int count() const { return int(m_fds.size()); }

private:
    std::vector<int> m_fds;
};

// Sets the soft limit, under the hard one (which only goes down).
bool setLimit(qint64 pid, long limit)
{
    rlimit value{};
    if (::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &value) != 0)
        return false;
    value.rlim_cur = rlim_t(limit);
    return ::prlimit(pid_t(pid), RLIMIT_NOFILE, &value, nullptr) == 0;
}

// Processor time a process uses over a stretch of wall time.
class CpuWindow
{
public:
    explicit CpuWindow(qint64 pid)
        : m_pid(pid)
        , m_ticks(cpuTicks(pid))
    {
        m_wall.start();
    }
    double wallSeconds() const { return double(m_wall.elapsed()) / 1000.0; }
    double cpuSeconds() const { return double(cpuTicks(m_pid) - m_ticks) / double(::sysconf(_SC_CLK_TCK)); }
    // At least this long: a loop that spins for a few tenths of a second
    // shows in a second's measure, where it hid in a tenth's.
    static constexpr qint64 minimumMs = 1500;
    bool longEnough() const { return m_wall.elapsed() >= minimumMs; }
    // A spinning loop burns about as much processor time as the wall clock
    // passes (a fair share of a core on a busy machine); a waiting one next
    // to nothing.
    bool spun() const { return cpuSeconds() >= 0.25 * wallSeconds() + 0.1; }

private:
    qint64 m_pid;
    long m_ticks;
    QElapsedTimer m_wall;
};

// A calendar of `count` files, one event each, tomorrow at 10:00 local time.
void writeCalendar(TempHome &home, const QString &folder, int count)
{
    const QByteArray day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    for (int i = 0; i < count; ++i) {
        const QByteArray uid = "ev" + QByteArray::number(i);
        home.writeFile(QStringLiteral(".local/share/halvorn/calendars/%1/%2.ics").arg(folder, QString::fromLatin1(uid)),
                       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid
                           + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + day + "T100000\r\nDTEND:" + day
                           + "T110000\r\nSUMMARY:Event " + uid + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
}

const QByteArray calendarRead = R"({"module":"calendar","cmd":"events","params":{"days_ahead":3}})";

struct ServingDaemon
{
    const char *name;
    QString program;
    QString socketName;
    QStringList args;
    QByteArray request;     // a cheap probe
    QByteArray busyRequest; // what the silent clients send
};

QList<ServingDaemon> servingDaemons()
{
    const QString dir = DaemonUnderTest::resourcesDir();
    return {ServingDaemon{"halvornd", dir + QStringLiteral("/halvornd"), QStringLiteral("halvorn.sock"),
                          {QStringLiteral("--no-watch")}, R"({"module":"gtd","cmd":"metrics"})",
                          R"({"module":"gtd","cmd":"tasks"})"},
            ServingDaemon{"halvorn-bridge", dir + QStringLiteral("/halvorn-bridge"), QStringLiteral("halvorn-bridge.sock"),
                          {QStringLiteral("daemon")}, R"({"module":"bridge","cmd":"ping"})", calendarRead}};
}

// The daemon started by a shell that first runs `limits` (ulimit commands).
std::unique_ptr<DaemonUnderTest> launch(TempHome &home, const ServingDaemon &d, const QString &limits)
{
    QStringList args{QStringLiteral("-c"), limits + QStringLiteral(" && exec \"$0\" \"$@\""), d.program};
    args += d.args;
    return DaemonUnderTest::launch(home, QStringLiteral("/bin/sh"), args, home.cacheDir() + QLatin1Char('/') + d.socketName,
                                   QStringLiteral("%1.log").arg(QLatin1String(d.name)), kShortageBound);
}

bool succeeded(const UnixSocketResult &r)
{
    return r.ok && QJsonDocument::fromJson(r.reply).object().value(QStringLiteral("success")).toBool();
}

// Asks `request` ten times a second until the window is long enough; how
// many were not answered. The pause between requests keeps their own work
// (a few milliseconds each) out of what the window measures.
int pacedProbes(const CpuWindow &window, const QString &socketPath, const QByteArray &request, int *asked)
{
    int unanswered = 0;
    *asked = 0;
    while (!window.longEnough()) {
        unanswered += !succeeded(UnixSocketClient::exchange(socketPath, request + '\n', kShortageBound));
        ++*asked;
        std::this_thread::sleep_for(100ms);
    }
    return unanswered;
}



// A read that counts as whole: `field` of its data holds `count` items.
struct TightRead
{
    const char *what;
    QByteArray request;
    const char *field;
    qsizetype count;
};

// A request whose reply is read until the daemon closes the connection, so
// that the daemon no longer holds it when the next count of its descriptors
// is made; empty when nothing came.
QByteArray askToTheEnd(const QString &socketPath, const QByteArray &request)
{
    sockaddr_un addr{};
    if (!UnixSocketAddress::fill(socketPath, addr, nullptr))
        return {};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    const timeval bound{std::chrono::duration_cast<std::chrono::seconds>(kShortageBound).count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    QByteArray reply;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0) {
        // A connection refused at the door may be closed before the request
        // is sent (EPIPE), with its reason waiting to be read all the same.
        (void)::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        char buffer[65536];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, got);
    }
    ::close(fd);
    return reply;
}

// The pooled threads of a process that could end for want of work, and so
// be made again for the next piece of it, taking a descriptor for the new
// thread's wake-up. Qt ends a pool's idle thread once it has waited for work
// for the pool's expiry time (30 s unless the pool keeps its threads); such a
// thread waits on a futex with a time limit, which its
// /proc/<pid>/task/<tid>/syscall shows as a fourth argument other than 0x0.
// A kept one waits without a limit. A pooled thread not waiting on a futex
// (at work, or whose call /proc does not show) counts too, until it waits.
int poolThreadsThatMayEnd(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    int count = 0;
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "Thread (pooled)")
            continue; // another thread, or one that has just ended
        QFile call(tasks.filePath(tid + QStringLiteral("/syscall")));
        const QList<QByteArray> fields = call.open(QIODevice::ReadOnly) ? call.readAll().trimmed().split(' ')
                                                                         : QList<QByteArray>();
        const bool waitsWithoutLimit = fields.size() > 4 && fields.at(0).toLong() == SYS_futex && fields.at(4) == "0x0";
        count += !waitsWithoutLimit;
    }
    return count;
}

// Until no pooled thread of the daemon can end for idleness: each one waits
// for work without a time limit, or has ended. A daemon whose pools keep
// their threads is there at once; one with a pool that lets them go is there
// once they have gone, so that the next read on that pool needs a new thread.
void waitUntilNoPoolThreadCanEnd(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    int left = poolThreadsThatMayEnd(pid);
    while (left != 0 && waited.elapsed() < 90000) {
        std::this_thread::sleep_for(100ms);
        left = poolThreadsThatMayEnd(pid);
    }
    std::cout << "pooled threads that may end: " << left << " after " << waited.elapsed() << " ms\n";
    EXPECT_EQ(left, 0) << "a pooled thread neither ended nor waited for work without a time limit";
}

// The daemon started without limits of its own, once it answers (the first
// scan is over, its threads idle) and no pooled thread of it can end for
// idleness: where a read held to a few descriptors starts from. Null, with a
// failure said, when it did not start.
std::unique_ptr<DaemonUnderTest> launchSettled(TempHome &home, const ServingDaemon &d)
{
    auto daemon = launch(home, d, QStringLiteral("true"));
    if (!daemon->isReady()) {
        ADD_FAILURE() << qPrintable(daemon->error());
        return nullptr;
    }
    QElapsedTimer sinceReady;
    sinceReady.start();
    while (!succeeded(UnixSocketClient::exchange(daemon->socketPath(), d.request + '\n', kShortageBound))
           && sinceReady.elapsed() < 30000)
        std::this_thread::sleep_for(100ms);
    waitUntilNoPoolThreadCanEnd(daemon->process().pid());
    return daemon;
}
} // namespace

TEST(DescriptorShortage, BothDaemonsAnswerBesideMoreIdleClientsThanTheyHaveDescriptors)
{
    for (const ServingDaemon &d : servingDaemons()) {
        SCOPED_TRACE(d.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        // Started as a desktop may start it: a soft limit of 128 under a higher hard one.
        const auto daemon = launch(home, d, QStringLiteral("ulimit -Sn 128"));
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();
        const auto [soft, hard] = openFileLimits(pid);
        EXPECT_GT(hard, 128);
        EXPECT_EQ(soft, hard) << "the soft limit was not raised";

        // Now a limit of 128 again, and five times as many idle clients.
        ASSERT_TRUE(setLimit(pid, 128));
        IdleClients idle(daemon->socketPath(), 600);
        EXPECT_EQ(idle.count(), 600);
        int answered = 0;
        qint64 longest = 0;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer took;
            took.start();
            answered += succeeded(UnixSocketClient::exchange(daemon->socketPath(), d.request + '\n', kShortageBound));
            longest = std::max(longest, took.elapsed());
        }
        const CpuWindow window(pid);
        int asked = 0;
        const int unanswered = pacedProbes(window, daemon->socketPath(), d.request, &asked);
        std::cout << d.name << ": " << answered << " of 10 requests answered beside 600 idle clients at a limit of 128, "
                  << "longest " << longest << " ms; " << window.cpuSeconds() << " s of processor time in "
                  << window.wallSeconds() << " s\n";
        EXPECT_EQ(unanswered, 0) << "of " << asked;
        EXPECT_EQ(answered, 10);
        EXPECT_FALSE(window.spun());
        EXPECT_TRUE(daemon->process().isRunning());
        EXPECT_EQ(daemon->stop(), 0);
    }
}

// The connection cap counts what the process holds besides its connections
// and leaves the rest for the work: the bridge, its limit lowered to what it
// holds and a hundred more, beside 600 idle clients, keeps open only as many
// of them as leave each of its 12 workers the 6 descriptors a request may
// hold (a folder listed, a file read or written), and reads a whole calendar
// beside them. A cap that left the process's own descriptors out of its
// count kept as many more idle connections open as the process holds.
TEST(DescriptorShortage, TheConnectionCapLeavesTheWorkersTheirDescriptorsBesideIdleClients)
{
    constexpr int calendarFiles = 200;
    constexpr long workers = 12;
    constexpr long perRequest = 6;
    const ServingDaemon d = servingDaemons().at(1);
    TempHome home;
    writeCalendar(home, QStringLiteral("personal"), calendarFiles);
    const auto daemon = launchSettled(home, d);
    ASSERT_TRUE(daemon);
    const qint64 pid = daemon->process().pid();
    const long hard = openFileLimits(pid).second;
    const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
    const long limit = DescriptorSlots::limitLeaving(fdFolder, 100);
    ASSERT_TRUE(setLimit(pid, limit));
    IdleClients idle(daemon->socketPath(), 600);
    EXPECT_EQ(idle.count(), 600);
    // A probe behind them: once it is answered, the idle clients before it
    // in the backlog have been taken (or dropped for newer ones).
    EXPECT_TRUE(succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')}));
    const long open = long(QDir(fdFolder).entryList(QDir::Files | QDir::System).size());
    const QJsonObject read = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), calendarRead + '\n')).object();
    ASSERT_TRUE(setLimit(pid, hard));
    std::cout << "halvorn-bridge at a limit of " << limit << " beside 600 idle clients: " << open
              << " descriptors open, " << limit - open << " free; calendar read "
              << (read.value(QStringLiteral("success")).toBool() ? "whole" : read.value(QStringLiteral("error")).toString().toStdString())
              << "\n";
    EXPECT_GE(limit - open, workers * perRequest) << "the idle connections took what the workers need";
    EXPECT_TRUE(read.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(read.value(QStringLiteral("data")).toObject().value(QStringLiteral("count")).toInt(), calendarFiles);
    EXPECT_EQ(daemon->stop(), 0);
}

// Hundreds of clients that send a request and never read the reply, at a
// limit of 64: the replies they leave, the work their requests start and the
// threads that do it must fit beside the connections. Neither daemon may
// abort (a thread made without a descriptor for its wake-up ends the
// process), spin, or answer a calendar read without files it could not open.
TEST(DescriptorShortage, NeitherDaemonAbortsNorSpinsBesideClientsThatNeverRead)
{
    constexpr int calendarFiles = 200;
    for (const ServingDaemon &d : servingDaemons()) {
        SCOPED_TRACE(d.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        writeCalendar(home, QStringLiteral("personal"), calendarFiles);
        const auto daemon = launch(home, d, QStringLiteral("ulimit -n 64"));
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();

        SilentReaders silent(daemon->socketPath(), d.busyRequest + '\n', 300);
        std::cout << d.name << ": " << silent.count() << " clients sent a request and read nothing\n";
        int answered = 0;
        qint64 longest = 0;
        int whole = 0;
        for (int i = 0; i < 10 && daemon->process().isRunning(); ++i) {
            QElapsedTimer took;
            took.start();
            answered += succeeded(UnixSocketClient::exchange(daemon->socketPath(), d.request + '\n', kShortageBound));
            longest = std::max(longest, took.elapsed());
            // A calendar read beside them: all of it, or an error; never a
            // success without some of the files.
            const UnixSocketResult read = UnixSocketClient::exchange(daemon->socketPath(), calendarRead + '\n', kShortageBound);
            const QJsonObject reply = QJsonDocument::fromJson(read.reply).object();
            if (d.busyRequest == calendarRead && reply.value(QStringLiteral("success")).toBool()) {
                EXPECT_EQ(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("count")).toInt(), calendarFiles);
                ++whole;
            }
        }
        // The work the silent clients started is done by now (their requests
        // came first); what is left is waiting.
        const CpuWindow window(pid);
        int asked = 0;
        const int unanswered = pacedProbes(window, daemon->socketPath(), d.request, &asked);
        std::cout << d.name << ": probes answered " << answered << " of 10 beside them at a limit of 64, longest " << longest
                  << " ms; " << whole << " whole calendar reads; afterwards " << window.cpuSeconds()
                  << " s of processor time in " << window.wallSeconds() << " s\n";
        ASSERT_TRUE(daemon->process().isRunning()) << daemon->log().right(1500).toStdString();
        EXPECT_EQ(answered, 10);
        EXPECT_EQ(unanswered, 0) << "of " << asked;
        EXPECT_FALSE(window.spun());
        EXPECT_EQ(daemon->stop(), 0);
    }
}

// A daemon held to none, one or two free descriptors (its limit lowered
// while it runs, as another program or the desktop may) when a read comes:
// the read is answered whole or with an error, never with a success that
// lacks what could not be opened, and never left without a reply (with none
// free the connection is refused, and told why); the daemon lives on and
// answers the next probe once descriptors are free again. The reads come once no pool thread of the
// daemon can end for idleness (Qt ends one after 30 s without work unless its
// pool keeps it), so that one that works on a pool must not need a new
// thread then.
TEST(DescriptorShortage, AReadWithOneOrTwoDescriptorsLeftIsAnsweredWholeOrFailsAndTheDaemonLives)
{
    constexpr int calendarFiles = 200;
#if defined(TARSEL_SANITIZED_BUILD)
    // The undefined-behaviour checker's type checks (of a thread's start,
    // of the shared pool's work) report a fault when the process has no
    // descriptor left for them, which the same reads never show otherwise.
    GTEST_SKIP() << "the sanitizers' own checks need descriptors the daemons are held without";
#endif
    constexpr int contactFiles = 20;
    constexpr int orgFiles = 20;
    const QList<ServingDaemon> daemons = servingDaemons();
    const QList<QList<TightRead>> reads{
        {{"tasks", R"({"module":"gtd","cmd":"tasks"})", nullptr, 2 * orgFiles}},
        {{"contacts", R"({"module":"contacts","cmd":"all","params":{"limit":1000}})", "contacts", contactFiles},
         {"calendar", calendarRead, "events", calendarFiles},
         // The keyring's calls each make a GLib main context, whose wake-up
         // takes a descriptor (no keyring runs here: none are found).
         {"mail accounts", R"({"module":"imap_accounts","cmd":"list"})", "accounts", 0}},
    };
    for (qsizetype k = 0; k < daemons.size(); ++k) {
        const ServingDaemon &d = daemons.at(k);
        SCOPED_TRACE(d.name);
        TempHome home;
        for (int i = 0; i < orgFiles; ++i)
            ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/f%1.org").arg(i),
                                       QStringLiteral("* TODO Task %1\n* TODO Other %1\n").arg(i).toUtf8()));
        writeCalendar(home, QStringLiteral("personal"), calendarFiles);
        for (int i = 0; i < contactFiles; ++i)
            ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/contacts/book/c%1.vcf").arg(i),
                                       QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %1\r\nN:P%1;Person;;;\r\n"
                                                      "UID:c%1\r\nEND:VCARD\r\n").arg(i).toUtf8()));
        const auto daemon = launchSettled(home, d);
        ASSERT_TRUE(daemon);
        const qint64 pid = daemon->process().pid();
        const long hard = openFileLimits(pid).second;

        for (const TightRead &read : reads.at(k)) {
            for (const long free : {0L, 1L, 2L}) {
                SCOPED_TRACE(std::string(read.what) + " with " + std::to_string(free) + " free");
                const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), int(free));
                ASSERT_TRUE(setLimit(pid, limit));
                const QByteArray answer = askToTheEnd(daemon->socketPath(), read.request + '\n');
                const bool running = daemon->process().isRunning();
                ASSERT_TRUE(setLimit(pid, hard) || !running);
                const QJsonObject reply = QJsonDocument::fromJson(answer).object();
                const bool whole = reply.value(QStringLiteral("success")).toBool();
                if (whole) {
                    const QJsonValue data = reply.value(QStringLiteral("data"));
                    const QJsonArray items = read.field ? data.toObject().value(QLatin1String(read.field)).toArray() : data.toArray();
                    EXPECT_EQ(items.size(), read.count) << "a success without some of what it reads";
                }
                const bool probed = succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')});
                std::cout << d.name << ": " << read.what << " read with " << free << " descriptors free: "
                          << (whole ? "whole" : reply.isEmpty() ? std::string("no reply")
                                                                : "error " + reply.value(QStringLiteral("error")).toString().toStdString())
                          << "; probe " << (probed ? "answered" : "not answered") << "; "
                          << (daemon->process().isRunning() ? "running" : "ended") << "\n";
                ASSERT_FALSE(reply.isEmpty()) << "no reply; " << daemon->log().right(1500).toStdString();
                EXPECT_TRUE(probed);
                ASSERT_TRUE(daemon->process().isRunning());
            }
        }
        EXPECT_EQ(daemon->stop(), 0);
    }
}

namespace {
// The threads of a process named as pooled Qt threads.
int pooledThreads(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    int count = 0;
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(tid + QStringLiteral("/comm")));
        count += name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)";
    }
    return count;
}
} // namespace

// A mail read when halvornd is held to one, two or three free descriptors:
// it makes no thread of its own (a new Qt thread needs a descriptor for its
// wake-up, and ends the process without one), fails with an error where the
// accounts, the mail library or the bridge cannot be reached (never "not
// found" for an account it could not read), and a read
// that could not load the mail library for want of a descriptor does not
// keep it from the reads after it. No bridge runs: each read ends at the
// password with "halvorn-bridge not reachable", after the IMAP session's
// library was loaded.
TEST(DescriptorShortage, AMailReadWithFewDescriptorsLeftMakesNoThreadAndFailsWithAnError)
{
#if defined(TARSEL_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors the daemons are held without";
#endif
    const ServingDaemon d = servingDaemons().at(0);
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/imap-accounts.json"),
                               R"([{"server":"127.0.0.1","port":1,"username":"ann","use_ssl":false,"allow_insecure":true}])"));
    const auto daemon = launchSettled(home, d);
    ASSERT_TRUE(daemon);
    const qint64 pid = daemon->process().pid();
    const long hard = openFileLimits(pid).second;
    const QByteArray mailRead = R"({"module":"mail","cmd":"imap_mailboxes","params":{"server":"127.0.0.1","username":"ann"}})" "\n";
    const int threadsBefore = pooledThreads(pid);

    for (const long free : {1L, 2L, 3L}) {
        SCOPED_TRACE(std::to_string(free) + " free");
        const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), int(free));
        ASSERT_TRUE(setLimit(pid, limit));
        const QJsonObject reply = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), mailRead)).object();
        ASSERT_TRUE(setLimit(pid, hard) || !daemon->process().isRunning());
        const bool probed = succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')});
        const bool running = daemon->process().isRunning();
        std::cout << "halvornd: mail read with " << free << " descriptors free: "
                  << (reply.isEmpty() ? std::string("no reply") : reply.value(QStringLiteral("error")).toString().toStdString())
                  << "; probe " << (probed ? "answered" : "not answered") << "; " << (running ? "running" : "ended") << "\n";
        ASSERT_TRUE(running) << daemon->log().right(1500).toStdString();
        EXPECT_FALSE(reply.isEmpty()) << "no reply";
        // Refused at the door when something else of the daemon held the
        // last descriptor for a moment: an error all the same.
        EXPECT_FALSE(reply.value(QStringLiteral("success")).toBool());
        EXPECT_FALSE(reply.value(QStringLiteral("error")).toString().startsWith(QLatin1String("Account not found")))
            << "the account is in the file, which could not be read";
        EXPECT_TRUE(probed);
    }
    // With descriptors to spare again, the read goes as far as it can
    // without a bridge: the library loads, the password is not there.
    const QJsonObject after = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), mailRead)).object();
    EXPECT_EQ(after.value(QStringLiteral("error")).toString(), QStringLiteral("halvorn-bridge not reachable"));
    EXPECT_EQ(pooledThreads(pid), threadsBefore) << "a mail read made a thread";
    EXPECT_EQ(daemon->stop(), 0);
}

// halvornd held to what it holds (none free) the moment its socket first
// answers, as another program may lower its limit then, and a request
// sent: it is answered, or refused with the reason, and the daemon lives on
// and answers the next probe once descriptors are free again. Every thread
// that takes a descriptor for its wake-up is made before the socket is
// bound: one made after it, with none left, ends the process. Started
// several times, as how far the start has got when the socket answers
// varies from run to run.
TEST(DescriptorShortage, HalvorndHeldToItsDescriptorsTheMomentItServesAnswersAndLives)
{
#if defined(TARSEL_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors the daemons are held without";
#endif
    constexpr int starts = 8;
    const ServingDaemon d = servingDaemons().at(0);
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        const auto daemon = launch(home, d, QStringLiteral("true"));
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();
        const long hard = openFileLimits(pid).second;
        const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), 0);
        ASSERT_TRUE(setLimit(pid, limit));
        const QJsonObject reply = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), d.request + '\n')).object();
        ASSERT_TRUE(setLimit(pid, hard) || !daemon->process().isRunning());
        const bool probed = succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')});
        const bool running = daemon->process().isRunning();
        std::cout << "halvornd held to " << limit << " descriptors as it began to serve: "
                  << (reply.isEmpty() ? std::string("no reply")
                      : reply.value(QStringLiteral("success")).toBool()
                          ? std::string("answered")
                          : "refused: " + reply.value(QStringLiteral("error")).toString().toStdString())
                  << "; probe " << (probed ? "answered" : "not answered") << "; " << (running ? "running" : "ended") << "\n";
        ASSERT_TRUE(running) << daemon->log().right(1500).toStdString();
        ASSERT_FALSE(reply.isEmpty()) << "no reply";
        if (!reply.value(QStringLiteral("success")).toBool()) {
            EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QStringLiteral("unavailable"));
        }
        EXPECT_TRUE(probed);
        EXPECT_EQ(daemon->stop(), 0);
    }
}
