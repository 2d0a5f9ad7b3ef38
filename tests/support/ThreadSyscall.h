#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <sys/types.h>
#include <thread>

// What a thread of this process waits in, from the kernel's view of it: a
// test that must act once another thread waits (for a lock, a join, a
// retry's pause) looks for that wait instead of pausing for a while.
namespace ThreadSyscall {

// The system call thread `tid` of this process is in (a number of
// <sys/syscall.h>); -1 while it runs or when that cannot be read.
inline long blockedIn(pid_t tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool number = false;
    const long call = file.readAll().split(' ').value(0).trimmed().toLong(&number);
    return number ? call : -1;
}

// Waits until thread `tid` is in one of `calls`, or `within` passed;
// whether it got there.
inline bool waitUntilBlockedIn(pid_t tid, std::initializer_list<long> calls,
                               std::chrono::milliseconds within = std::chrono::seconds(20))
{
    const auto in = [&] { return std::ranges::find(calls, blockedIn(tid)) != calls.end(); };
    const auto until = std::chrono::steady_clock::now() + within;
    // Answers from the look that found it there: a thread that pauses and
    // runs in turns (a retry loop) may have left the call by a second look.
    for (;;) {
        if (in())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace ThreadSyscall
