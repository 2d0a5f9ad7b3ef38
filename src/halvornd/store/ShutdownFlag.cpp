/*
 * Keeps one process-wide atomic flag; its relaxed order publishes no other data between threads.
 */
#include "halvornd/store/ShutdownFlag.h"

#include <atomic>

namespace {
std::atomic<bool> raised{false};
}

void ShutdownFlag::raise()
{
    raised.store(true, std::memory_order_relaxed);
}

bool ShutdownFlag::isRaised()
{
    return raised.load(std::memory_order_relaxed);
}
