#pragma once

#include <QString>

#include <csignal>
#include <memory>

class ConfigStore;
class DaemonOptions;
class GtdStore;
class IndexUpdater;

// What halvornd sets up before it serves: its log, the signals that stop
// it, the configuration, the GTD folder and the index.
class DaemonSetup
{
public:
    // The log's level (from -v and HALVORN_LOG); Qt's messages and the
    // notices meant for the system log go into it, then the options' warnings.
    static void configureLogging(const DaemonOptions &options);
    // Signals are taken by sigwait on the main thread; every thread started
    // after this inherits the mask.
    static sigset_t blockStopSignals();
    // config.yaml, with --root over its roots; unreadable, the defaults for
    // this run, and the log says so.
    static void loadConfig(ConfigStore &config, const DaemonOptions &options);
    // A GTD folder that does not exist yet, with its Reminders and Checklists
    // folders and an empty Inbox.org and Archive.org; an existing one is left
    // as it is.
    static void createSkeleton(const QString &root);
    // The index and its writer thread (not started yet); null when the index
    // cannot be opened, and the daemon serves without one.
    static std::unique_ptr<IndexUpdater> openIndex(GtdStore &store, const QString &cacheDir);
};
