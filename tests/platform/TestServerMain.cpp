// A small program the platform tests start as a child:
//   serve <socket>   answers each request with {"success":true,"data":<request>}
//                    until SIGTERM, then stops cleanly and exits 0
//   exit <n>         writes a line to stdout and one to stderr, exits n
//   sleep            waits for a signal with default actions
//   ignore-term      ignores SIGTERM, says "ready" on stdout, waits
//   pwd              prints the working directory
#include "platform/UnixSocketServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <csignal>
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
    if (mode == "serve" && argc > 2) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);   // before any thread starts
        std::signal(SIGPIPE, SIG_IGN);
        UnixSocketServer server(QString::fromLocal8Bit(argv[2]), [](const QByteArray &request) {
            const QJsonObject reply{{QStringLiteral("success"), true},
                                    {QStringLiteral("data"), QJsonDocument::fromJson(request).object()}};
            return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
        });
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
    std::fputs("usage: platform_test_server serve <socket> | exit <n> | sleep | ignore-term | pwd\n", stderr);
    return 2;
}
