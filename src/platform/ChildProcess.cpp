#include "platform/ChildProcess.h"

#include <QFile>
#include <QMetaObject>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {
// Frees a posix_spawn attribute and file-action set on every path out.
struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

ChildExit exitFrom(int status)
{
    if (WIFSIGNALED(status))
        return {ChildExit::Kind::Signalled, WTERMSIG(status)};
    return {ChildExit::Kind::Exited, WEXITSTATUS(status)};
}
} // namespace

ChildProcess::ChildProcess(QString program, QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_state(std::make_shared<State>())
{
    qRegisterMetaType<ChildExit>();
}

ChildProcess::~ChildProcess()
{
    if (isRunning())
        terminate();
    if (m_waiter.joinable())
        m_waiter.join();
}

void ChildProcess::setLogFile(const QString &path, bool append)
{
    m_logFile = path;
    m_appendLog = append;
}

void ChildProcess::setWorkingDirectory(const QString &path)
{
    m_workingDirectory = path;
}

bool ChildProcess::start(QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->pid > 0 && !m_state->exit)
            return fail(QStringLiteral("%1 is already running").arg(m_program));
    }
    if (m_waiter.joinable())
        m_waiter.join();

    const QByteArray program = QFile::encodeName(m_program);
    std::vector<QByteArray> args{program};
    for (const QString &a : m_arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    const QByteArray log = QFile::encodeName(m_logFile);
    const QByteArray cwd = QFile::encodeName(m_workingDirectory);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    if (m_logFile.isEmpty()) {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        const int flags = O_WRONLY | O_CREAT | (m_appendLog ? O_APPEND : O_TRUNC);
        posix_spawn_file_actions_addopen(&setup.actions, 1, log.constData(), flags, 0600);
    }
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
    if (!m_workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, cwd.constData());

    // The child starts with default signal actions and an empty mask, whatever
    // this process ignores or blocks (a daemon's SIGPIPE, a test's SIGTERM).
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int rc = m_program.contains(QLatin1Char('/'))
        ? posix_spawn(&pid, program.constData(), &setup.actions, &setup.attr, argv.data(), environ)
        : posix_spawnp(&pid, program.constData(), &setup.actions, &setup.attr, argv.data(), environ);
    if (rc != 0)
        return fail(QStringLiteral("Cannot start %1: %2").arg(m_program, QString::fromLocal8Bit(std::strerror(rc))));

    {
        std::lock_guard lock(m_state->mutex);
        m_state->pid = pid;
        m_state->exit.reset();
    }
    m_waiter = std::thread([this] { watch(); });
    return true;
}

void ChildProcess::watch()
{
    const std::shared_ptr<State> state = m_state;
    const pid_t pid = state->pid;
    // Wait without reaping first, so the pid cannot be reused while
    // terminate() may still signal it; reap under the lock.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
    ChildExit exit;
    {
        std::lock_guard lock(state->mutex);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        exit = exitFrom(status);
        state->exit = exit;
    }
    state->ended.notify_all();
    // Queued to this object's thread; dropped if it is gone by then.
    QMetaObject::invokeMethod(this, [this, exit] { Q_EMIT finished(exit); }, Qt::QueuedConnection);
}

qint64 ChildProcess::pid() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pid;
}

bool ChildProcess::isRunning() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pid > 0 && !m_state->exit;
}

std::optional<ChildExit> ChildProcess::exitStatus() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->exit;
}

std::optional<ChildExit> ChildProcess::waitForFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->pid <= 0)
        return std::nullopt;
    m_state->ended.wait_for(lock, timeout, [this] { return m_state->exit.has_value(); });
    return m_state->exit;
}

bool ChildProcess::sendSignal(int signal)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->pid <= 0 || m_state->exit)
        return false;
    return ::kill(m_state->pid, signal) == 0;
}

ChildExit ChildProcess::terminate(std::chrono::milliseconds grace)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->pid <= 0)
        return {};
    if (!m_state->exit) {
        ::kill(m_state->pid, SIGTERM);
        if (!m_state->ended.wait_for(lock, grace, [this] { return m_state->exit.has_value(); })) {
            ::kill(m_state->pid, SIGKILL);
            m_state->ended.wait(lock, [this] { return m_state->exit.has_value(); });
        }
    }
    return *m_state->exit;
}
