#pragma once

#include <cstddef>

// How a server shares the descriptors its process may hold between the
// connections it keeps open and the work of its handlers, which open files
// of their own (a calendar read opens every .ics file it reads). The rest of
// the process (its files, its threads' wake-up descriptors, the libraries')
// keeps what it holds now and a margin to grow: a thread or library that
// finds no descriptor left may end the process.
class DescriptorBudget
{
public:
    // How many connections may be open at once, at least one. `limit`: the
    // process's descriptor limit (-1: none); `held`: the descriptors it
    // holds besides the server's connections (-1: unknown); `workers`
    // handlers may run at once, each holding up to `perRequest` descriptors.
    static size_t connections(long limit, long held, int workers, int perRequest);

    // What the rest of the process may still open besides what it holds.
    static long margin(long limit);
};
