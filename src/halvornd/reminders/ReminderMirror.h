#pragma once

#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/server/BridgeLink.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class ConfigStore;
class GtdStore;

// The Reminders mirror: keeps `<write root>/Reminders/<list>.org` in line
// with each list of integrations.reminders.enabled_lists through
// halvorn-bridge, and deletes the mirror files of lists no longer enabled
// (only files marked as mirrors). Refreshes at start, every sync_interval
// seconds, after a change of the enabled lists and after a write-back, on a
// thread of its own; file writes take the daemon's writer lock. It also
// re-reads config.yaml every two seconds, since Tarsel rewrites its
// enabled_lists block as text behind our back.
class ReminderMirror
{
public:
    ReminderMirror(GtdStore &store, ConfigStore &config, BridgeLink link, std::mutex &writerLock);
    ~ReminderMirror();
    ReminderMirror(const ReminderMirror &) = delete;
    ReminderMirror &operator=(const ReminderMirror &) = delete;

    void start();
    void stop();
    // Asks the thread for a refresh soon.
    void requestRefresh();

    // One refresh, on the calling thread.
    void refresh();

    // The write-back for GtdChanges: mirrored changes go to the bridge first.
    GtdChanges::WriteBack writeBack();

private:
    struct Planned
    {
        QString name;     // as enabled
        QString fileName; // its mirror file
        QString title;    // the bridge's list title ("" when the bridge has no such list)
        QString listId;
        bool fetched = false;
        QJsonValue reminders;
    };

    void run();
    std::chrono::seconds interval() const;
    QString mirrorFolder() const;
    bool fetch(QList<Planned> &planned);
    void writeFile(const QString &folder, const Planned &list);
    void removeOrphans(const QString &folder, const QList<Planned> &planned);
    void noteBridge(bool reachable, const QString &error);
    bool stopping();

    GtdStore &m_store;
    ConfigStore &m_config;
    BridgeLink m_link;
    std::mutex &m_writerLock;

    // Write-backs so far; a refresh whose reminders were fetched before the
    // latest one fetches again instead of writing old text.
    std::atomic<quint64> m_writeBacks{0};
    std::mutex m_refreshMutex; // one refresh at a time
    quint64 m_refreshes = 0;   // refreshes ended, under m_refreshMutex
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    bool m_bridgeDown = false;
    std::thread m_thread;
};
