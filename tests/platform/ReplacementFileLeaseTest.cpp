// The write lease a replace holds on its new file. Whoever opens that file
// breaks the lease, and the kernel tells the holder with SIGIO, whose default
// ends the process: the holder must never die of it, also when its first
// lease is the replacement's (before any other lease made it ignore SIGIO).
// And the lease ends when the replace lets go of it, also when a child was
// forked meanwhile (a program started on another thread) and still holds a
// copy of the descriptor.
#include "platform/ReplacementFile.h"
#include "platform/SafeFileWriter.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Lets the forked child go and waits for it, on every exit of the case.
struct ForkedChild
{
    pid_t pid = -1;
    int release = -1; // its end closed, the child ends
    ~ForkedChild()
    {
        if (release >= 0)
            ::close(release);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

// The replaced file's late-write watch done with on every exit of the case:
// it holds a descriptor and frees it when due, which would change what a
// later case in the process can count on.
struct LateWritesSettled
{
    ~LateWritesSettled() { SafeFileWriter::settleLateWrites(); }
};

} // namespace

// A fresh process (the case runs in one of its own) whose first lease is a
// replacement's, opened by the process itself: it goes on, with the lease
// broken, rather than end with SIGIO.
TEST(ReplacementFileLease, TheFirstLeaseBrokenLeavesTheProcessRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("notes.org"), "* old\n"));
    const QByteArray target = QFile::encodeName(home.filePath(QStringLiteral("notes.org")));
    EXPECT_EXIT(
        {
            // As a process that has not ignored SIGIO (nor inherited that).
            ::signal(SIGIO, SIG_DFL);
            ReplacementFile temp;
            QString error;
            if (!temp.make(target, "* new\n", nullptr, {}, &error))
                ::_exit(3);
            if (!temp.leased())
                ::_exit(4); // no leases on this file system: nothing to judge
            const int opened = ::open(temp.path().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (opened >= 0)
                ::close(opened);
            // Broken, not let go: the open above did reach the lease.
            ::_exit(temp.opened() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// A child forked while a replace holds its lease, still running when the
// replace is done: the file under its name opens at once.
TEST(ReplacementFileLease, AChildForkedDuringAReplaceDoesNotKeepTheLease)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("notes.org"), "* old\n"));
    const QString path = home.filePath(QStringLiteral("notes.org"));
    const LateWritesSettled settled;
    ForkedChild child;
    SafeFileWriter::setStepHookForTests([&child](SafeFileWriter::Step step, const QByteArray &) {
        if (step != SafeFileWriter::Step::BeforeExchange || child.pid >= 0)
            return;
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        child.pid = ::fork();
        if (child.pid < 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            return;
        }
        if (child.pid == 0) {
            // Only what is safe after a fork: wait until the parent lets go.
            ::close(pipeFds[1]);
            char byte;
            while (::read(pipeFds[0], &byte, 1) < 0 && errno == EINTR) {}
            ::_exit(0);
        }
        ::close(pipeFds[0]);
        child.release = pipeFds[1];
    });
    const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* old\n", "* new\n");
    SafeFileWriter::setStepHookForTests(nullptr);
    ASSERT_EQ(r.outcome, SafeFileWriter::Outcome::Written) << r.error.toStdString();
    ASSERT_GT(child.pid, 0) << "no child was forked during the replace";

    // Without waiting: an open that waits for a lease waits the kernel's
    // lease-break time (45 s).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "the file stays leased while the child lives: " << std::strerror(errno);
    QByteArray bytes;
    EXPECT_TRUE(SafeFileWriter::readFrom(fd, &bytes));
    ::close(fd);
    EXPECT_EQ(bytes, "* new\n");
}
