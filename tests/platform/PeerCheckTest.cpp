#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// A server refuses a peer of another uid without answering. Needs root, to
// run the server as another user and connect to it past the 0600 socket.
TEST(PeerCheck, ServerRefusesPeerOfAnotherUid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a server under another uid";
    const uid_t other = 65534;   // nobody
    TempHome home;
    const QString dir = home.filePath(QStringLiteral("srv"));
    const QString socket = dir + QStringLiteral("/peer.sock");
    const QByteArray encodedDir = QFile::encodeName(dir);
    ASSERT_EQ(::mkdir(encodedDir.constData(), 0700), 0);
    ASSERT_EQ(::chown(encodedDir.constData(), other, other), 0);
    ::chmod(QFile::encodeName(home.path()).constData(), 0711);   // let the other user reach its folder

    // The build folder may be private to its owner (a checkout under a 0700
    // folder), so the other user runs a copy kept in the temporary home.
    const QString copy = home.filePath(QStringLiteral("peer-server"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLATFORM_TEST_SERVER), copy));
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0755), 0);
    const QByteArray program = QFile::encodeName(copy);
    const QByteArray encodedSocket = QFile::encodeName(socket);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        if (::setgid(other) != 0 || ::setuid(other) != 0)
            ::_exit(99);
        ::execl(program.constData(), program.constData(), "serve", encodedSocket.constData(), nullptr);
        ::_exit(98);
    }
    // Until it answers or ends; only a hang reaches the outer limit.
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    bool ended = false;
    while (!UnixSocketServer::isServing(socket) && !ended
           && timer.elapsed() < std::chrono::milliseconds(DaemonUnderTest::hangLimit).count()) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(10ms);
    }
    if (!ended && !UnixSocketServer::isServing(socket)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_FALSE(ended) << "the server ended (status " << status << ") before it served";
    ASSERT_TRUE(UnixSocketServer::isServing(socket)) << "no answer after " << timer.elapsed() << " ms";

    const UnixSocketResult r = UnixSocketClient::exchange(socket, "{\"module\":\"gtd\"}\n", 30s);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reply.isEmpty());
    EXPECT_NE(r.failure, UnixSocketResult::Failure::Timeout);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
