#include "data/BridgeSilence.h"

#include "data/BridgeClient.h"
#include "data/DaemonExchange.h"

#include <QDir>
#include <QSet>

#include <mutex>
#include <thread>

namespace {

struct SilentBridges
{
    std::mutex lock;
    QSet<QString> silent;
    QSet<QString> pinging;
};

// Never destroyed: a ping may still wait on its thread while the process
// ends.
SilentBridges &silentBridges()
{
    static auto *bridges = new SilentBridges;
    return *bridges;
}

// Pings the bridge at `path` until it answers, or until nobody holds its
// socket; then the silence ends.
void pingUntilAnswered(const QString &path)
{
    for (;;) {
        bool timedOut = false;
        DaemonExchange::send(path, QByteArrayLiteral(R"({"module":"bridge","cmd":"ping"})"), BridgeClient::timeout(),
                             {QStringLiteral("[BridgeSilence] "), QStringLiteral("Failed to connect: ")}, nullptr,
                             &timedOut);
        SilentBridges &b = silentBridges();
        std::lock_guard guard(b.lock);
        if (!timedOut || !b.silent.contains(path)) {
            b.silent.remove(path);
            b.pinging.remove(path);
            return;
        }
    }
}

} // namespace

bool BridgeSilence::isSilent(const QString &socketPath)
{
    SilentBridges &b = silentBridges();
    std::lock_guard guard(b.lock);
    return b.silent.contains(QDir::cleanPath(socketPath));
}

void BridgeSilence::markSilent(const QString &socketPath)
{
    const QString path = QDir::cleanPath(socketPath);
    {
        SilentBridges &b = silentBridges();
        std::lock_guard guard(b.lock);
        b.silent.insert(path);
        if (b.pinging.contains(path))
            return;
        b.pinging.insert(path);
    }
    // Detached: a bridge that stays silent holds each ping for a whole
    // limit, which neither a page nor the end of the process waits for.
    std::thread(pingUntilAnswered, path).detach();
}

void BridgeSilence::answered(const QString &socketPath)
{
    SilentBridges &b = silentBridges();
    std::lock_guard guard(b.lock);
    b.silent.remove(QDir::cleanPath(socketPath));
}
