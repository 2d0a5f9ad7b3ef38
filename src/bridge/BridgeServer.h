#pragma once

#include "bridge/Router.h"

#include <QString>

// The daemon: settles undecided folder access, then serves the router on
// ~/.cache/halvorn/halvorn-bridge.sock until SIGINT or SIGTERM.
class BridgeServer
{
public:
    BridgeServer();

    // Runs until a terminating signal; returns the exit status (0 after a
    // signal, 1 when the socket cannot be set up).
    int run();

    QString socketPath() const { return m_socketPath; }
    static QString defaultSocketPath();

    // Largest request read; a longer one is answered with an error.
    static constexpr qsizetype maxRequestBytes = 1024 * 1024;
    // How long a stop waits for the requests in hand before the process ends.
    static constexpr int stopGraceSeconds = 15;

private:
    void requestAccess();

    Router m_router;
    QString m_socketPath;
};
