#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

// Tells the user, with a desktop notification naming the file, when a
// program of ours kept another program's save beside a file
// (`<name>.late-write-<date>-<time>`) because it is found nowhere else:
// whichever program kept it listed it (LateWriteRecord), and this watches
// the list. Copies listed before start() count as told.
class LateWriteNotifier : public QObject
{
    Q_OBJECT
public:
    // Watches `listPath` (LateWriteRecord::path() when empty).
    explicit LateWriteNotifier(const QString &listPath = {}, QObject *parent = nullptr);
    ~LateWriteNotifier() override;

    void start();
    // Reads what was listed since the last look and tells of each copy.
    void check();

    // The file a copy was kept beside and the copy's own name, as the
    // notification says them.
    static QString originalName(const QString &copyPath);

Q_SIGNALS:
    // Emitted for each copy told of, after its notification was sent.
    void told(const QString &copyPath);

private:
    void watch();

    QString m_listPath;
    qint64 m_offset = 0;
    QFileSystemWatcher *m_watcher = nullptr;
};
