#pragma once

#include <QString>
#include <vector>

class DaemonUnderTest;

// How long a probe waits for halvornd while clients that never read their
// replies queue up before it at a low descriptor limit: the daemon's soft
// limit is lowered (prlimit) to leave `freeDescriptors` unused numbers
// beneath it (how many it holds at rest depends on the machine: a thread
// each, for one), `nonReaders` clients ask for the task list and
// never read a byte of it, then one client asks for the counts.
class NonReaderProbe
{
public:
    struct Run
    {
        double probeMs = -1;      // -1: no answer within the bound
        bool answered = false;    // a success reply
        qint64 replyBytes = 0;    // size of the task list each non-reader asked for
        double busyCpuMs = 0;     // daemon CPU over the second after the probe, non-readers still there
        double idleCpuMs = 0;     // daemon CPU over the second after they left
        long limit = 0;           // the limit that left that many free
    };

    // Five runs, each on a daemon of its own in a temporary home, printed
    // one line each and then the range.
    static void report(int freeDescriptors, int nonReaders);
    // One run against `daemon`.
    static Run run(DaemonUnderTest &daemon, int freeDescriptors, int nonReaders);
};
