/*
 * Measures a process's memory from /proc while one thread per client holds a connection to its
 * socket. The calling thread samples the resident size until the `running` counter reaches zero,
 * then joins the threads and fills in the result. The threads share the line and path read-only
 * and report through atomics.
 */
#include "support/UnfinishedLines.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

qint64 UnfinishedLines::residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives this figure in kB: "VmRSS: 5120 kB" yields 5120 * 1024 = 5242880 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

UnfinishedLines::Growth UnfinishedLines::send(const QString &socketPath, qint64 pid, int clients, qsizetype bytes,
                                              const QByteArray &prefix, const QByteArray &answer)
{
    Growth growth;
    const qint64 before = residentBytes(pid);
    // Without a starting size no growth can be told, so no client is started and the sizes stay
    // -1.
    if (before <= 0)
        return growth;
    const QByteArray path = QFile::encodeName(socketPath);
    QByteArray line = prefix;
    // The prefix counts towards `bytes`: 20 bytes of prefix and 100 in all give 80 of filler. A
    // longer prefix is sent whole, without filler.
    line.append(QByteArray(std::max<qsizetype>(0, bytes - prefix.size()), 'x'));
    std::atomic<int> running{clients};
    std::atomic<int> ended{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    threads.reserve(size_t(clients));
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), std::min<size_t>(size_t(path.size()), sizeof address.sun_path - 1));
            // A daemon that neither reads nor answers ends the case, not hangs it.
            const timeval limit{120, 0};
            if (fd >= 0) {
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            }
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
                // Sent as far as the daemon takes it; it stops taking it
                // when it gives up on the request (and closes).
                for (qsizetype sent = 0; sent < line.size();) {
                    // MSG_NOSIGNAL turns a write to a closed connection into an error return;
                    // otherwise SIGPIPE would end the test process.
                    const ssize_t n = ::send(fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
                    // Leaves only the sending loop, so a reply sent before the close can still be
                    // read below.
                    if (n <= 0)
                        break;
                    sent += n;
                }
                QByteArray reply;
                char buffer[4096];
                for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                    reply.append(buffer, n);
                ++ended;
                if (reply.contains(answer))
                    ++answered;
            }
            if (fd >= 0)
                ::close(fd);
            // Reached after a failed connect too; a client that skipped it would keep the sampling
            // loop running forever.
            --running;
        });
    }
    // Looked at while the clients run: the most the lines cost at once.
    qint64 peak = before;
    while (running.load() > 0) {
        // A failed reading is -1 and never wins against the starting size, so the growth is at
        // least 0.
        peak = std::max(peak, residentBytes(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (std::thread &thread : threads)
        thread.join();
    growth.before = before;
    growth.peak = peak - before;
    growth.ended = ended.load();
    growth.answered = answered.load();
    return growth;
}
