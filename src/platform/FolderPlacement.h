#pragma once

#include <QString>

// Whether a folder can stand at a full, clean path: one is there already,
// something else is there, or it is missing and would be created under its
// nearest existing parent, which must then be a folder we may write to. The
// daemon checks a GTD root with it before it takes the root, and the set-up
// screens check a typed folder with it before they send it.
struct FolderPlacement
{
    enum class Kind {
        existingFolder,    // a folder is there
        notAFolder,        // a file (or other non-folder) is there
        creatable,         // missing; its nearest existing parent is a folder we may write to
        parentNotAFolder,  // missing; its nearest existing parent is no folder
        parentNotWritable, // missing; its nearest existing parent is a folder we may not write to
    };

    Kind kind = Kind::existingFolder;
    // The nearest existing parent of a missing folder; empty otherwise.
    QString parent;

    static FolderPlacement of(const QString &path);
    // Whether we may create entries in `folder` (write and search rights).
    static bool mayWriteInto(const QString &folder);
};
