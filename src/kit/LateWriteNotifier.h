#pragma once

#include "platform/LateWriteRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;

// Tells the user, with a desktop notification naming the file, when a
// program of ours kept another program's save beside a file
// (`<name>.late-write-<date>-<time>`) because it is found nowhere else, and,
// naming the entry and both files, when a move left an entry in two files
// because another program saved one of them meanwhile (several listed at
// once in one notification): whichever program kept it listed it
// (LateWriteRecord), and this watches the list. What was listed before
// start() counts as told.
class LateWriteNotifier : public QObject
{
    Q_OBJECT
public:
    // Watches `listPath` (LateWriteRecord::path() when empty).
    explicit LateWriteNotifier(const QString &listPath = {}, QObject *parent = nullptr);
    ~LateWriteNotifier() override;

    void start();
    // Reads what was listed since the last look, on a background thread, and
    // then tells of each copy.
    void check();

    // The file a copy was kept beside and the copy's own name, as the
    // notification says them.
    static QString originalName(const QString &copyPath);

Q_SIGNALS:
    // Emitted for each copy told of, after its notification was sent.
    void told(const QString &copyPath);
    // Emitted for each entry told of as being in two files, after its
    // notification was sent.
    void toldInBoth(const QString &firstPath, const QString &secondPath, const QString &title);
    // Emitted after each look at the list, once what it found was told.
    void looked();

private:
    void watch();
    void tell(const QList<LateWriteRecord::Entry> &entries, qint64 offset);
    void tellInBoth(const QList<LateWriteRecord::Entry> &entries);

    QString m_listPath;
    qint64 m_offset = 0;
    bool m_reading = false;
    bool m_readAgain = false;
    QFileSystemWatcher *m_watcher = nullptr;
};
