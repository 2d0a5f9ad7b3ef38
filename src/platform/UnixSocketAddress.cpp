/*
 * Checks a path in its encoded form and fills the socket address only once it has passed, so a
 * failed call leaves the address untouched.
 */
#include "platform/UnixSocketAddress.h"

#include <QFile>
#include <cstring>
#include <sys/socket.h>

qsizetype UnixSocketAddress::maxPathLength()
{
    // On Linux sun_path has 108 bytes, which leaves 107.
    return qsizetype(sizeof(sockaddr_un::sun_path)) - 1;   // room for the final zero byte
}

bool UnixSocketAddress::fill(const QString &path, sockaddr_un &addr, QString *error)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty()) {
        if (error)
            *error = QStringLiteral("Socket path is empty");
        return false;
    }
    // The kernel would end the path at that byte and use a shorter name.
    if (encoded.contains('\0')) {
        if (error)
            *error = QStringLiteral("Socket path contains a zero byte");
        return false;
    }
    if (encoded.size() > maxPathLength()) {
        if (error)
            *error = QStringLiteral("Socket path is too long (%1 bytes, at most %2): %3")
                         .arg(encoded.size()).arg(maxPathLength()).arg(path);
        return false;
    }
    // Also supplies the zero byte after the path.
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}
