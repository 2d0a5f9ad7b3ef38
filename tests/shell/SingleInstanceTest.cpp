#include "ShellTestSupport.h"
#include "shell/ProcessEntry.h"
#include "shell/SingleInstance.h"
#include "platform/Defaults.h"
#include "support/ProcessStop.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <functional>
#include <future>
#include <vector>
#include <poll.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(SingleInstance, ASecondStartAsksTheFirstToReopen)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"));
    SingleInstance first(path);
    EXPECT_FALSE(first.askRunningInstanceToReopen(std::chrono::milliseconds(200)));
    ASSERT_EQ(first.start(std::chrono::milliseconds(0)), SingleInstance::Outcome::Owner);
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());
    QSignalSpy reopen(&first, &SingleInstance::reopenRequested);

    // The asker blocks, so it runs on its own thread while this one serves.
    auto asked = std::async(std::launch::async, [path] {
        return SingleInstance(path).askRunningInstanceToReopen(std::chrono::seconds(3));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                5000));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(reopen.count(), 1);
}

TEST(SingleInstance, AStaleSocketIsReplaced)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"));
    {
        SingleInstance gone(path);
        ASSERT_EQ(gone.start(std::chrono::milliseconds(0)), SingleInstance::Outcome::Owner);
    }
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/tarsel/keep"), ""));
    SingleInstance next(path);
    EXPECT_FALSE(next.listen()); // not without the lock
    EXPECT_EQ(next.start(std::chrono::milliseconds(0)), SingleInstance::Outcome::Owner);
}

// The program itself: a second tarsel asks the running one to reopen and
// exits with status 0 at once.
TEST(SingleInstance, SecondProgramExitsZero)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("res/VERSION"), "1.0.0\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_RESOURCES"), home.filePath(QStringLiteral("res")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"))); },
                                8000));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
    ASSERT_TRUE(second.waitForFinished(8000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    const QByteArray out = first.readAllStandardOutput();
    EXPECT_TRUE(out.contains("Shutdown complete")) << out.constData();
}

namespace {

// Tarsel in a temporary home with stand-in daemons that count their starts.
class TarselInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDaemonScript(home, QStringLiteral("halvornd"), countingChild("halvornd"));
        writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                                   R"({"tarsel.onboarding.completedSteps": ["complete"]})"));
    }
    void TearDown() override
    {
        if (first.state() != QProcess::NotRunning) {
            ::kill(pid_t(first.processId()), SIGCONT);
            first.terminate();
            first.waitForFinished(10000);
        }
    }

    void start(QProcess &process, const QString &waitMs = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARSEL_RESOURCES"), home.filePath(QStringLiteral("res")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!waitMs.isEmpty())
            env.insert(QStringLiteral("TARSEL_INSTANCE_WAIT_MS"), waitMs);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
        ASSERT_TRUE(process.waitForStarted());
    }

    // The first instance is up: both daemons started, the socket listens.
    void startFirst()
    {
        start(first);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return starts("halvornd") == 1 && starts("bridge") == 1 && QFileInfo::exists(socketPath())
                   && !home.readFile(QStringLiteral(".cache/halvorn/halvorn-bridge.pid")).isEmpty();
        }, 15000)) << first.readAll().constData();
    }

    int starts(const char *tag) const
    {
        return int(home.readFile(QLatin1String(tag) + QStringLiteral(".starts")).count('\n'));
    }
    QString socketPath() const { return home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock")); }
    ino_t socketInode() const
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(socketPath()).constData(), &info) == 0 ? info.st_ino : 0;
    }

    TempHome home;
    QProcess first;
};

} // namespace

// A first instance that stalls (stopped for 3.5 s) keeps its place: the
// second start waits for its answer and ends; no second supervisor, daemon,
// pid file or socket appears.
TEST_F(TarselInstances, AStalledInstanceIsWaitedForNotReplaced)
{
    startFirst();
    const QByteArray bridgePid = home.readFile(QStringLiteral(".cache/halvorn/halvorn-bridge.pid"));
    const ino_t inode = socketInode();
    ASSERT_NE(inode, ino_t(0));

    ASSERT_TRUE(ProcessStop::stop(pid_t(first.processId())));
    QProcess second;
    start(second);
    bool resumed = false;
    QTimer::singleShot(3500, [&] {
        ::kill(pid_t(first.processId()), SIGCONT);
        resumed = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    // It ended only once the first instance could answer again.
    EXPECT_TRUE(resumed);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    // The second has ended, so whatever it did is done: a supervisor of its
    // own would have logged each launch before the child wrote a line.
    const QByteArray secondOutput = second.readAllStandardOutput();
    EXPECT_FALSE(secondOutput.contains("[DaemonManager]")) << secondOutput.constData();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(starts("halvornd"), 1);
    EXPECT_EQ(starts("bridge"), 1);
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvorn-bridge.pid")), bridgePid);
    EXPECT_EQ(socketInode(), inode);

    // Later starts still reach the first instance.
    QProcess third;
    start(third);
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(starts("bridge"), 1);
}

// An instance that stays silent past the wait is not taken over either: the
// new start says so, names the running process and ends with status 1.
TEST_F(TarselInstances, ASilentInstanceIsReportedAndLeftAlone)
{
    startFirst();
    const ino_t inode = socketInode();
    ASSERT_TRUE(ProcessStop::stop(pid_t(first.processId())));
    QProcess second;
    start(second, QStringLiteral("1000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000));
    const QByteArray err = second.readAllStandardError();
    EXPECT_EQ(second.exitCode(), 1) << err.constData();
    EXPECT_TRUE(err.contains("Tarsel is already running (process " + QByteArray::number(first.processId()) + ")"))
        << err.constData();
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);
    EXPECT_EQ(starts("halvornd"), 1);
    EXPECT_EQ(starts("bridge"), 1);
    EXPECT_EQ(socketInode(), inode);
    EXPECT_EQ(first.state(), QProcess::Running);
}

// When the first instance dies without its quit (SIGKILL), its lock goes
// with it and the next start becomes the instance, replacing the socket file.
TEST_F(TarselInstances, ADeadInstanceIsReplaced)
{
    startFirst();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(socketPath()));
    QProcess next;
    start(next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts("bridge") >= 2; }, 15000));
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    ASSERT_TRUE(next.waitForFinished(10000));
    EXPECT_EQ(next.exitCode(), 0);
}

// A cleaner removes the instance's folder while Tarsel runs: the program
// makes its lock and socket again, so a later start hands over to it (and
// its request for the window is answered) instead of running beside it.
TEST_F(TarselInstances, ALaterStartHandsOverAfterTheCacheFolderWasRemoved)
{
    startFirst();
    // Tried again should a file be made in it while it goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(home.filePath(QStringLiteral(".cache"))).removeRecursively(); },
                                10000));
    const QString lock = home.filePath(QStringLiteral(".cache/tarsel/tarsel.lock"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QFileInfo(socketPath()).exists() && home.readFile(QStringLiteral(".cache/tarsel/tarsel.lock")).trimmed()
                                                       == QByteArray::number(first.processId());
    }, 15000)) << "the lock and the socket were not made again";
    EXPECT_EQ(QFileInfo(home.filePath(QStringLiteral(".cache/tarsel"))).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(lock).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    QProcess second;
    start(second, QStringLiteral("8000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    const QByteArray secondOutput = second.readAllStandardOutput();
    EXPECT_FALSE(secondOutput.contains("[DaemonManager]")) << secondOutput.constData();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(starts("halvornd"), 1);
    EXPECT_EQ(starts("bridge"), 1);
}

// The lock and socket made again, in one process: by the owner while it
// turns (the folder emptied, removed, or its files replaced), and, where
// another start took the new lock first, that one's socket is left alone
// and the owner learns it is no longer the instance.
TEST(SingleInstance, TheOwnerMakesItsLockAndSocketAgain)
{
    TempHome home;
    const QString folder = home.filePath(QStringLiteral(".cache/tarsel"));
    const QString path = folder + QStringLiteral("/tarsel.sock");
    SingleInstance owner(path);
    ASSERT_EQ(owner.start(std::chrono::milliseconds(0)), SingleInstance::Outcome::Owner);
    QSignalSpy reopen(&owner, &SingleInstance::reopenRequested);
    QSignalSpy takenOver(&owner, &SingleInstance::instanceTakenOver);
    const auto asked = [&] {
        auto answer = std::async(std::launch::async, [path] {
            return SingleInstance(path).askRunningInstanceToReopen(std::chrono::seconds(5));
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        return answer.get();
    };
    const auto lockedByOther = [&] {
        SingleInstance other(path);
        return !other.tryLock();
    };

    const std::vector<std::pair<const char *, std::function<bool()>>> removals = {
        {"folder removed", [&] { return QDir(folder).removeRecursively(); }},
        {"files removed", [&] { return QFile::remove(path) && QFile::remove(owner.lockPath()); }},
        {"files replaced", [&] {
             return QFile::remove(path) && QFile::remove(owner.lockPath())
                 && home.writeFile(QStringLiteral(".cache/tarsel/tarsel.sock"), "x")
                 && home.writeFile(QStringLiteral(".cache/tarsel/tarsel.lock"), "");
         }},
    };
    for (const auto &[name, remove] : removals) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(remove());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return QFileInfo(path).isSymLink() == false && QFileInfo(path).exists() && !QFileInfo(path).isFile()
                && owner.ownerPid() == qint64(::getpid()) && lockedByOther();
        }, 10000));
        EXPECT_TRUE(asked());
    }
    EXPECT_EQ(reopen.count(), int(removals.size()));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // Another start gets to the emptied folder first (the owner does not turn
    // meanwhile): it is the instance; the owner leaves its socket alone.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    SingleInstance next(path);
    ASSERT_EQ(next.start(std::chrono::milliseconds(0)), SingleInstance::Outcome::Owner);
    QSignalSpy nextReopen(&next, &SingleInstance::reopenRequested);
    owner.keepLockAndSocket();
    ASSERT_EQ(takenOver.count(), 1);
    EXPECT_EQ(takenOver.at(0).at(0).toLongLong(), qint64(::getpid()));
    owner.release();
    EXPECT_TRUE(next.holdsLock());
    EXPECT_TRUE(asked());
    EXPECT_EQ(nextReopen.count(), 1);
    EXPECT_EQ(reopen.count(), int(removals.size()));
}

// Two objects in one process stand for two processes: the lock is per open
// file. The owner answers only once its thread turns again.
TEST(SingleInstance, TheLockDecidesAndTheOwnerIsWaitedFor)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"));
    SingleInstance owner(path);
    ASSERT_EQ(owner.start(std::chrono::milliseconds(0)), SingleInstance::Outcome::Owner);
    EXPECT_EQ(owner.ownerPid(), qint64(::getpid()));
    EXPECT_EQ(QFileInfo(owner.lockPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // A start with a long wait asks first; this thread does not serve until
    // its connection waits at the listening socket.
    const auto *server = owner.findChild<QLocalServer *>();
    ASSERT_NE(server, nullptr);
    QSignalSpy reopen(&owner, &SingleInstance::reopenRequested);
    auto asked = std::async(std::launch::async, [path] {
        return SingleInstance(path).start(std::chrono::seconds(10));
    });
    pollfd connection{int(server->socketDescriptor()), POLLIN, 0};
    QElapsedTimer connecting;
    connecting.start();
    while (::poll(&connection, 1, 0) == 0 && connecting.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_TRUE(connection.revents & POLLIN) << "the first start never connected";

    // Silent meanwhile (this thread is busy asking): a start with a short
    // wait is reported, not replaced; the first one still waits.
    {
        SingleInstance other(path);
        QString message;
        EXPECT_EQ(other.start(std::chrono::milliseconds(300), &message), SingleInstance::Outcome::OwnerSilent);
        EXPECT_TRUE(message.contains(QStringLiteral("(process %1)").arg(::getpid()))) << message.toStdString();
        EXPECT_FALSE(other.holdsLock());
    }
    EXPECT_NE(asked.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    // Served after a while: the first start, still on its first request,
    // gets the answer. The request of the start that gave up is served too,
    // once the owner turns again: the user did ask for the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                10000));
    EXPECT_EQ(asked.get(), SingleInstance::Outcome::Reopened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reopen.count() >= 2; }, 10000));
    EXPECT_EQ(reopen.count(), 2);
}

// "system" after Danish removes the override, so the system's language applies.
TEST(ProcessEntry, LanguageOverrideIsSetAndRemoved)
{
    TempHome home;
    Defaults &d = Defaults::standard();
    d.setValue(QStringLiteral("app.language"), QStringLiteral("da"));
    const QString first = ProcessEntry::applyLanguageOverride();
    EXPECT_EQ(d.stringList(QStringLiteral("AppleLanguages")), QStringList{QStringLiteral("da")});
    EXPECT_TRUE(first.contains(QStringLiteral("\nSET AppleLanguages to: [da]\nAppleLanguages AFTER: [\"da\"]\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("app.language BEFORE: da\nAppleLanguages BEFORE: []\n")));

    d.setValue(QStringLiteral("app.language"), QStringLiteral("system"));
    const QString second = ProcessEntry::applyLanguageOverride();
    EXPECT_FALSE(d.contains(QStringLiteral("AppleLanguages")));
    EXPECT_TRUE(second.contains(QStringLiteral("Did NOT set AppleLanguages (lang was nil/empty/system)")));

    d.remove(QStringLiteral("app.language"));
    EXPECT_TRUE(ProcessEntry::applyLanguageOverride().contains(QStringLiteral("app.language BEFORE: nil\n")));
    QFile log(ProcessEntry::debugLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("=== "), 3);
    EXPECT_TRUE(text.endsWith("\n\n"));
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}
