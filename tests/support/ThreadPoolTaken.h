#pragma once

#include <functional>

// Runs `work` on the calling thread while every thread of Qt's global
// thread pool is taken, and says whether it finished without the pool.
// Should the work wait for the pool after all, the pool is let go after a
// while, and this returns false instead of hanging.
bool doneWithoutThreadPool(const std::function<void()> &work);
