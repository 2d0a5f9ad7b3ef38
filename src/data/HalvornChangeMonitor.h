#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QFileSystemWatcher;

// Hears halvornd say that its data changed, whoever changed it (Tarsel, an
// editor, a sync tool), and tells the rest of Tarsel through the one signal
// every page, badge and count already follows.
//
// After each batch of changed org files halvornd updates its index
// (halvorn.db, written in place) and renames a new metrics file (gtd.json)
// over the old one, both in its cache folder. The monitor watches the index
// and the folder (a rename shows there), compares the two files' stamps
// (size, modification time, inode) with the last ones seen, so other files
// in the folder do not count. After the last event of a burst it asks
// halvornd (gtd metrics, in the background) which data it serves: the run
// (`started_at`) and the count of changes since that run's first scan
// (`generation`). Only when that pair differs from the last one seen is one
// bulk change announced through GTDOps: the read cache is emptied and
// gtdDataDidChange posted. So halvornd's own writes at its start (creating
// the index, filling it, the metrics file, the checkpoint) cost no reload;
// before any pair was seen, a run still at generation 0 holds the data of
// its first scan, which every screen loaded from. When halvornd does not
// answer, or answers without the pair, every burst is announced. It never
// polls on a timer of its own.
class HalvornChangeMonitor : public QObject
{
    Q_OBJECT
public:
    // Watches `cacheDir` (halvornd's cache folder, ~/.cache/halvorn when
    // empty) once start() is called.
    explicit HalvornChangeMonitor(const QString &cacheDir = {}, QObject *parent = nullptr);
    ~HalvornChangeMonitor() override;

    // The application's monitor, living on the main thread.
    static HalvornChangeMonitor &shared();
    static QString defaultCacheDir();

    // Begins watching; the files as they are now count as seen.
    void start();
    void stop();
    bool isWatching() const;
    QString cacheDir() const { return m_cacheDir; }

    // How long a burst of events may last before it is announced.
    void setDebounceInterval(int milliseconds);

    // How many times halvornd was asked after a burst, and whether nothing
    // is waiting: no burst in progress, no question out or queued.
    quint64 checksDone() const { return m_checksDone; }
    bool isSettled() const { return !m_debounce.isActive() && !m_checking && !m_checkAgain; }

Q_SIGNALS:
    // Emitted with each announcement (gtdDataDidChange follows on the main
    // thread).
    void changeAnnounced();

private:
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };
    // Which data halvornd serves: its run and the changes since its first scan.
    struct DataVersion {
        qint64 startedAt = 0;
        qint64 generation = 0;
        bool operator==(const DataVersion &) const = default;
    };
    static Stamp stampOf(const QString &path);
    static std::optional<DataVersion> askVersion(const QString &socketPath);
    void rearm();
    void onEvent();
    void check();
    void checked(const std::optional<DataVersion> &version);
    void announce();

    QString m_cacheDir;
    QString m_indexPath;
    QString m_metricsPath;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_debounce;
    Stamp m_index;
    Stamp m_metrics;
    std::optional<DataVersion> m_seen;
    bool m_checking = false;
    bool m_checkAgain = false; // a burst ended while halvornd was being asked
    quint64 m_checksDone = 0;
};
