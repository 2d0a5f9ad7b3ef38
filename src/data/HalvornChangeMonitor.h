#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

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
// in the folder do not count, and after the last event of a burst announces
// one bulk change through GTDOps: the read cache is emptied and
// gtdDataDidChange posted. It never reads or polls on a timer of its own.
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
    static Stamp stampOf(const QString &path);
    void rearm();
    void onEvent();
    void announce();

    QString m_cacheDir;
    QString m_indexPath;
    QString m_metricsPath;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_debounce;
    Stamp m_index;
    Stamp m_metrics;
};
