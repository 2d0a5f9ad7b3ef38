#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>

// Shared by the socket client and server: the text of an errno value, the
// time left until a deadline in the form poll() takes.
namespace SocketSupport {

using Clock = std::chrono::steady_clock;

inline QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Milliseconds left until `deadline`, at least 0; rounded up, so that a
// wait until then does not end just before it and turn again at once.
inline int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::clamp<qint64>(left.count(), 0, 1 << 30));
}

} // namespace SocketSupport
