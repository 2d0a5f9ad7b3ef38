#pragma once

#include "data/sections/GTDTask.h"
#include "data/sections/GTDWriteResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Moves finished entries into Archive.org. Each entry is found by its DONE
// heading (at its recorded line, or, when the file changed since, wherever
// the heading now stands) and copied whole into the archive first; only
// then is it cut from its file, and only when its text is still the text
// that was copied. An entry whose removal fails is taken out of the archive
// again, so no entry ever stands in both files after a run, and a later run
// never archives it twice. Every write is atomic and keeps all other bytes.
class DoneEntryArchiver
{
public:
    // `records` in the order their entries join the archive; only files
    // inside `gtdRoot` are touched. `stamp` is the CLOSED time for entries
    // that have none.
    static GTDWriteResult archive(const QList<GTDTask> &records, const QString &archivePath,
                                  const QString &gtdRoot, const QString &stamp);

private:
    struct Entry
    {
        int record = 0;
        qsizetype line = 0;      // heading line, 0-based
        QByteArray original;     // the entry's bytes in its file
        QByteArray archived;     // its text in the archive
    };
    struct Source
    {
        QString path;
        QList<int> records;
        QList<Entry> entries;    // outermost entries only
        QList<int> nested;       // records inside one of `entries`
    };

    static void locate(Source &source, const QList<GTDTask> &records, const QString &stamp,
                       GTDWriteResult &result);
    // Cuts the entries out of the file; the records whose entries could not
    // be removed come back.
    static QList<int> removeFromSource(const Source &source, const QList<GTDTask> &records,
                                       GTDWriteResult &result);
    static bool appendToArchive(const QString &archivePath, const QByteArray &block, QByteArray *before,
                                GTDWriteResult &result);
    static void takeBackFromArchive(const QString &archivePath, const QByteArray &before,
                                    const QByteArray &written, const QByteArray &kept,
                                    const QStringList &titles, GTDWriteResult &result);
};
