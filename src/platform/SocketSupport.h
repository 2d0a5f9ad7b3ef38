#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

// Shared by the socket client and server: the text of an errno value, the
// time left until a deadline in the form poll() takes, and the advice that
// lets a large buffer be backed by huge pages.
namespace SocketSupport {

using Clock = std::chrono::steady_clock;

inline QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Milliseconds left until `deadline`, at least 0.
inline int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::clamp<qint64>(left.count(), 0, 1 << 30));
}

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size)
// with huge pages. A reply of tens of megabytes written into fresh memory
// otherwise takes one page fault per 4 KiB, which can cost more than moving
// its bytes; with huge pages it takes one per 2 MiB. Only advice: where huge
// pages are off or unavailable nothing changes.
inline void adviseHugePages(void *data, std::size_t size)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace SocketSupport
