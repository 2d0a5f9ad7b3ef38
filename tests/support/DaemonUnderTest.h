#pragma once

#include "platform/ChildProcess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <utility>

class TempHome;

// One of our real daemons running in a temporary home, for end-to-end tests.
// The factories start it and wait until its socket answers or its process
// ends; check isReady() (error() says why not, with the end of the daemon's
// log).
class DaemonUnderTest
{
public:
    // How long a start may take before the wait for it gives up: only a
    // daemon that hangs reaches it (a crowded machine, the sanitizers' checks
    // and a large tree make a start slow, never this slow). Below the
    // shortest time a suite is given, so that the failure and the daemon's
    // log are reported rather than the suite being ended unheard.
    static constexpr std::chrono::seconds hangLimit{100};

    static std::unique_ptr<DaemonUnderTest> halvornd(TempHome &home, const QStringList &args = {},
                                                     std::chrono::milliseconds readyTimeout = hangLimit);
    // Variables the daemon's environment has besides this process's (a
    // machine zone, TZ).
    using Environment = QList<std::pair<QByteArray, QByteArray>>;
    static std::unique_ptr<DaemonUnderTest> bridge(TempHome &home, const QStringList &args = {QStringLiteral("daemon")},
                                                   const Environment &environment = {});
    // Any program that serves `socketPath`; its output goes to `<home>/<logName>`.
    static std::unique_ptr<DaemonUnderTest> launch(TempHome &home, const QString &program, const QStringList &args,
                                                   const QString &socketPath, const QString &logName,
                                                   std::chrono::milliseconds readyTimeout = hangLimit,
                                                   const Environment &environment = {});
    // Where the daemons are built (TARSEL_RESOURCES, else the build's folder).
    static QString resourcesDir();

    ~DaemonUnderTest();
    DaemonUnderTest(const DaemonUnderTest &) = delete;
    DaemonUnderTest &operator=(const DaemonUnderTest &) = delete;

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QString socketPath() const { return m_socketPath; }
    QString logPath() const { return m_logPath; }
    QByteArray log() const;
    ChildProcess &process() { return m_process; }
    // Processor time (user and system) the daemon has used so far; -1 when
    // it is not known (the daemon ended).
    std::chrono::milliseconds processorTime() const;

    // Sends the request as one compact JSON line; the reply object, or an
    // empty object when there was none or it was not an object.
    QJsonObject query(const QJsonObject &request, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Sends bytes as they are; the raw reply (empty on failure).
    QByteArray exchange(const QByteArray &request, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // SIGTERM, then SIGKILL when the daemon has not ended within 30 seconds
    // (a clean shutdown takes seconds on a busy machine). The exit status, or
    // 128 plus the signal's number when a signal ended it.
    int stop();

private:
    DaemonUnderTest(const QString &program, const QStringList &args, const QString &socketPath,
                    const QString &logPath, const QString &workingDirectory);
    void waitUntilReady(std::chrono::milliseconds timeout);

    ChildProcess m_process;
    QString m_socketPath;
    QString m_logPath;
    bool m_ready = false;
    QString m_error;
};
