/*
 * Starts a real program in a temporary home, polls its socket until something serves there or the
 * process ends, and then exchanges requests with it over that socket. halvornd() and bridge() only
 * choose program, socket and log for launch(), which hands back an object even when the start
 * failed, so a caller looks at isReady() before sending anything. The file that takes the
 * process's output is also the source of the log text in error(). stop(), or the destructor if the
 * process still runs, ends it.
 */
#include "support/DaemonUnderTest.h"

#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <csignal>
#include <thread>
#include <unistd.h>

QString DaemonUnderTest::resourcesDir()
{
    const QString fromEnvironment = qEnvironmentVariable("TARSEL_RESOURCES");
    return fromEnvironment.isEmpty() ? QStringLiteral(TARSEL_RESOURCES_DIR) : fromEnvironment;
}

std::unique_ptr<DaemonUnderTest> DaemonUnderTest::halvornd(TempHome &home, const QStringList &args,
                                                           std::chrono::milliseconds readyTimeout)
{
    return launch(home, resourcesDir() + QStringLiteral("/halvornd"), args,
                  home.cacheDir() + QStringLiteral("/halvorn.sock"), QStringLiteral("halvornd.log"), readyTimeout);
}

std::unique_ptr<DaemonUnderTest> DaemonUnderTest::bridge(TempHome &home, const QStringList &args,
                                                         const Environment &environment)
{
    return launch(home, resourcesDir() + QStringLiteral("/halvorn-bridge"), args,
                  home.cacheDir() + QStringLiteral("/halvorn-bridge.sock"), QStringLiteral("halvorn-bridge.log"),
                  hangLimit, environment);
}

std::unique_ptr<DaemonUnderTest> DaemonUnderTest::launch(TempHome &home, const QString &program, const QStringList &args,
                                                         const QString &socketPath, const QString &logName,
                                                         std::chrono::milliseconds readyTimeout,
                                                         const Environment &environment)
{
    std::unique_ptr<DaemonUnderTest> daemon(
        new DaemonUnderTest(program, args, socketPath, home.filePath(logName), home.path()));
    // The extra variables have to be in place before start(), since a process gets its environment
    // when it is started.
    for (const auto &[name, value] : environment)
        daemon->m_process.setEnvironmentValue(name, value);
    QString error;
    if (!daemon->m_process.start(&error)) {
        // m_ready stays false here, and the caller still gets the object so that it can read
        // error().
        daemon->m_error = error;
        return daemon;
    }
    daemon->waitUntilReady(readyTimeout);
    return daemon;
}

DaemonUnderTest::DaemonUnderTest(const QString &program, const QStringList &args, const QString &socketPath,
                                 const QString &logPath, const QString &workingDirectory)
    : m_process(program, args)
    , m_socketPath(socketPath)
    , m_logPath(logPath)
{
    m_process.setLogFile(logPath, true);
    m_process.setWorkingDirectory(workingDirectory);
}

DaemonUnderTest::~DaemonUnderTest()
{
    if (m_process.isRunning())
        stop();
}

void DaemonUnderTest::waitUntilReady(std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The socket is tried before the exit and the time are looked at, so even a timeout of 0
        // gets one attempt.
        if (UnixSocketServer::isServing(m_socketPath)) {
            m_ready = true;
            return;
        }
        // A process that ended can no longer begin to serve, so the wait stops here with its
        // status or signal instead of running to the timeout.
        if (const std::optional<ChildExit> exit = m_process.exitStatus()) {
            // Path and log go into one arg() call, which fills both places in a single pass: a
            // "%1" inside the log text is then left as it is.
            m_error = QStringLiteral("the daemon ended (%1 %2) before serving %3; log:\n%4")
                          .arg(exit->kind == ChildExit::Kind::Exited ? QStringLiteral("status") : QStringLiteral("signal"))
                          .arg(exit->code)
                          .arg(m_socketPath, QString::fromUtf8(log().right(2000)));
            return;
        }
        if (timer.elapsed() > timeout.count()) {
            m_error = QStringLiteral("no answer on %1 after %2 ms; log:\n%3")
                          .arg(m_socketPath).arg(timeout.count()).arg(QString::fromUtf8(log().right(2000)));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::chrono::milliseconds DaemonUnderTest::processorTime() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.pid()));
    if (m_process.pid() <= 0 || !stat.open(QIODevice::ReadOnly))
        return std::chrono::milliseconds(-1);
    // The last closing parenthesis is looked for because the command name may itself hold spaces
    // and parentheses. In "42 (a) b) S 1" the fields then begin at "S".
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses: state is the
    // first, utime the 12th and stime the 13th, in clock ticks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::chrono::milliseconds(-1);
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // Multiplying before dividing keeps times under a second: at 100 ticks a second, 7 ticks give
    // 70 ms, where dividing first would give 0.
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

QByteArray DaemonUnderTest::log() const
{
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray DaemonUnderTest::exchange(const QByteArray &request, std::chrono::milliseconds timeout)
{
    const UnixSocketResult result = UnixSocketClient::exchange(m_socketPath, request, timeout);
    return result.ok ? result.reply : QByteArray();
}

QJsonObject DaemonUnderTest::query(const QJsonObject &request, std::chrono::milliseconds timeout)
{
    // A failed exchange gives empty bytes, which parse to a null document and so to an empty
    // object; a caller cannot tell this from a reply of "{}".
    const QByteArray reply = exchange(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n', timeout);
    return QJsonDocument::fromJson(reply).object();
}

int DaemonUnderTest::stop()
{
    const ChildExit exit = m_process.terminate(std::chrono::seconds(30));
    m_ready = false;
    // A daemon ended by SIGTERM (15) gives 143, and one that had to be killed with SIGKILL (9)
    // gives 137.
    return exit.kind == ChildExit::Kind::Exited ? exit.code : 128 + exit.code;
}
