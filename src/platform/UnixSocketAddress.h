#pragma once

#include <QString>
#include <sys/un.h>

// Turns a path into a Unix socket address. A path that does not fit the
// address field is an error, never silently cut (a cut path would reach
// another file).
class UnixSocketAddress
{
public:
    static bool fill(const QString &path, sockaddr_un &addr, QString *error);
    static qsizetype maxPathLength();
};
