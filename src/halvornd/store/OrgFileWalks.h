#pragma once

#include "halvornd/store/GtdSettings.h"
#include "halvornd/store/WalkMemory.h"

#include <QList>
#include <QString>

#include <map>

// The org files the store indexes under each root, found by walking the
// roots, with what each walk saw kept for the next (WalkMemory), so that a
// sweep lists only the folders that changed since.
class OrgFileWalks
{
public:
    struct Found
    {
        QString path;
        QString relPath;
        int workspace;
        qint64 size = -1; // -1: not known yet
    };

    // The org files of the roots. `fresh`: every folder is listed (one that
    // cannot be listed now gives what the last walk found in it); else only
    // those that changed since the last walk, the others' files come from
    // its memory (with a size of -1), and a root where nothing changed is
    // not walked at all. Adds to `listed` the folders it listed and to
    // `folders` all it knows.
    QList<Found> enumerate(const GtdSettings &settings, bool fresh, qsizetype *listed = nullptr,
                           qsizetype *folders = nullptr);

    // Removes temporary files of our writers (halvornd, Tarsel) that were
    // killed before they could clean up, in every folder under the roots.
    static int removeStaleTemporaries(const GtdSettings &settings);

private:
    struct RootWalk
    {
        WalkMemory memory;  // what the last walk saw in each folder
        QList<Found> found; // and the files it found
    };
    std::map<QString, RootWalk> m_rootWalks; // by root
};
