/*
 * Loads a daemon with three kinds of awkward client at once: some send a request and leave the
 * reply unread, some read it a byte at a time, and one sends a long line slowly and stops short of
 * its full length. The constructor connects them and starts a thread for each slow reader and for
 * the dribbler, and waitUntilEngaged() polls until all have taken effect. The threads report
 * through shared counters and watch m_stop, which the destructor sets before it joins them.
 */
#include "support/HostileClients.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// A connected stream socket to `path`, or -1. A small receive buffer makes
// a reply back up into the daemon after a few kilobytes.
int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The structure starts zeroed and the copy leaves at least its last byte alone, so the path
    // always ends in a zero.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min(size_t(bytes.size()), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the daemon into an error return; otherwise SIGPIPE would end the test program.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

int pendingBytes(int fd)
{
    int pending = 0;
    // This asks how much has arrived without reading it: reading would make room in the buffer and
    // let the daemon go on writing.
    return ::ioctl(fd, FIONREAD, &pending) == 0 ? pending : 0;
}
}

HostileClients::HostileClients(Setup setup)
    : m_setup(std::move(setup))
{
    for (int i = 0; i < m_setup.nonReaders; ++i) {
        const int fd = connectTo(m_setup.socketPath);
        if (fd < 0 || !sendAll(fd, m_setup.request.constData(), m_setup.request.size()))
            ++m_connectFailures;
        // A socket whose send failed is kept as well, so that the destructor closes it; the
        // failure has already been counted.
        if (fd >= 0)
            m_nonReaders.push_back(fd);
    }
    for (int i = 0; i < m_setup.slowReaders; ++i) {
        const int fd = connectTo(m_setup.socketPath);
        if (fd < 0 || !sendAll(fd, m_setup.request.constData(), m_setup.request.size())) {
            ++m_connectFailures;
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        m_slowReaders.push_back(fd);
        // The descriptor is captured by value because m_slowReaders may still grow, and move its
        // elements, while the thread runs.
        m_threads.emplace_back([this, fd] { slowRead(fd); });
    }
    if (m_setup.dribbleBytes > 0) {
        m_dribbler = connectTo(m_setup.socketPath);
        if (m_dribbler < 0)
            ++m_connectFailures;
        else
            m_threads.emplace_back([this] { dribble(m_dribbler); });
    }
}

HostileClients::~HostileClients()
{
    m_stop = true;
    // Closing the readers' sockets ends their threads' reads.
    for (int fd : m_slowReaders)
        ::shutdown(fd, SHUT_RDWR);
    // Shutting down also wakes a dribbler blocked in send() because the daemon has stopped
    // reading; m_stop alone would not reach it there.
    if (m_dribbler >= 0)
        ::shutdown(m_dribbler, SHUT_RDWR);
    // The descriptors are closed only after the joins. Closed earlier, a number could be given to
    // another file while a thread was still using it.
    for (std::thread &thread : m_threads)
        thread.join();
    for (int fd : m_nonReaders)
        ::close(fd);
    for (int fd : m_slowReaders)
        ::close(fd);
    if (m_dribbler >= 0)
        ::close(m_dribbler);
}

void HostileClients::slowRead(int fd)
{
    bool first = true;
    char byte;
    while (!m_stop && ::read(fd, &byte, 1) == 1) {
        ++m_slowBytes;
        if (first)
            ++m_slowStarted;
        first = false;
        // One byte now and then: the reader paces itself, as a stuck
        // program reading a little at a time would.
        std::this_thread::sleep_for(20ms);
    }
}

void HostileClients::dribble(int fd)
{
    if (!sendAll(fd, m_setup.dribbleHead.constData(), m_setup.dribbleHead.size()))
        return;
    m_dribbled = m_setup.dribbleHead.size();
    const QByteArray chunk(4096, 'x');
    // The total stays below dribbleBytes. With a head of 100 and dribbleBytes of 10000 it goes to
    // 4196 and 8292, then stops, as 12388 would be too many. The socket stays open until the
    // destructor, so the daemon keeps waiting for the rest.
    while (!m_stop && m_dribbled + chunk.size() < m_setup.dribbleBytes) {
        if (!sendAll(fd, chunk.constData(), chunk.size()))
            return;
        m_dribbled += chunk.size();
        std::this_thread::sleep_for(1ms);
    }
}

bool HostileClients::waitUntilEngaged(std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int writtenTo = 0;
        for (int fd : m_nonReaders)
            writtenTo += pendingBytes(fd) > 0 ? 1 : 0;
        // A client kind with a count of 0 passes at once. The dribbler needs a quarter of its
        // bytes: 2500 of 10000, reached with its first chunk. One failed connection keeps this
        // false until the time is up.
        const bool engaged = m_connectFailures == 0 && writtenTo == int(m_nonReaders.size())
                             && m_slowStarted == int(m_slowReaders.size())
                             && (m_setup.dribbleBytes == 0 || m_dribbled >= m_setup.dribbleBytes / 4);
        if (engaged)
            return true;
        if (timer.elapsed() > timeout.count())
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

QString HostileClients::failures() const
{
    // The waiting bytes are counted afresh, so the text describes the moment of this call and may
    // differ from what waitUntilEngaged() last saw.
    int writtenTo = 0;
    for (int fd : m_nonReaders)
        writtenTo += pendingBytes(fd) > 0 ? 1 : 0;
    return QStringLiteral("%1 clients could not connect or send; %2 of %3 non-readers have reply bytes waiting; "
                          "%4 of %5 slow readers got a first byte; %6 of %7 bytes of the unfinished line sent")
        .arg(m_connectFailures)
        .arg(writtenTo).arg(m_nonReaders.size())
        .arg(m_slowStarted.load()).arg(m_slowReaders.size())
        .arg(m_dribbled.load()).arg(m_setup.dribbleBytes);
}
