#include "ServingDaemon.h"

#include "platform/UnixSocketAddress.h"
#include "support/TempHome.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <thread>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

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

bool setLimit(qint64 pid, long limit)
{
    rlimit value{};
    if (::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &value) != 0)
        return false;
    value.rlim_cur = rlim_t(limit);
    return ::prlimit(pid_t(pid), RLIMIT_NOFILE, &value, nullptr) == 0;
}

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

QList<ServingDaemon> servingDaemons()
{
    const QString dir = DaemonUnderTest::resourcesDir();
    return {ServingDaemon{"halvornd", dir + QStringLiteral("/halvornd"), QStringLiteral("halvorn.sock"),
                          {QStringLiteral("--no-watch")}, R"({"module":"gtd","cmd":"metrics"})",
                          R"({"module":"gtd","cmd":"tasks"})"},
            ServingDaemon{"halvorn-bridge", dir + QStringLiteral("/halvorn-bridge"), QStringLiteral("halvorn-bridge.sock"),
                          {QStringLiteral("daemon")}, R"({"module":"bridge","cmd":"ping"})", calendarRead}};
}

std::unique_ptr<DaemonUnderTest> launch(TempHome &home, const ServingDaemon &d, const QString &limits)
{
    QStringList args{QStringLiteral("-c"), limits + QStringLiteral(" && exec \"$0\" \"$@\""), d.program};
    args += d.args;
    return DaemonUnderTest::launch(home, QStringLiteral("/bin/sh"), args, home.cacheDir() + QLatin1Char('/') + d.socketName,
                                   QStringLiteral("%1.log").arg(QLatin1String(d.name)));
}

bool succeeded(const UnixSocketResult &r)
{
    return r.ok && QJsonDocument::fromJson(r.reply).object().value(QStringLiteral("success")).toBool();
}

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

namespace {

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
} // namespace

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
