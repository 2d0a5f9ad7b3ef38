#pragma once

#include "platform/ChildProcess.h"

#include <QString>

#include <chrono>
#include <memory>

// A folder whose files stop answering on demand, as a network folder does
// when its server goes away: a FUSE mount (the stalling_folder program) of
// a backing folder, read-only unless made writable. While stalled, every open and read of a file
// in it waits until release(); listing it and the files' attributes still
// answer, but for a folder stalled with stallFolder(), whose attributes and
// listing wait until release(), and for the other waits below. Where the machine allows no FUSE mount, isMounted() is false and
// why() says why. Released and unmounted when it goes out of scope, before
// the home that holds it.
class StallingFolder
{
public:
    enum class Access { ReadOnly, Writable };
    // Mounts `backing` at `mountPoint` (both created when missing); a
    // writable folder's files can be written, made, renamed and removed.
    StallingFolder(const QString &backing, const QString &mountPoint, Access access = Access::ReadOnly);
    ~StallingFolder();
    StallingFolder(const StallingFolder &) = delete;
    StallingFolder &operator=(const StallingFolder &) = delete;

    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }

    // Opens and reads of every file wait from now on.
    void stall();
    // The attributes (stat) and the listing of the folder `name` (a path
    // in the mount, "/" for the mount itself) wait from now on.
    void stallFolder(const QString &name);
    // The attributes of every name in the folder `name` wait from now on
    // (the folder's own answer).
    void stallNamesIn(const QString &name);
    // A look at the file system itself (statfs) waits from now on.
    void stallFileSystem();
    // The steps of a write named in `steps` wait from now on: words among
    // "create", "write", "fsync", "attr" (mode, owner, times, extended
    // attributes) and "rename"; empty: every step. Reads keep answering.
    // With "silence" among them, the attributes and opens of the name the
    // first rename from then on gave wait after it. Called again, the steps named before and
    // not now go on.
    void stallWrites(const QString &steps = QString());
    // Listings tell no kinds of names from now on (d_type unknown), as
    // some network file systems' do; release() leaves this as it is.
    void tellNoKinds();
    // One step of writing a file (made writable) waits from now on, for
    // every file, as stallWrites() with that step's word.
    enum class WriteStep { Create, Write, Sync, Rename };
    void stallWrites(WriteStep step);
    // Waits until that step of some file's writing has begun to wait; false
    // when none did within `within`.
    bool waitForStalledWrite(WriteStep step, std::chrono::milliseconds within = std::chrono::seconds(60)) const;
    // Ends every kind of wait.
    void release();
    // Waits until a look at `name` (a path in the folder, "/x.org") has
    // begun to wait; false when none did within `within`.
    bool waitForStalledLook(const QString &name, std::chrono::milliseconds within = std::chrono::seconds(60)) const;
    // Waits until a step `what` ("rename", "fsync", …) of any name has begun
    // to wait; false when none did within `within`.
    bool waitForStalledStep(const QString &what, std::chrono::milliseconds within = std::chrono::seconds(60)) const;
    // How many looks at `name` have begun to wait so far.
    int stalledLooks(const QString &name) const;

private:
    QString m_mountPoint;
    QString m_control;
    QString m_folderControl;
    QString m_namesControl;
    QString m_statfsControl;
    QString m_untoldControl;
    QString m_writeControl;
    QString m_log;
    std::unique_ptr<ChildProcess> m_server;
    bool m_mounted = false;
    QString m_why;
};
