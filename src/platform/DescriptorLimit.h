#pragma once

// How many files a process may hold open. The desktop usually starts
// programs with a soft limit of 1024 (some with 128) under a much higher hard
// limit; a daemon that serves many clients and opens the user's files beside
// them raises its own soft limit as far as it is allowed.
class DescriptorLimit
{
public:
    // Raises the soft limit to the hard limit; the soft limit in force
    // afterwards (the old one when it cannot be raised).
    static long raiseToHard();
    // The soft limit in force now.
    static long current();
    // How many descriptors the process holds open now; `limit` when not one
    // is left to count them with, -1 when they cannot be counted.
    static long openNow(long limit);
    // Below this limit a daemon does not start: its own threads take a
    // descriptor each for their event loops, and a thread that finds none
    // ends the process.
    static constexpr long leastToServe = 32;
};
