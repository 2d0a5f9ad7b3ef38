#pragma once

#include "platform/ChildExit.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A child program started with posix_spawn (argument list, never a shell)
// and watched by a waiter thread. finished() comes on the owner's thread.
// Destroying a ChildProcess whose child still runs terminates the child.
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

    bool start(QString *error = nullptr);
    qint64 pid() const;
    bool isRunning() const;
    // The exit, once the child has ended.
    std::optional<ChildExit> exitStatus() const;

    // Waits up to `timeout` for the child to end; returns its exit if it did.
    std::optional<ChildExit> waitForFinished(std::chrono::milliseconds timeout);
    // Sends SIGTERM, waits up to `grace`, then SIGKILL; returns how it ended.
    ChildExit terminate(std::chrono::milliseconds grace = std::chrono::seconds(2));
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
    };

    void watch();

    QString m_program;
    QStringList m_arguments;
    QString m_logFile;
    bool m_appendLog = true;
    QString m_workingDirectory;
    std::shared_ptr<State> m_state;
    std::thread m_waiter;
};
