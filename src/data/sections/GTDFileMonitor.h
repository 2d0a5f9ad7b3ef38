#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;

// Watches one file for changes: the first of its candidate paths that
// exists when it is armed. halvornd replaces some files by renaming a new
// one over them, so after each event the watch is put back on the path.
class GTDFileMonitor : public QObject
{
    Q_OBJECT
public:
    explicit GTDFileMonitor(QStringList candidates, QObject *parent = nullptr);

    // Watches the first existing candidate; false when none exists.
    bool arm();
    bool isActive() const;
    QString watchedPath() const { return m_watched; }
    // Stops watching for good; arm() does nothing afterwards.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void changed();

private:
    void onFileChanged(const QString &path);

    QStringList m_candidates;
    QString m_watched;
    QFileSystemWatcher *m_watcher = nullptr;
    bool m_cancelled = false;
};
