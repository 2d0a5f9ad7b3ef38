#pragma once

#include <QString>

#include <functional>

class WalkMemory;

// The folders and files under a GTD root as every part of halvornd sees
// them: the scan, the watcher, the clean-up of temporary files and the
// area rename.
//
// - Names starting with '.' (hidden files and folders, editor locks, our
//   temporaries), editor backups ending in '~' and autosaves '#…#' are
//   never reported and hidden folders are never entered.
// - Symbolic links are followed: a linked file is reported under the path
//   of its link, a linked folder is entered once (device and inode), so a
//   loop of links ends and a folder linked twice is seen once.
// - What a link leads to outside the root is reported with `outsideRoot`
//   set: it may be read, never written through.
// - A folder link that leads to "/", to the home folder or to a folder
//   holding the root is not followed (and named in the log once): it would
//   bring in every file of the machine or of the user. Nor is any folder
//   entered that holds the root however it is reached (a bind mount, a
//   link through /proc), by device and inode, nor any folder on a pseudo
//   file system (/proc, /sys, /dev and their kin), by file-system type.
// - Folders are listed and their names looked at on helper threads, each
//   waited for at most BoundedFileAccess's bound: a folder (a mount point,
//   a linked folder) whose file system does not answer is given up on
//   alone, named in the log, and not looked at again until the look left
//   waiting returns. A walk with memory reports what the last walk found
//   in it (files without a size) and counts as incomplete, so that the
//   next walk looks again. So does a folder that cannot be listed for now
//   (short of descriptors or memory, an I/O error), named in the log; one
//   that is gone, not a folder or not to be read holds nothing.
// - Once the daemon is stopping (ShutdownFlag), a walk ends where it is.
// - Names come in byte order; a folder before what it holds.
class FolderWalk
{
public:
    struct Item
    {
        QString path;             // through links, as the user names it
        QString rel;              // relative to the root; "" for the root itself
        qint64 size = 0;          // files: their size (-1: not known)
        bool outsideRoot = false; // reached through a link that leaves the root
    };
    // Returns false to leave a folder (and everything below it) out.
    using FolderRule = std::function<bool(const Item &folder)>;
    using FileVisit = std::function<void(const Item &file)>;

    explicit FolderWalk(QString root);

    // Calls `enter` for every folder, the root first, and `file` for every
    // regular file of the folders entered. `enter` may be empty (every
    // folder is entered), and so may `file`. With `memory`, a folder
    // unchanged since the memory's last walk is not listed again: its files
    // come from the memory, only those it keeps, with a size of -1.
    void run(const FolderRule &enter, const FileVisit &file = {}, WalkMemory *memory = nullptr) const;

    // A name that no walk reports (hidden, backup, autosave).
    static bool isSkippedName(const QString &name);

private:
    QString m_root;
};
