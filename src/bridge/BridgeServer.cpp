#include "bridge/BridgeServer.h"

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeLog.h"
#include "bridge/BridgeVersion.h"
#include "bridge/FolderAccess.h"
#include "bridge/RequestFraming.h"
#include "platform/BoundedFileAccess.h"
#include "platform/SystemLog.h"
#include "platform/UnixSocketServer.h"

#include <QDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <pthread.h>

BridgeServer::BridgeServer()
    : m_socketPath(defaultSocketPath())
{
}

QString BridgeServer::defaultSocketPath()
{
    return QDir::home().filePath(QStringLiteral(".cache/halvorn/halvorn-bridge.sock"));
}

void BridgeServer::requestAccess()
{
    const BridgeConfig config = BridgeConfig::load();
    const struct { const char *label; QString root; } services[] = {
        {"Reminders", config.remindersRoot},
        {"Calendar", config.calendarsRoot},
        {"Contacts", config.contactsRoot},
    };
    for (const auto &service : services) {
        if (FolderAccess::status(service.root) != FolderAccess::NotDetermined)
            continue;
        QString reason;
        if (FolderAccess::request(service.root, &reason))
            BridgeLog::write(QStringLiteral("%1 access granted").arg(QLatin1String(service.label)));
        else
            BridgeLog::write(QStringLiteral("%1 access denied: %2").arg(QLatin1String(service.label), reason));
    }
    auto granted = [](const QString &root) {
        return FolderAccess::status(root) == FolderAccess::Authorized ? QStringLiteral("true") : QStringLiteral("false");
    };
    BridgeLog::write(QStringLiteral("Authorization: reminders=%1, calendar=%2, contacts=%3")
                         .arg(granted(config.remindersRoot), granted(config.calendarsRoot),
                              granted(config.contactsRoot)));
}

int BridgeServer::run()
{
    // Terminating signals are taken by sigwait below; block them before any
    // thread exists so that every thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // To the system log and, through it, to our own.
    SystemLog::write(SystemLog::Level::Notice, QStringLiteral("halvorn-bridge v%1 starting...").arg(QLatin1String(BridgeVersion::version)));
    requestAccess();

    UnixSocketServer::Options options;
    options.maxRequestBytes = maxRequestBytes;
    // Teams may hold a few workers (Router::maxTeamsRequests); the local
    // providers keep the usual eight.
    options.workerThreads = 8 + Router::maxTeamsRequests;
    // A calendar read opens its files on up to four threads at once, beside
    // the folder it lists and the file it writes.
    options.descriptorsPerRequest = 6;
    options.completion = [] {
        return UnixSocketServer::Options::CompletionTest(
            [framing = RequestFraming()](const QByteArray &soFar, qsizetype from) mutable {
                return framing.feed(soFar.constData() + from, soFar.size() - from);
            });
    };
    options.oversizeReply = [] {
        return BridgeResponse::failure(QStringLiteral("bridge"),
                                       QStringLiteral("Invalid JSON: request larger than %1 bytes").arg(maxRequestBytes))
            .toJSON();
    };
    options.timeoutReply = [] {
        return BridgeResponse::failure(QStringLiteral("bridge"), QStringLiteral("Invalid JSON: request incomplete"))
            .toJSON();
    };
    options.refusedReply = [] {
        return BridgeResponse::failure(QStringLiteral("bridge"), QStringLiteral("Out of file descriptors; try again"))
            .toJSON();
    };
    // From SIGTERM on, a request waiting for a file system that stopped
    // answering gives up its wait: it answers with that file as not
    // answering, and the stop does not wait for it.
    static std::atomic<bool> stopping{false};
    BoundedFileAccess::setStopping([] { return stopping.load(); });

    UnixSocketServer server(m_socketPath, [this](const QByteArray &request) { return m_router.handle(request); },
                            options);
    QString error;
    if (!server.start(&error)) {
        BridgeLog::write(QStringLiteral("Failed to bind socket: ") + error);
        return 1;
    }
    BridgeLog::write(QStringLiteral("Listening on ") + m_socketPath);

    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }
    const char *text = received == SIGINT ? "\nReceived SIGINT, shutting down...\n" : "\nReceived SIGTERM, shutting down...\n";
    std::fputs(text, stdout);
    std::fflush(stdout);
    // Nobody reaches a stopping bridge: its socket goes at once, also while
    // a request still waits for a file system that stopped answering.
    server.removeSocketFile();
    stopping = true;
    // Stopping waits for the requests in hand. Each is bounded in work, but
    // a read from a file system that stopped answering is not: after a
    // while the process ends without them rather than stay.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(stopGraceSeconds));
        BridgeLog::write(QStringLiteral("Requests still running %1 s after the stop; exiting without them")
                             .arg(stopGraceSeconds));
        std::fflush(BridgeLog::stream());
        std::_Exit(0);
    }).detach();
    server.stop();
    return 0;
}
