#pragma once

#include "halvornd/server/CacheFolder.h"
#include "halvornd/server/DaemonOptions.h"
#include "halvornd/store/GtdSettings.h"

#include <csignal>

class ConfigStore;
class GtdStore;
class IndexUpdater;
class QElapsedTimer;
class StopSignals;
class UnixSocketServer;

// The whole process: checks the cache folder, takes the single-instance
// lock, scans the roots, keeps the index current and serves the socket until
// SIGTERM or SIGINT.
class Daemon
{
public:
    explicit Daemon(DaemonOptions options)
        : m_options(std::move(options)), m_cache(m_options.cacheDir, m_options.socketPath)
    {
    }

    // The exit status: 0 for every normal end (also "another instance
    // runs"), 1 for a fatal start-up error.
    int run();

    // The GTD settings for this run (configuration, then --root).
    static GtdSettings settingsFor(const DaemonOptions &options);
    // Keeps freed memory in the process instead of handing it back at once:
    // the model, the index rows and large replies are rebuilt again and
    // again, and fresh pages from the system cost a fault each. Malloc on
    // transparent huge pages (MallocTunables) halves a first start of a large
    // tree; glibc reads that setting only when a program starts. Tarsel
    // starts halvornd with it. Started without it (by hand, by a service
    // manager), the program executes itself again, once, with it: even under
    // load, the second start costs less than the faults it saves. A
    // thread's heap also grows in large steps: by default it grows by the
    // page, one mprotect() each, and the scan's threads then queue on the
    // kernel's lock of the address space (about 30,000 calls at 100,000
    // headings). The reserve is address space; only touched pages count.
    // A few arenas, not one per thread (see limitMallocArenas): each arena
    // keeps its freed memory for itself, and every request runs on whichever
    // thread of the pool is free, so with an arena per thread the copies of
    // a large file an update makes land in a different arena each time, each
    // faulting in (and then keeping) fresh memory of its own.
    static void tuneMemory(char *argv[]);

private:
    // Starts the socket server: -1 when serving, else the exit status.
    int startServing(UnixSocketServer &server) const;
    // Serves the store until SIGTERM or SIGINT: the socket, the first scan,
    // the watchers. Returns the exit status when serving could not start;
    // after an orderly stop the process ends there, with status 0.
    int serve(GtdStore &store, ConfigStore &config, IndexUpdater *updater, StopSignals &stops,
              const QElapsedTimer &sinceStart) const;

    DaemonOptions m_options;
    CacheFolder m_cache;
};
