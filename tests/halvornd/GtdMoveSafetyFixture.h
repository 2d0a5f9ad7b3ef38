#pragma once

// What the tests of moves beside other programs' saves share: saves as
// editors make them, and the daemon's own objects over a small tree of two
// files (Inbox.org and house.org) in a temporary home.
#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/gtd/MoveFollowUp.h"
#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/store/RecentMoves.h"
#include "platform/LateWriteRecord.h"

#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <unistd.h>


namespace {

// Saves as an editor does: a new file renamed over the old one, or the file
// truncated and written in place.
enum class Save { Rename, InPlace };

inline bool editorSave(const QString &path, const QByteArray &bytes, Save how)
{
    const QByteArray local = QFile::encodeName(path);
    const QByteArray temp = local + ".editor~";
    const bool rename = how == Save::Rename;
    const int fd = rename ? ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                          : ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    return whole && (!rename || ::rename(temp.constData(), local.constData()) == 0);
}

// An editor that re-reads the file before it saves in place, and notices
// when the file it read was replaced before its save opened it (as an editor
// warns "changed on disk"): it then reads again rather than write an older
// read over another program's save. `file` identifies the file `bytes` were
// read from.
struct EditorRead
{
    QByteArray bytes;
    ino_t file = 0;
};

inline EditorRead readBeforeSave(const QString &path)
{
    EditorRead read;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return read;
    struct stat st {};
    char buf[65536];
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0) {
        read.file = st.st_ino;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            read.bytes.append(buf, int(n));
    }
    ::close(fd);
    if (n < 0)
        read = EditorRead{};
    return read;
}

enum class Saved { Yes, No, ReplacedSinceRead };

// A careful editor saving by rename: it writes its new text beside the file
// and renames it into place only when the file is still the one it read
// (which leaves a moment between its look and its rename, as every editor
// that saves by rename has).
inline Saved renameOverRead(const QString &path, const EditorRead &read, const QByteArray &bytes)
{
    const QByteArray local = QFile::encodeName(path);
    const QByteArray temp = local + ".editor~";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Saved::No;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    struct stat st {};
    if (!whole || ::stat(local.constData(), &st) != 0 || st.st_ino != read.file) {
        ::unlink(temp.constData());
        return whole ? Saved::ReplacedSinceRead : Saved::No;
    }
    return ::rename(temp.constData(), local.constData()) == 0 ? Saved::Yes : Saved::No;
}

inline Saved saveOverRead(const QString &path, const EditorRead &read, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Saved::No;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_ino != read.file) {
        ::close(fd);
        return Saved::ReplacedSinceRead;
    }
    const bool whole = ::ftruncate(fd, 0) == 0
                       && ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    return whole ? Saved::Yes : Saved::No;
}

class GtdMoveFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        ASSERT_TRUE(home.writeFile("GTD/Inbox.org", "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"
                                                    "* TODO Call Ann\n:PROPERTIES:\n:ID: t-call\n:END:\n"
                                                    "* TODO Quick capture\n"));
        ASSERT_TRUE(home.writeFile("GTD/house.org", "* PROJECT Paint fence [0/0]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"));
        start();
    }

    void start()
    {
        GtdSettings settings;
        settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath("GTD")});
        store = std::make_unique<GtdStore>(settings);
        store->scanAll();
        changes = std::make_unique<GtdChanges>(*store);
    }

    // The id a client holds for the heading titled `title` of Inbox.org.
    QString inboxId(const QString &title) const
    {
        const OrgDocument doc(home.readFile("GTD/Inbox.org"));
        const QStringList ids = OrgIds::ids(doc, QStringLiteral("default"), QStringLiteral("Inbox.org"));
        for (int h = 0; h < doc.headingCount(); ++h)
            if (doc.title(h) == title)
                return ids.value(h);
        return {};
    }

    // When a look last found the moved entry in the destination (0: none).
    qint64 lastSeenInDest()
    {
        qint64 seen = 0;
        for (const RecentMoves::Move &m : store->recentMoves().live())
            seen = std::max(seen, m.seenInDestAtNs);
        return seen;
    }

    // Makes the race window of every recent move end at the last look that
    // found its entry in the destination.
    void endRaceWindowAtLastLook()
    {
        RecentMoves &moves = store->recentMoves();
        for (RecentMoves::Move m : moves.live()) {
            ASSERT_GT(m.seenInDestAtNs, 0);
            m.wroteAtNs = m.seenInDestAtNs - moves.raceWindowMs * 1000000;
            m.movedAtNs = std::min(m.movedAtNs, m.wroteAtNs);
            moves.update(m);
        }
    }

    // Moves every time the recent moves hold back by `ns`, as if that long
    // had passed since (file times stay as they are).
    void moveTimesBack(qint64 ns)
    {
        RecentMoves &moves = store->recentMoves();
        for (RecentMoves::Move m : moves.live()) {
            for (qint64 *t : {&m.movedAtNs, &m.wroteAtNs, &m.destChangedAtNs, &m.sourceChangedAtNs, &m.seenInDestAtNs,
                              &m.settledLookAtNs, &m.seenOutOfSourceAtNs, &m.lastChangeAtNs})
                *t -= *t > 0 ? ns : 0;
            moves.update(m);
        }
    }

    // Waits until the clock that stamps file changes (a coarser one) has
    // passed `ns`, so that a change made now is stamped later than it.
    static void waitForFileClockPast(qint64 ns)
    {
        for (;;) {
            timespec ts{};
            clock_gettime(CLOCK_REALTIME_COARSE, &ts);
            if (qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec > ns)
                return;
            std::this_thread::yield();
        }
    }

    // The error code of a refile into p-fence; "" on success.
    QString refile(const QString &taskId)
    {
        try {
            changes->refileTask(Params(QJsonObject{{"task_id", taskId}, {"project_id", "p-fence"}}));
            return {};
        } catch (const RequestError &e) {
            return e.code();
        }
    }

    int copies(const QByteArray &text) const
    {
        return int(home.readFile("GTD/Inbox.org").count(text) + home.readFile("GTD/house.org").count(text));
    }

    TempHome home;
    std::unique_ptr<GtdStore> store;
    std::unique_ptr<GtdChanges> changes;
};

} // namespace
