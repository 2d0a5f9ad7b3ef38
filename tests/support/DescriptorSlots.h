#pragma once

#include <QString>

// Descriptor numbers a process may still use under its limit. A new
// descriptor takes the lowest unused number, and fails (EMFILE) only when
// that number is at or above the limit; so a process that closed some of its
// low numbers has more room than its limit less its count of open ones.
class DescriptorSlots
{
public:
    // The limit under which exactly `free` numbers are unused, given the
    // process's descriptor folder (/proc/<pid>/fd or /proc/self/fd); -1 when
    // it cannot be read.
    static long limitLeaving(const QString &fdFolder, int free);
};
