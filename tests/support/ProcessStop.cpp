#include "support/ProcessStop.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <csignal>
#include <thread>

namespace {

// The state letter of /proc/<pid>/task/<tid>/stat: the field after the
// command name, which is in parentheses and may itself hold spaces.
char threadState(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
}

} // namespace

bool ProcessStop::isStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString &tid : threads) {
        const char state = threadState(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        // 'T' stopped by a signal, 't' stopped by a tracer; a thread that
        // has just ended ('Z', 'X', or gone) no longer runs either.
        if (state != 'T' && state != 't' && state != 'Z' && state != 'X' && state != '?')
            return false;
    }
    return true;
}

bool ProcessStop::stop(pid_t pid, std::chrono::milliseconds within)
{
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!isStopped(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
