/*
 * Listens on a Unix socket path for the life of the object, replacing what was there and unlinking
 * it at the end. Failures show only through isListening().
 */
#pragma once

#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A daemon that has hung: its socket accepts connections (the kernel queues
// them) and never answers.
class SilentSocket
{
public:
    explicit SilentSocket(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        ::unlink(m_path.constData());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // One byte less than the array, so the zeroed last byte still ends the text.
        std::strncpy(addr.sun_path, m_path.constData(), sizeof addr.sun_path - 1);
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::listen(m_fd, 128) == 0;
    }
    ~SilentSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.constData());
    }
    // A copy would close the same descriptor twice.
    SilentSocket(const SilentSocket &) = delete;
    SilentSocket &operator=(const SilentSocket &) = delete;

    bool isListening() const { return m_listening; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_listening = false;
};
