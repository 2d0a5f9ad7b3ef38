#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Tarsel started in a temporary home; this test process adopts the orphans of
// its descendants, so it reaps the daemons once Tarsel is gone and sees how
// they ended.
class TarselDeath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // Onboarding done: the daemons start with normal operation.
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                                   R"({"tarsel.onboarding.completedSteps": ["complete"]})"));
    }

    void TearDown() override
    {
        // Only a daemon still Tarsel's or ours is killed: one already reaped
        // (by Tarsel or by the test) may have left its pid to another process
        // of the machine, another test's daemon among them.
        const pid_t parents[] = {::getpid(), pid_t(tarsel.processId())};
        for (pid_t pid : {halvornd, bridge}) {
            if (pid <= 0)
                continue;
            const pid_t parent = parentOf(pid);
            if (parent <= 0 || std::find(std::begin(parents), std::end(parents), parent) == std::end(parents))
                continue;
            if (::kill(pid, SIGKILL) == 0 && parent == ::getpid())
                ::waitpid(pid, nullptr, 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // The parent of `pid` as /proc tells it; 0 when there is no such process.
    static pid_t parentOf(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return rest.size() > 1 ? pid_t(rest.at(1).toLongLong()) : 0;
    }

    // A script child that notes in $HOME/stopped that SIGTERM reached it, and
    // in $HOME/<name>.ready that its trap is set.
    void writeScriptChildren()
    {
        for (const char *name : {"halvornd", "halvorn-bridge"}) {
            const QString relative = QStringLiteral("res/") + QLatin1String(name);
            ASSERT_TRUE(home.writeFile(relative, QByteArray("#!/bin/sh\ntrap 'echo ") + name
                                                     + " >> \"$HOME/stopped\"; exit 0' TERM\n"
                                                       "touch \"$HOME/" + name + ".ready\"\n"
                                                       "while :; do sleep 0.1; done\n"));
            QFile::setPermissions(home.filePath(relative),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A script child signalled before its trap is set would die of SIGTERM.
    void waitForScriptTraps()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return QFile::exists(home.filePath(QStringLiteral("halvornd.ready")))
                   && QFile::exists(home.filePath(QStringLiteral("halvorn-bridge.ready")));
        }, 60000));
    }

    // Starts Tarsel with the given resources folder and Qt platform and waits
    // for both daemons' pid files (and sockets, when the daemons are real).
    void startTarsel(const QString &resources, const QString &platform, bool waitForSockets)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARSEL_RESOURCES"), resources);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        tarsel.setProcessEnvironment(env);
        tarsel.setProcessChannelMode(QProcess::MergedChannels);
        tarsel.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
        ASSERT_TRUE(tarsel.waitForStarted());
        const auto pidOf = [&](const char *file) {
            return pid_t(home.readFile(QStringLiteral(".cache/halvorn/") + QLatin1String(file)).toLongLong());
        };
        const auto socket = [&](const char *file) {
            return QFile::exists(home.cacheDir() + QLatin1Char('/') + QLatin1String(file));
        };
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return pidOf("halvornd.pid") > 0 && pidOf("halvorn-bridge.pid") > 0
                   && (!waitForSockets || (socket("halvorn.sock") && socket("halvorn-bridge.sock")));
        }, 60000)) << tarsel.readAll().constData();
        halvornd = pidOf("halvornd.pid");
        bridge = pidOf("halvorn-bridge.pid");
    }

    // Reaps `pid` if it ends within `timeout`.
    static std::optional<int> reap(pid_t pid, std::chrono::milliseconds timeout)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return status;
            std::this_thread::sleep_for(5ms);
        } while (timer.elapsed() < timeout.count());
        return std::nullopt;
    }

    // Both daemons end promptly with status 0, having handled SIGTERM.
    void expectDaemonsStopped()
    {
        for (pid_t *pid : {&halvornd, &bridge}) {
            const auto status = reap(*pid, 20s);
            ASSERT_TRUE(status) << "a daemon outlived Tarsel";
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
            *pid = -1;
        }
    }

    TempHome home;
    QProcess tarsel;
    pid_t halvornd = -1;
    pid_t bridge = -1;
};

} // namespace

TEST_F(TarselDeath, DaemonsStopWhenTarselIsKilled)
{
    writeScriptChildren();
    startTarsel(home.filePath(QStringLiteral("res")), QStringLiteral("offscreen"), false);
    waitForScriptTraps();
    tarsel.kill();
    ASSERT_TRUE(tarsel.waitForFinished(30000));
    expectDaemonsStopped();
    const QByteArray stopped = home.readFile(QStringLiteral("stopped"));
    EXPECT_TRUE(stopped.contains("halvornd\n") && stopped.contains("halvorn-bridge\n")) << stopped.constData();
}

// Qt ends the process at once when its X display goes away.
TEST_F(TarselDeath, DaemonsStopWhenTheXDisplayGoesAway)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted());
    // Xvfb names its display once it is ready, which on a busy machine takes
    // many seconds: wait for that line or for Xvfb to end, whichever comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.canReadLine() || xvfb.state() == QProcess::NotRunning; }, 120000));
    ASSERT_TRUE(xvfb.canReadLine()) << "Xvfb named no display: " << xvfb.readAllStandardError().constData();
    const QByteArray display = xvfb.readLine().trimmed();
    ASSERT_FALSE(display.isEmpty());
    const QByteArray previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + display);
    const auto restoreDisplay = qScopeGuard([&] { qputenv("DISPLAY", previousDisplay); });

    writeScriptChildren();
    startTarsel(home.filePath(QStringLiteral("res")), QStringLiteral("xcb"), false);
    waitForScriptTraps();
    xvfb.kill();
    ASSERT_TRUE(xvfb.waitForFinished(30000));
    ASSERT_TRUE(tarsel.waitForFinished(30000)) << "Tarsel kept running without its display";
    expectDaemonsStopped();
    const QByteArray stopped = home.readFile(QStringLiteral("stopped"));
    EXPECT_TRUE(stopped.contains("halvornd\n") && stopped.contains("halvorn-bridge\n")) << stopped.constData();
}

// The real daemons stop cleanly and take their sockets with them.
TEST_F(TarselDeath, RealDaemonsStopCleanlyWhenTarselIsKilled)
{
    startTarsel(QString::fromLocal8Bit(qgetenv("TARSEL_RESOURCES")), QStringLiteral("offscreen"), true);
    tarsel.kill();
    ASSERT_TRUE(tarsel.waitForFinished(30000));
    expectDaemonsStopped();
    EXPECT_FALSE(QFile::exists(home.cacheDir() + QStringLiteral("/halvorn.sock")));
    EXPECT_FALSE(QFile::exists(home.cacheDir() + QStringLiteral("/halvorn-bridge.sock")));
}
