#pragma once

#include "platform/ChildExit.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A child program started with fork and exec (argument list, never a shell)
// and watched by a waiter thread. finished() comes on the owner's thread.
// Destroying a ChildProcess whose child still runs terminates the child.
//
// Every fork happens on one launcher thread that lives as long as the
// process and keeps all signals blocked, whichever thread calls start(). The
// kernel's parent-death signal is tied to the thread that forked, not to the
// process, so a child asking to end with its parent is only ended when this
// whole process goes, never when some short-lived caller thread does.
class ChildProcess : public QObject
{
    Q_OBJECT
public:
    ChildProcess(QString program, QStringList arguments, QObject *parent = nullptr);
    ~ChildProcess() override;

    // stdout and stderr go to `path` (created 0600 when missing); without a
    // log file they go to /dev/null. stdin is always /dev/null.
    void setLogFile(const QString &path, bool append);
    void setWorkingDirectory(const QString &path);
    // The child's environment is this process's with `name` set to `value`.
    void setEnvironmentValue(const QByteArray &name, const QByteArray &value);
    // The child gets SIGTERM as soon as this process dies, however it dies
    // (a crash, SIGKILL, Qt ending the process when the display goes away),
    // so it never runs on as an orphan. A child whose parent is already gone
    // when it starts exits at once. Off by default.
    void setEndWithParent(bool end);

    bool start(QString *error = nullptr);
    qint64 pid() const;
    bool isRunning() const;
    // The exit, once the child has ended.
    std::optional<ChildExit> exitStatus() const;

    // Waits up to `timeout` for the child to end; returns its exit if it did.
    std::optional<ChildExit> waitForFinished(std::chrono::milliseconds timeout);
    // Sends SIGTERM, waits up to `grace`, then SIGKILL; returns how it ended.
    // A child still there killWait after SIGKILL (the kernel holds it while
    // one of its threads waits for a file system that does not answer) is
    // not waited for: it is taken as ended by SIGKILL, and reaped whenever
    // it goes. So terminate() returns within grace + killWait.
    ChildExit terminate(std::chrono::milliseconds grace = std::chrono::seconds(2));
    // How long a child is waited for after SIGKILL: one that is not gone by
    // then is held by the kernel, for as long as a file system keeps it.
    static constexpr std::chrono::milliseconds killWait{150};
    // Sends a signal while the child runs.
    bool sendSignal(int signal);

Q_SIGNALS:
    void finished(ChildExit exit);

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable ended;
        pid_t pid = -1;
        std::optional<ChildExit> exit;
        // Told of the end; null once it is destroyed (the waiter may
        // outlive it, still waiting for a child that was killed).
        ChildProcess *owner = nullptr;
        bool killed = false; // SIGKILL was sent
    };

    // Waits for the child on the waiter thread (which holds only `state`).
    static void watch(const std::shared_ptr<State> &state);

    QString m_program;
    QStringList m_arguments;
    QString m_logFile;
    bool m_appendLog = true;
    QString m_workingDirectory;
    QList<QPair<QByteArray, QByteArray>> m_environment;
    bool m_endWithParent = false;
    std::shared_ptr<State> m_state;
    std::thread m_waiter;
};
