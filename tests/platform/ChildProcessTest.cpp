#include "platform/ChildProcess.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
const QString kServer = QStringLiteral(PLATFORM_TEST_SERVER);
// The outer limit of a wait for something a child does (start, answer a
// signal, end), which ends as soon as it happens: only a child that never
// does reaches it, however crowded the machine.
constexpr auto kHang = 60s;

bool waitForFileContaining(const QString &path, const QByteArray &text)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < std::chrono::milliseconds(kHang).count()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}
} // namespace

TEST(ChildProcess, ExitStatusAndTerminatingSignalAreToldApart)
{
    ChildProcess exits(kServer, {QStringLiteral("exit"), QStringLiteral("1")});
    QSignalSpy exitsSpy(&exits, &ChildProcess::finished);
    ASSERT_TRUE(exits.start());
    ASSERT_TRUE(exitsSpy.wait(int(std::chrono::milliseconds(kHang).count())));
    const auto exited = exitsSpy.at(0).at(0).value<ChildExit>();
    EXPECT_EQ(exited.kind, ChildExit::Kind::Exited);
    EXPECT_EQ(exited.code, 1);
    EXPECT_FALSE(exits.isRunning());

    ChildProcess sleeps(kServer, {QStringLiteral("sleep")});
    QSignalSpy sleepsSpy(&sleeps, &ChildProcess::finished);
    ASSERT_TRUE(sleeps.start());
    EXPECT_TRUE(sleeps.isRunning());
    EXPECT_GT(sleeps.pid(), 0);
    // terminate() returns once the child ended on SIGTERM, long before the
    // grace would have it killed.
    QElapsedTimer timer;
    timer.start();
    const ChildExit signalled = sleeps.terminate(kHang);
    EXPECT_LT(timer.elapsed(), std::chrono::milliseconds(kHang).count() / 2);
    EXPECT_EQ(signalled.kind, ChildExit::Kind::Signalled);
    EXPECT_EQ(signalled.code, SIGTERM);
    EXPECT_FALSE(signalled == exited);
    // The signal still arrives, on the owner's (this) thread.
    ASSERT_TRUE(sleepsSpy.count() == 1 || sleepsSpy.wait(int(std::chrono::milliseconds(kHang).count())));
    EXPECT_TRUE(sleepsSpy.at(0).at(0).value<ChildExit>().signalledBy(SIGTERM));
}

TEST(ChildProcess, ChildIgnoringTermIsKilledAfterGrace)
{
    TempHome home;
    const QString log = home.filePath(QStringLiteral("child.log"));
    ChildProcess stubborn(kServer, {QStringLiteral("ignore-term")});
    stubborn.setLogFile(log, false);
    ASSERT_TRUE(stubborn.start());
    ASSERT_TRUE(waitForFileContaining(log, "ready"));

    // Killed once the grace is over, not before; terminate() waits for the
    // end only a little after SIGKILL (the kernel may hold a crowded
    // machine's child longer), so the end is waited for here.
    QElapsedTimer timer;
    timer.start();
    const ChildExit exit = stubborn.terminate(300ms);
    const qint64 elapsed = timer.elapsed();
    EXPECT_TRUE(exit.signalledBy(SIGKILL)) << int(exit.kind) << " " << exit.code;
    EXPECT_GE(elapsed, 290);
    EXPECT_LT(elapsed, std::chrono::milliseconds(kHang).count() / 2); // the grace, not a wait of its own
    EXPECT_TRUE(stubborn.waitForFinished(kHang).has_value());
    EXPECT_FALSE(stubborn.isRunning());
}

TEST(ChildProcess, ChildStartsWithDefaultSignalActions)
{
    // What the parent ignores or blocks must not carry over: a daemon started
    // from a process that ignores SIGTERM must still stop on SIGTERM.
    auto *previous = std::signal(SIGTERM, SIG_IGN);
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, &old);
    ChildProcess child(kServer, {QStringLiteral("sleep")});
    const bool started = child.start();
    std::signal(SIGTERM, previous);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started);
    EXPECT_TRUE(child.terminate(kHang).signalledBy(SIGTERM));
}

TEST(ChildProcess, OutputGoesToLogFileInWorkingDirectory)
{
    TempHome home;
    const QString log = home.filePath(QStringLiteral("out.log"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("out.log"), "earlier\n"));

    ChildProcess appending(kServer, {QStringLiteral("exit"), QStringLiteral("0")});
    appending.setLogFile(log, true);
    ASSERT_TRUE(appending.start());
    ASSERT_TRUE(appending.waitForFinished(kHang));
    EXPECT_EQ(home.readFile(QStringLiteral("out.log")), "earlier\nout line\nerr line\n");

    ChildProcess truncating(kServer, {QStringLiteral("pwd")});
    truncating.setLogFile(log, false);
    ASSERT_TRUE(home.writeFile(QStringLiteral("sub/dir/.keep"), ""));
    truncating.setWorkingDirectory(home.filePath(QStringLiteral("sub/dir")));
    ASSERT_TRUE(truncating.start());
    const auto exit = truncating.waitForFinished(kHang);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exitedWith(0));
    EXPECT_EQ(home.readFile(QStringLiteral("out.log")), QFile::encodeName(home.filePath(QStringLiteral("sub/dir"))) + '\n');
}

TEST(ChildProcess, StartFailuresAndDestructionWhileRunning)
{
    ChildProcess missing(QStringLiteral("/nonexistent/program"), {});
    QString error;
    EXPECT_FALSE(missing.start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(missing.isRunning());

    qint64 pid = 0;
    {
        ChildProcess child(kServer, {QStringLiteral("sleep")});
        ASSERT_TRUE(child.start());
        pid = child.pid();
        EXPECT_EQ(::kill(pid_t(pid), 0), 0);
    }
    // Ended and reaped: no process, not even a zombie, has that pid now.
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
}
