#pragma once

#include <QString>
#include <functional>
#include <thread>

// A bare listening Unix socket for client tests: each accepted connection's
// descriptor is given to `onConnection` on the peer's own thread, so a test
// can misbehave in exactly the way it wants (answer in pieces, close early,
// never answer).
class RawPeer
{
public:
    RawPeer(const QString &path, std::function<void(int fd)> onConnection, int connections = 1);
    ~RawPeer();
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool listening() const { return m_fd >= 0; }

    // Helpers for connection callbacks.
    static QByteArray readToEnd(int fd);
    static bool writeAll(int fd, const QByteArray &data);

private:
    int m_fd = -1;
    std::thread m_thread;
};
