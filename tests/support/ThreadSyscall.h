#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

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

} // namespace ThreadSyscall
