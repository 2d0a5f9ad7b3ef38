#include "platform/ChildProcess.h"

#include <QFile>
#include <QMetaObject>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
// Everything the child needs, worked out before the fork: between fork and
// exec the child may only make async-signal-safe calls, so no allocation.
struct ExecPlan
{
    const char *path = nullptr;
    char *const *argv = nullptr;
    char *const *envp = nullptr; // this process's environment when null
    const char *output = "/dev/null";
    int outputFlags = O_WRONLY;
    bool outputIsLog = false; // a file in the user's folders: a regular file only
    const char *workingDirectory = nullptr;
    bool endWithParent = false;
};

struct Launched
{
    pid_t pid = -1;
    int error = 0;
};

[[noreturn]] void failInChild(int reportFd, int error)
{
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// Opens `path` as descriptor `target` (without close-on-exec).
bool openAs(int target, const char *path, int flags, mode_t mode)
{
    const int fd = ::open(path, flags, mode);
    if (fd < 0)
        return false;
    if (fd == target)
        return true;
    const bool moved = ::dup2(fd, target) == target;
    ::close(fd);
    return moved;
}

// The child's output as descriptor 1. A log file is opened without waiting
// and taken only when it is a regular file: a FIFO or device put in its place
// would hold the child (and, until its exec, this process) for good; the
// program then writes to /dev/null instead. Async-signal-safe calls only.
bool openOutput(const ExecPlan &plan)
{
    if (!plan.outputIsLog)
        return openAs(STDOUT_FILENO, plan.output, plan.outputFlags, 0600);
    const int fd = ::open(plan.output, plan.outputFlags | O_NONBLOCK | O_NOCTTY, 0600);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (fd == STDOUT_FILENO)
            return true;
        const bool moved = ::dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
        ::close(fd);
        return moved;
    }
    if (fd >= 0)
        ::close(fd);
    return openAs(STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
}

// In the forked child, with every signal still blocked (the launcher
// thread's mask is inherited). A failure before exec is reported as an errno
// on `reportFd`, which close-on-exec shuts on success.
[[noreturn]] void runChild(const ExecPlan &plan, pid_t parent, int reportFd)
{
    // Default actions for all signals, before any may be delivered: this
    // process's handlers (the quit pipe) must never run in the child, and
    // what this process ignores must not carry over into the program.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &standard, nullptr);
    }
    if (plan.endWithParent) {
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
            failInChild(reportFd, errno);
        // The parent may have died between fork and prctl; then no signal comes.
        if (::getppid() != parent)
            ::_exit(127);
    }
    if (!openAs(STDIN_FILENO, "/dev/null", O_RDONLY, 0)
        || !openOutput(plan)
        || ::dup2(STDOUT_FILENO, STDERR_FILENO) != STDERR_FILENO)
        failInChild(reportFd, errno);
    if (plan.workingDirectory && ::chdir(plan.workingDirectory) != 0)
        failInChild(reportFd, errno);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan.path, plan.argv, plan.envp ? plan.envp : environ);
    failInChild(reportFd, errno);
}

// The child shares this process's memory until its exec (vfork), so no page
// of this process is copied or mapped for it: the start costs the same
// however large this process has grown, and the caller waits only until the
// program runs. The child only makes async-signal-safe calls into memory
// worked out before, never returns here and ends with exec or _exit.
pid_t spawnChild(const ExecPlan &plan, pid_t parent, int reportFd)
{
    const pid_t pid = ::vfork();
    if (pid == 0)
        runChild(plan, parent, reportFd);
    return pid;
}

Launched forkAndExec(const ExecPlan &plan)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {-1, errno};
    if (report[1] <= STDERR_FILENO) {
        // Keep the report descriptor clear of the child's 0, 1 and 2.
        const int moved = ::fcntl(report[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        ::close(report[1]);
        if (moved < 0) {
            ::close(report[0]);
            return {-1, error};
        }
        report[1] = moved;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = spawnChild(plan, parent, report[1]);
    const int forkError = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return {-1, forkError};
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (got != ssize_t(sizeof error))
        return {pid, 0}; // closed by exec: the program runs
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return {-1, error};
}

// The one thread that forks. It lives until the process ends, so a child's
// parent-death signal comes only when the whole process dies, and it blocks
// all signals so that none reaches a child before its actions are reset.
class Launcher
{
public:
    static Launcher &instance()
    {
        static Launcher *launcher = new Launcher; // never destroyed, like its thread
        return *launcher;
    }

    Launched launch(const ExecPlan &plan)
    {
        std::packaged_task<Launched()> job([&plan] { return forkAndExec(plan); });
        std::future<Launched> result = job.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return result.get();
    }

private:
    Launcher()
    {
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            std::packaged_task<Launched()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<Launched()>> m_jobs;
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
    bool killed = false;
    {
        std::lock_guard lock(m_state->mutex);
        killed = m_state->killed;
    }
    if (isRunning() && !killed)
        terminate();
    bool ended = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->owner = nullptr;
        ended = m_state->exit.has_value() || m_state->pid <= 0;
    }
    // A child killed but not gone yet is reaped by its waiter alone.
    if (m_waiter.joinable()) {
        if (ended)
            m_waiter.join();
        else
            m_waiter.detach();
    }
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

void ChildProcess::setEnvironmentValue(const QByteArray &name, const QByteArray &value)
{
    m_environment.removeIf([&name](const QPair<QByteArray, QByteArray> &v) { return v.first == name; });
    m_environment.append({name, value});
}

void ChildProcess::setEndWithParent(bool end)
{
    m_endWithParent = end;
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

    // A bare name is looked up in PATH here, before the fork.
    const QString resolved = m_program.contains(QLatin1Char('/'))
        ? m_program
        : QStandardPaths::findExecutable(m_program);
    if (resolved.isEmpty())
        return fail(QStringLiteral("Cannot start %1: %2").arg(m_program, QString::fromLocal8Bit(std::strerror(ENOENT))));
    const QByteArray path = QFile::encodeName(resolved);
    std::vector<QByteArray> args{QFile::encodeName(m_program)};
    for (const QString &a : m_arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // This process's environment with the values set for the child in place
    // of its own, built before the fork.
    std::vector<QByteArray> env;
    std::vector<char *> envp;
    if (!m_environment.isEmpty()) {
        for (char **e = environ; e && *e; ++e) {
            const QByteArray entry(*e);
            const QByteArray name = entry.left(entry.indexOf('='));
            if (std::none_of(m_environment.cbegin(), m_environment.cend(),
                             [&name](const QPair<QByteArray, QByteArray> &v) { return v.first == name; }))
                env.push_back(entry);
        }
        for (const auto &[name, value] : std::as_const(m_environment))
            env.push_back(name + '=' + value);
        for (QByteArray &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    const QByteArray log = QFile::encodeName(m_logFile);
    const QByteArray cwd = QFile::encodeName(m_workingDirectory);
    ExecPlan plan;
    plan.path = path.constData();
    plan.argv = argv.data();
    if (!envp.empty())
        plan.envp = envp.data();
    if (!m_logFile.isEmpty()) {
        plan.output = log.constData();
        plan.outputFlags = O_WRONLY | O_CREAT | (m_appendLog ? O_APPEND : O_TRUNC);
        plan.outputIsLog = true;
    }
    if (!m_workingDirectory.isEmpty())
        plan.workingDirectory = cwd.constData();
    plan.endWithParent = m_endWithParent;

    const Launched launched = Launcher::instance().launch(plan);
    if (launched.pid < 0)
        return fail(QStringLiteral("Cannot start %1: %2").arg(m_program, QString::fromLocal8Bit(std::strerror(launched.error))));
    const pid_t pid = launched.pid;

    {
        std::lock_guard lock(m_state->mutex);
        m_state->pid = pid;
        m_state->exit.reset();
        m_state->owner = this;
        m_state->killed = false;
    }
    m_waiter = std::thread([state = m_state] { watch(state); });
    return true;
}

void ChildProcess::watch(const std::shared_ptr<State> &state)
{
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
        // Queued to the owner's thread; dropped if it is gone by then.
        if (ChildProcess *owner = state->owner)
            QMetaObject::invokeMethod(owner, [owner, exit] { Q_EMIT owner->finished(exit); }, Qt::QueuedConnection);
    }
    state->ended.notify_all();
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
            m_state->killed = true;
            if (!m_state->ended.wait_for(lock, killWait, [this] { return m_state->exit.has_value(); }))
                return ChildExit{ChildExit::Kind::Signalled, SIGKILL};
        }
    }
    return *m_state->exit;
}

#include "moc_ChildProcess.cpp"
