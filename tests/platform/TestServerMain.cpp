// A small program the platform tests start as a child:
//   serve <socket>   answers each request with {"success":true,"data":<request>}
//                    until SIGTERM, then stops cleanly and exits 0
//   exit <n>         writes a line to stdout and one to stderr, exits n
//   sleep            waits for a signal with default actions
//   ignore-term      ignores SIGTERM, says "ready" on stdout, waits
//   pwd              prints the working directory
//   gate <socket>    two workers and room for four waiting handlers: a
//                    request holding "wait" waits (handlerWaits) until one
//                    holding "open" comes ("waiting <n>" on stdout as each
//                    begins to wait); "waiting" answers how many wait;
//                    any other is echoed as by serve
#include "platform/UnixSocketServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2) {
        std::fputs("out line\n", stdout);
        std::fflush(stdout);
        std::fputs("err line\n", stderr);
        return std::atoi(argv[2]);
    }
    if (mode == "sleep") {
        for (;;)
            ::pause();
    }
    if (mode == "ignore-term") {
        std::signal(SIGTERM, SIG_IGN);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (mode == "pwd") {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer))
            std::puts(buffer);
        return 0;
    }
    if ((mode == "serve" || mode == "gate") && argc > 2) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);   // before any thread starts
        std::signal(SIGPIPE, SIG_IGN);
        auto echo = [](const QByteArray &request) {
            const QJsonObject reply{{QStringLiteral("success"), true},
                                    {QStringLiteral("data"), QJsonDocument::fromJson(request).object()}};
            return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
        };
        UnixSocketServer::Options options;
        if (mode == "gate") {
            options.workerThreads = 2;
            options.waitingHandlers = 4;
        }
        std::mutex gateMutex;
        std::condition_variable gateOpened;
        bool open = false;
        int waiting = 0;
        UnixSocketServer *self = nullptr;
        UnixSocketServer server(QString::fromLocal8Bit(argv[2]), [&](const QByteArray &request) {
            if (mode == "gate" && request.contains("\"wait\"")) {
                self->handlerWaits();
                {
                    std::unique_lock lock(gateMutex);
                    ++waiting;
                    // To stdout, which is open already: no descriptor needed.
                    std::printf("waiting %d\n", waiting);
                    std::fflush(stdout);
                    gateOpened.wait(lock, [&] { return open; });
                    --waiting;
                }
                self->handlerResumes();
            } else if (mode == "gate" && request.contains("\"open\"")) {
                {
                    std::lock_guard lock(gateMutex);
                    open = true;
                }
                gateOpened.notify_all();
            } else if (mode == "gate" && request.contains("\"waiting\"")) {
                std::lock_guard lock(gateMutex);
                return QByteArray::number(waiting) + '\n';
            }
            return echo(request);
        }, options);
        self = &server;
        QString error;
        if (!server.start(&error)) {
            std::fprintf(stderr, "start failed: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        std::puts("serving");
        std::fflush(stdout);
        int received = 0;
        sigwait(&set, &received);
        server.stop();
        std::puts("stopped");
        return 0;
    }
    std::fputs("usage: platform_test_server serve <socket> | gate <socket> | exit <n> | sleep | ignore-term | pwd\n", stderr);
    return 2;
}
