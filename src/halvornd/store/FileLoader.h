#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/store/FileSnapshot.h"
#include "halvornd/store/GtdSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

// Turns the bytes of one org file into a FileSnapshot: parses it and reads
// every task heading into a TaskEntry.
class FileLoader
{
public:
    struct Source
    {
        QString path;          // absolute, as in replies
        QString relPath;
        int workspace = 0;
        QByteArray bytes;
        OrgFileFingerprint fingerprint;
        QDateTime modified;
        // `bytes` already parsed (by the editor that made them), taken as
        // the snapshot's document when it was parsed with the keywords the
        // file's setup files give; otherwise the bytes are parsed anew.
        std::shared_ptr<const OrgDocument> parsed;
    };

    // Per entry id: the hash of its text and when that text was first seen.
    using Stamps = QHash<QString, std::pair<QByteArray, QDateTime>>;

    // `previous` (may be null) is the snapshot this file replaces: entries
    // whose text is unchanged keep their updatedAt. Without one, every entry
    // takes the file's modification time, until applyStoredStamps().
    static std::shared_ptr<FileSnapshot> load(const Source &source, const GtdSettings &settings,
                                              const FileSnapshot *previous);

    // Gives the entries of a snapshot loaded without `previous` what the
    // index of an earlier run recorded, so a restart does not make every
    // entry look changed: the recorded time where the recorded hash
    // matches, else `now`.
    static void applyStoredStamps(FileSnapshot &snapshot, const Stamps &stored, const QDateTime &now);

    // The configured area whose folder holds a file (longest prefix).
    static QString folderArea(const QString &relPath, const GtdSettings &settings);
};
