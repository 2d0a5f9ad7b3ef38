#pragma once

#include "data/sections/GTDMetrics.h"
#include "data/sections/GTDTask.h"
#include "data/sections/TaskState.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace SQLite {
class Database;
class Statement;
}

// Tarsel's read-only view of halvornd's index ~/.cache/halvorn/halvorn.db:
// one read-only connection, kept for the life of the process and used by one
// caller at a time, answering the queries of the GTD sections panel. No busy
// time-out is set, so a read that meets a locked database fails at once.
// Tarsel never writes to the index.
//
// When the file cannot be opened, every query gives nothing. An index that
// did not exist yet is opened once it appears (halvornd creates it at its
// start); the open failure is logged once only. An index replaced at the
// path (halvornd makes a new one when its cache folder was removed) is
// noticed by its device and inode at the next read, which opens the new one.
class HalvornDB
{
public:
    // Opens `path` at once (a missing file leaves it unconnected).
    explicit HalvornDB(const QString &path);
    ~HalvornDB();
    HalvornDB(const HalvornDB &) = delete;
    HalvornDB &operator=(const HalvornDB &) = delete;

    // The instance for ~/.cache/halvorn/halvorn.db, created on first use.
    static HalvornDB &shared();
    static QString defaultPath();

    QString dbPath() const { return m_path; }
    // Whether a connection is open; tries again when the file has appeared.
    bool isConnected();

    std::optional<GTDMetrics> getMetrics();
    QList<GTDTask> getTasksByState(TaskState state, int limit);
    QList<GTDTask> getOverdueTasks();
    QList<GTDTask> getInboxTasks();
    QList<GTDTask> getProjectTasks();
    QList<GTDTask> getDoneTasks();
    // Tasks whose title contains `text` (taken literally), by title.
    QList<GTDTask> searchTasks(const QString &text, int limit);

private:
    using Binder = std::function<void(SQLite::Statement &)>;

    // Callers hold m_mutex.
    void openLocked();
    // Opens the index again when the file at the path is no longer the one
    // open (removed, or another file in its place).
    void followReplacedLocked();
    QList<GTDTask> fetchTasks(const char *sql, const Binder &bind, const QString &failureLine);

    const QString m_path;
    std::mutex m_mutex;
    std::unique_ptr<SQLite::Database> m_db;
    bool m_failureLogged = false;
    // The file at the path when it was opened: its device and inode.
    quint64 m_device = 0;
    quint64 m_inode = 0;
};
