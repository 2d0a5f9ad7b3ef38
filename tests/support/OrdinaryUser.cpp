/*
 * Runs a test part in a forked child that gives up root, and turns the child's exit code back into
 * GoogleTest assertions in the parent. The handed-over paths change owner before the fork and
 * return to root once the wait for the child is over. The exit code is all the parent evaluates,
 * so the child's failure details exist only in what it printed.
 */
#include "support/OrdinaryUser.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <grp.h>
#include <iostream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
// Differs from 0 and kPartFailed, so the parent can tell a failed drop of privileges from a
// failing part.
constexpr int kDropFailed = 90;
constexpr int kPartFailed = 1;
// A part is a few file operations; a child still running after this is stuck.
constexpr qint64 kChildLimitMs = 60000;

bool giveTo(const QString &path, uid_t user)
{
    // lchown changes a symbolic link itself, so a link inside the tree does not give away the file
    // it points to.
    bool ok = ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The call stands before `&& ok`, so the remaining entries still change owner after one has
    // failed.
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), user, user) == 0 && ok;
    return ok;
}

// Waits for the child until the limit; kills it when it is still running then.
int waitForChild(pid_t pid, bool &timedOut)
{
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    timedOut = false;
    for (;;) {
        // WNOHANG returns 0 while the child runs, which lets the loop check the limit between
        // looks.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0)
            return -1;
        if (timer.elapsed() > kChildLimitMs) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return status;
        }
        ::usleep(5000);
    }
}
} // namespace

void OrdinaryUser::run(const std::function<void()> &part, const QStringList &handOver)
{
    if (::geteuid() != 0) {
        part();
        return;
    }
    for (const QString &path : handOver)
        ASSERT_TRUE(giveTo(path, kNobody)) << "cannot give " << path.toStdString() << " to the user nobody";
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        // The groups go first, because after setresuid the process may no longer change them.
        // Setting the real, effective and saved ids together leaves no way back to root.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0 || ::geteuid() != kNobody)
            ::_exit(kDropFailed);
        part();
        const bool failed = ::testing::Test::HasFailure();
        // _exit runs no exit handlers and flushes no streams, so the output is flushed by hand.
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(failed ? kPartFailed : 0);
    }
    bool timedOut = false;
    const int status = waitForChild(pid, timedOut);
    // Comes before the assertions, since a failing ASSERT returns from the function at once.
    for (const QString &path : handOver)
        giveTo(path, 0);
    ASSERT_FALSE(timedOut) << "the part run as the user nobody did not end within " << kChildLimitMs << " ms";
    ASSERT_TRUE(WIFEXITED(status)) << "the part run as the user nobody ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    ASSERT_NE(WEXITSTATUS(status), kDropFailed) << "could not become the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the part run as the user nobody failed (its failures are printed above)";
}
