/*
 * Binds and listens in the constructor, so once `listening()` is true a client can connect at
 * once, then serves up to `connections` clients one after another on a single thread. The
 * destructor waits for that thread, so whatever the callback refers to must outlive this object.
 */
#include "RawPeer.h"

#include <QFile>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

RawPeer::RawPeer(const QString &path, std::function<void(int)> onConnection, int connections)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    // Set only after bind and listen both succeed; until then `listening()` stays false.
    m_fd = fd;
    m_thread = std::thread([fd, onConnection, connections] {
        for (int i = 0; i < connections; ++i) {
            pollfd p{fd, POLLIN, 0};
            // Ten seconds without a client end the thread, so the destructor's join does not wait
            // for one that never comes.
            if (::poll(&p, 1, 10000) <= 0)
                return;
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                return;
            onConnection(client);
            ::close(client);
        }
    });
}

RawPeer::~RawPeer()
{
    // Joined before closing, as the thread still polls this descriptor.
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray RawPeer::readToEnd(int fd)
{
    QByteArray out;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return out;
        out.append(buffer, n);
    }
}

bool RawPeer::writeAll(int fd, const QByteArray &data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // With MSG_NOSIGNAL a client that hung up gives false here, not a SIGPIPE.
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}
