/*
 * Carries a signal from the handler to the event loop through a pipe: handle writes one byte, and
 * the notifier created by install wakes, drains the pipe and quits.
 */
#include "shell/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
}

void QuitSignals::install()
{
    // A read end already open means an earlier call made the pipe, so a repeated call returns.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    new QuitSignals(g_pipe[0], QCoreApplication::instance());
    struct sigaction action = {};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::QuitSignals(int readFd, QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(readFd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, [readFd] {
        char drained[64];
        // The non-blocking read ends the loop once the pipe is empty, so bytes that piled up cause
        // one quit.
        while (::read(readFd, drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
}

void QuitSignals::handle(int)
{
    // Only async-signal-safe work here.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

#include "moc_QuitSignals.cpp"
