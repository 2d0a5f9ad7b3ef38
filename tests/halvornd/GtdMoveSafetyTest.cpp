// Moves between files while other programs save either file: the entry is
// never lost from both files and never answered as moved while it is in both.
// The daemon's own objects run in this process, so another program's save can
// be staged at the exact moment between the two writes, or raced from a thread.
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

bool editorSave(const QString &path, const QByteArray &bytes, Save how)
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

EditorRead readBeforeSave(const QString &path)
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
Saved renameOverRead(const QString &path, const EditorRead &read, const QByteArray &bytes)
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

Saved saveOverRead(const QString &path, const EditorRead &read, const QByteArray &bytes)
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

class GtdMoveSafetyTest : public ::testing::Test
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

// An editor that read the destination before the move saves it (with a
// change of its own) right after the move wrote it: the entry is not taken
// from the source, and the answer is a conflict.
TEST_F(GtdMoveSafetyTest, ADestinationSavedFromAnOlderReadKeepsTheEntryInTheSource)
{
    for (const Save how : {Save::Rename, Save::InPlace}) {
        SCOPED_TRACE(how == Save::Rename ? "rename" : "in place");
        SetUp();
        const QByteArray older = home.readFile("GTD/house.org");
        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        changes->writer().afterDestinationWritten = [&] {
            editorSave(home.filePath("GTD/house.org"), older + "Editor's note.\n", how);
        };
        EXPECT_EQ(refile(QStringLiteral("t-milk")), "conflict");
        EXPECT_EQ(home.readFile("GTD/house.org"), older + "Editor's note.\n");
        EXPECT_EQ(home.readFile("GTD/Inbox.org"), inbox);
    }
}

// The same save landing after the source was written: the entry is written
// into the destination again, beside the editor's change.
TEST_F(GtdMoveSafetyTest, ADestinationSavedFromAnOlderReadAfterTheSourceWriteGetsTheEntryBack)
{
    const QByteArray older = home.readFile("GTD/house.org");
    changes->writer().afterSourceWritten = [&] {
        editorSave(home.filePath("GTD/house.org"), older + "Editor's note.\n", Save::Rename);
    };
    EXPECT_EQ(refile(QStringLiteral("t-milk")), "conflict");
    const QByteArray house = home.readFile("GTD/house.org");
    EXPECT_TRUE(house.contains("Editor's note.\n"));
    EXPECT_EQ(house.count("* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"), 1) << house.constData();
    EXPECT_EQ(copies("Buy milk"), 1);
}

// A careful editor saving the source by rename read it and looked at it
// before the move wrote it, and renames its text into place only after: the
// entry comes back into the source with the editor's change. Moved out of the
// source (and back into it later), it was left in both files, and then twice
// in the source with one :ID:. The move is a conflict, and the entry is in
// the source only, beside the editor's change.
TEST_F(GtdMoveSafetyTest, ASourceRenamedIntoPlaceFromAReadBeforeTheMoveLeavesTheEntryInOnePlace)
{
    const QString path = home.filePath("GTD/Inbox.org");
    const QByteArray local = QFile::encodeName(path);
    const QByteArray temp = local + ".editor~";
    bool looked = false;
    bool renamed = false;
    changes->writer().afterDestinationWritten = [&] {
        const EditorRead read = readBeforeSave(path);
        QFile text(QFile::decodeName(temp));
        if (!text.open(QIODevice::WriteOnly) || text.write(read.bytes + "Editor's note.\n") < 0)
            return;
        text.close();
        struct stat st {};
        looked = ::stat(local.constData(), &st) == 0 && st.st_ino == read.file;
    };
    changes->writer().afterSourceWritten = [&] { renamed = ::rename(temp.constData(), local.constData()) == 0; };
    EXPECT_EQ(refile(QStringLiteral("t-milk")), "conflict");
    ASSERT_TRUE(looked);
    ASSERT_TRUE(renamed);
    const QByteArray inbox = home.readFile("GTD/Inbox.org");
    EXPECT_TRUE(inbox.contains("Editor's note.\n"));
    EXPECT_EQ(inbox.count(":ID: t-milk\n"), 1);
    EXPECT_EQ(copies(":ID: t-milk\n"), 1) << "Inbox.org:\n" << inbox.constData() << "house.org:\n"
                                          << home.readFile("GTD/house.org").constData();

    // Asked again, with nobody saving, the move goes through: one copy.
    changes->writer().afterDestinationWritten = nullptr;
    changes->writer().afterSourceWritten = nullptr;
    EXPECT_EQ(refile(QStringLiteral("t-milk")), "");
    EXPECT_EQ(copies(":ID: t-milk\n"), 1);
    EXPECT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), 1);
}

// An entry left in both files by an earlier fault (or by hand) is never
// moved into the file that already holds it: two entries with one :ID: in a
// file are what a move must not make.
TEST_F(GtdMoveSafetyTest, AnEntryIsNeverAddedToAFileThatHoldsItsIdAlready)
{
    const QByteArray house = "* PROJECT Paint fence [0/1]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                             "** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n";
    ASSERT_TRUE(home.writeFile("GTD/house.org", house));
    ASSERT_TRUE(home.writeFile("GTD/Inbox.org", "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    start();
    const QString code = refile(QStringLiteral("t-milk"));
    EXPECT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), 1) << code.toStdString();
    EXPECT_EQ(home.readFile("GTD/Inbox.org").count(":ID: t-milk\n") + home.readFile("GTD/house.org").count(":ID: t-milk\n"),
              2);
}

// Edits of the source between the two writes after which the entry cannot be
// found by its id any more: the move is a conflict, the copy leaves the
// destination again, and the source keeps the user's edit.
TEST_F(GtdMoveSafetyTest, AnEntryThatCannotBeFoundAgainInTheSourceIsNeverLeftInBothFiles)
{
    struct Case
    {
        const char *name;
        QString title;     // of the moved entry
        QByteArray from, to; // the edit of Inbox.org between the two writes
        QByteArray marker;   // text of the moved entry that must stay exactly once
    };
    const std::vector<Case> cases = {
        {"renamed, without an id", QStringLiteral("Quick capture"), "* TODO Quick capture\n",
         "* TODO Quick capture, renamed\n", "Quick capture"},
        {"a line between the heading and its drawer", QStringLiteral("Buy milk"), "* TODO Buy milk\n",
         "* TODO Buy milk\nTwo litres.\n", "Buy milk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QByteArray house = home.readFile("GTD/house.org");
        const QString id = inboxId(c.title);
        ASSERT_FALSE(id.isEmpty());
        int calls = 0;
        changes->writer().afterDestinationWritten = [&] {
            if (calls++ == 0)
                editorSave(home.filePath("GTD/Inbox.org"), home.readFile("GTD/Inbox.org").replace(c.from, c.to),
                           Save::InPlace);
        };
        const QString code = refile(id);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(code == "conflict" || code == "not_found") << code.toStdString();
        EXPECT_EQ(home.readFile("GTD/house.org"), house);
        EXPECT_TRUE(home.readFile("GTD/Inbox.org").contains(c.to));
        EXPECT_EQ(copies(c.marker), 1);
    }
}

// Racing editors: a thread saves one of the two files while moves run. A
// save of the destination is made from a read taken during the move (the
// editor's buffer is older than the move's write) and lands before the move
// has looked at the destination a last time (a save after that would replace
// a finished move, as it replaces any finished change); a save of the source
// re-reads it and adds a line, in place, reading again when the move replaced
// the file after that read (written anyway, the older read would put the
// moved entry back after the move finished, which no move can see). After 30
// moves each entry is in exactly one file and no editor's line is lost.
TEST_F(GtdMoveSafetyTest, MovesRacingAnEditorNeitherLoseNorDoubleAnEntry)
{
    struct Race
    {
        const char *name;
        const char *file;
        Save how;
        bool stale;
    };
    for (const Race &race : {Race{"destination from an older read, by rename", "GTD/house.org", Save::Rename, true},
                             Race{"destination from an older read, in place", "GTD/house.org", Save::InPlace, true},
                             Race{"source re-read and saved in place", "GTD/Inbox.org", Save::InPlace, false},
                             Race{"source re-read and saved by rename (careful-rename)", "GTD/Inbox.org", Save::Rename, false},
                             Race{"destination re-read and saved by rename (careful-rename)", "GTD/house.org", Save::Rename,
                                  false}}) {
        SCOPED_TRACE(race.name);
        QByteArray inbox;
        for (int n = 0; n < 30; ++n)
            inbox += "* TODO Capture " + QByteArray::number(n) + " item\n";
        ASSERT_TRUE(home.writeFile("GTD/Inbox.org", inbox));
        ASSERT_TRUE(home.writeFile("GTD/house.org", "* PROJECT Paint fence\n:PROPERTIES:\n:ID: p-fence\n:END:\n"));
        start();
        const QString path = home.filePath(race.file);

        std::mutex mutex;
        std::condition_variable moving;
        bool inMove = false;
        bool stop = false;
        changes->writer().afterSourceWritten = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            inMove = false;
        };
        int generation = 0;
        std::atomic<int> saves{0};
        std::atomic<int> rereads{0};
        // One save per move, at a moment that varies from move to move.
        std::thread editor([&] {
            int saved = 0;
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                moving.wait(lock, [&] { return stop || (inMove && generation != saved); });
                if (stop)
                    return;
                const int gen = generation;
                saved = gen;
                QByteArray text = home.readFile(race.file);
                // Let the move run on while the editor holds its text.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::microseconds(300 * (gen % 10)));
                lock.lock();
                if (!inMove || generation != gen)
                    continue;
                const QByteArray line = "editor " + QByteArray::number(saves.load() + 1) + '\n';
                if (race.stale) {
                    if (!text.isEmpty() && editorSave(path, text + line, race.how))
                        ++saves;
                    continue;
                }
                // A save of an older read after the move replaced the file
                // would bring the moved entry back by itself: the editor reads
                // again then, as the move's write is not its own to undo.
                for (int attempt = 0; attempt < 20; ++attempt) {
                    const EditorRead read = readBeforeSave(path);
                    if (read.bytes.isEmpty())
                        break;
                    const Saved saved = race.how == Save::Rename ? renameOverRead(path, read, read.bytes + line)
                                                                 : saveOverRead(path, read, read.bytes + line);
                    if (saved == Saved::Yes)
                        ++saves;
                    else if (saved == Saved::ReplacedSinceRead)
                        ++rereads;
                    if (saved != Saved::ReplacedSinceRead)
                        break;
                }
            }
        });

        int moved = 0, conflicts = 0;
        QElapsedTimer took;
        took.start();
        for (int n = 0; n < 30; ++n) {
            const QString title = QStringLiteral("Capture %1 item").arg(n);
            const QString id = inboxId(title);
            if (id.isEmpty()) {
                ADD_FAILURE() << "no " << title.toStdString() << " in the inbox";
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                inMove = true;
                ++generation;
            }
            moving.notify_all();
            const QString code = refile(id);
            {
                std::lock_guard<std::mutex> lock(mutex);
                inMove = false;
            }
            if (code.isEmpty())
                ++moved;
            else if (code == "conflict" || code == "not_found")
                ++conflicts;
            else
                ADD_FAILURE() << code.toStdString();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        moving.notify_all();
        editor.join();

        int lost = 0, doubled = 0;
        for (int n = 0; n < 30; ++n) {
            const int c = copies("Capture " + QByteArray::number(n) + " item");
            lost += c == 0;
            doubled += c > 1;
        }
        // The editor's lines end up in an entry's body, which may move.
        const QByteArray saved = home.readFile("GTD/Inbox.org") + home.readFile("GTD/house.org");
        int editorLost = 0;
        for (int n = 1; n <= saves.load(); ++n)
            editorLost += !saved.contains("\neditor " + QByteArray::number(n) + '\n');
        std::cout << race.name << ": 30 moves, " << moved << " moved, " << conflicts << " conflicts, " << lost
                  << " entries lost, " << doubled << " in both files; " << saves.load() << " editor saves, "
                  << editorLost << " lost, " << rereads.load() << " read again; " << took.elapsed() << " ms\n";
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(doubled, 0);
        EXPECT_EQ(editorLost, 0);
        EXPECT_GT(saves.load(), 0);
        if (lost || doubled || editorLost)
            std::cout << "Inbox.org:\n" << home.readFile("GTD/Inbox.org").constData() << "house.org:\n"
                      << home.readFile("GTD/house.org").constData() << "files: "
                      << QDir(home.filePath("GTD")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString() << '\n';
    }
}

// What a look at the files after a move's answer mends, and what it leaves as
// the user left it. A save from a read taken before the move lands after the
// answer: in the destination it took the entry out of every file, in the
// source it brought the entry back. A change made later than such a save
// could be, an entry taken out by halvornd itself or found in another file,
// and a copy edited in the source are the user's doing.
TEST_F(GtdMoveSafetyTest, ALookAfterTheAnswerMendsARacingSaveAndLeavesTheUsersChanges)
{
    const QByteArray entry = "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n";
    struct Case
    {
        const char *name;
        std::function<void(const QByteArray &inbox, const QByteArray &house)> after;
        int inInbox, inHouse; // copies of t-milk after the look
        QByteArray kept;      // a text one of the files must hold then
    };
    const auto stale = [this](const char *file, const QByteArray &bytes) {
        ASSERT_TRUE(editorSave(home.filePath(file), bytes, Save::Rename));
    };
    const std::vector<Case> cases = {
        {"the destination saved from a read before the move",
         [&](const QByteArray &, const QByteArray &house) {
             stale("GTD/house.org", house + "Editor's note.\n");
         },
         0, 1, "Editor's note.\n"},
        {"the source saved from a read before the move",
         [&](const QByteArray &inbox, const QByteArray &) {
             stale("GTD/Inbox.org", inbox + "Editor's note.\n");
         },
         0, 1, "Editor's note.\n"},
        {"the source saved with a line added after the entry",
         [&](const QByteArray &inbox, const QByteArray &) {
             stale("GTD/Inbox.org", QByteArray(inbox).replace(entry, entry + "Two litres.\n"));
         },
         0, 1, "Two litres.\n"},
        {"the source saved with the entry renamed",
         [&](const QByteArray &inbox, const QByteArray &) {
             stale("GTD/Inbox.org", QByteArray(inbox).replace("Buy milk", "Buy oat milk"));
         },
         1, 1, "Buy oat milk"},
        {"the destination saved without the entry later than a racing save could be",
         [&](const QByteArray &, const QByteArray &house) {
             RecentMoves &moves = store->recentMoves();
             for (RecentMoves::Move m : moves.live()) {
                 m.movedAtNs -= (moves.raceWindowMs + 1000) * 1000000;
                 m.wroteAtNs = m.movedAtNs;
                 moves.update(m);
             }
             stale("GTD/house.org", house + "Editor's note.\n");
         },
         0, 0, "Editor's note.\n"},
        {"the destination saved again from a read before the entry was put back, long after the move",
         [&](const QByteArray &, const QByteArray &house) {
             stale("GTD/house.org", house + "Editor's note.\n");
             MoveFollowUp(*store).checkNow(); // puts the entry back
             const QByteArray beforePutBack = house + "Editor's note.\n";
             RecentMoves &moves = store->recentMoves();
             for (RecentMoves::Move m : moves.live()) {
                 m.movedAtNs -= (moves.raceWindowMs + 1000) * 1000000;
                 moves.update(m);
             }
             stale("GTD/house.org", beforePutBack + "Second note.\n");
         },
         0, 1, "Second note.\n"},
        {"the destination saved from a read before the move, found only after the editor saved it again past "
         "the race window",
         [&](const QByteArray &, const QByteArray &house) {
             // A look finds the entry there and the race window ends with it;
             // then the racing save takes the entry out, and the editor saves
             // again.
             MoveFollowUp(*store).checkNow();
             endRaceWindowAtLastLook();
             waitForFileClockPast(lastSeenInDest());
             stale("GTD/house.org", house + "Editor's note.\n");
             stale("GTD/house.org", house + "Editor's note.\nSecond note.\n");
         },
         0, 1, "Second note.\n"},
        {"the destination saved without the entry after a look found it there past the race window",
         [&](const QByteArray &, const QByteArray &house) {
             MoveFollowUp follow(*store);
             follow.checkNow();
             endRaceWindowAtLastLook();
             // The file unchanged, a look past the window finds the entry
             // there still; the user takes it out after that.
             follow.checkNow();
             waitForFileClockPast(lastSeenInDest());
             stale("GTD/house.org", house + "Editor's note.\n");
         },
         0, 0, "Editor's note.\n"},
        {"the entry deleted by a request",
         [&](const QByteArray &, const QByteArray &) {
             changes->remove(Params(QJsonObject{{"task_id", "t-milk"}, {"hard", true}}));
         },
         0, 0, "Paint fence"},
        {"the entry cut into another file",
         [&](const QByteArray &, const QByteArray &house) {
             ASSERT_TRUE(home.writeFile("GTD/later.org", entry));
             store->reloadFile(home.filePath("GTD/later.org"));
             stale("GTD/house.org", house);
         },
         0, 0, "Paint fence"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QFile::remove(home.filePath("GTD/later.org"));
        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        const QByteArray house = home.readFile("GTD/house.org");
        qint64 listed = QFileInfo(LateWriteRecord::path()).size();
        ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
        c.after(inbox, house);
        MoveFollowUp(*store).checkNow();
        const QByteArray inboxNow = home.readFile("GTD/Inbox.org");
        const QByteArray houseNow = home.readFile("GTD/house.org");
        EXPECT_EQ(inboxNow.count(":ID: t-milk\n"), c.inInbox) << inboxNow.constData();
        EXPECT_EQ(houseNow.count(":ID: t-milk\n"), c.inHouse) << houseNow.constData();
        // An entry left in both files is listed for Tarsel to tell the user,
        // naming both files (the destination first); nothing else is.
        QStringList told;
        for (const LateWriteRecord::Entry &e : LateWriteRecord::readSince(LateWriteRecord::path(), &listed))
            told << (e.copy.isEmpty() ? QFileInfo(e.first).fileName() + " and " + QFileInfo(e.second).fileName() : e.copy);
        EXPECT_EQ(told, c.inInbox && c.inHouse ? QStringList({"house.org and Inbox.org"}) : QStringList());
        EXPECT_TRUE((inboxNow + houseNow).contains(c.kept));
        if (c.inHouse) {
            EXPECT_TRUE(houseNow.contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
        }
        EXPECT_EQ(QDir(home.filePath("GTD")).entryList({"*.late-write-*"}, QDir::Files), QStringList());
    }
}

// The project the entry was moved into is gone from the save that took the
// entry out: it has no place there, and is kept beside the file.
TEST_F(GtdMoveSafetyTest, AnEntryWhosePlaceASaveTookAwayIsKeptBesideTheFile)
{
    ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
    ASSERT_TRUE(editorSave(home.filePath("GTD/house.org"), "* Somewhere else\n", Save::Rename));
    MoveFollowUp(*store).checkNow();
    const QStringList kept = QDir(home.filePath("GTD")).entryList({"house.org.late-write-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(home.readFile("GTD/" + kept.first()).contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    EXPECT_EQ(home.readFile("GTD/house.org"), "* Somewhere else\n");
}

// A save of the destination from an older read took the entry out after the
// source was written, and the move could not write it back then (the file
// held by an editor's lock): the entry is in neither file. With halvornd
// looking at its moves, it goes back into the destination once the file lets
// it; when the file never does, it is kept beside the file in the end.
TEST_F(GtdMoveSafetyTest, AnEntryAMoveCouldNotPutBackGoesBackOnceTheFileLetsIt)
{
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "the lock released" : "the lock kept");
        SetUp();
        GtdSettings settings = store->settings();
        settings.respectEditorLocks = true;
        store->setSettings(settings);
        RecentMoves &moves = store->recentMoves();
        moves.followed = true;
        const QByteArray older = home.readFile("GTD/house.org");
        const QByteArray lock = QFile::encodeName(home.filePath("GTD/.#house.org"));
        changes->writer().afterSourceWritten = [&] {
            editorSave(home.filePath("GTD/house.org"), older + "Editor's note.\n", Save::Rename);
            ASSERT_EQ(::symlink("user@host.1234", lock.constData()), 0);
        };
        EXPECT_EQ(refile(QStringLiteral("t-milk")), "conflict");
        EXPECT_EQ(copies(":ID: t-milk\n"), 0);
        if (released)
            ASSERT_EQ(::unlink(lock.constData()), 0);
        else
            moves.owedMs = 0;
        MoveFollowUp(*store).checkNow();
        ::unlink(lock.constData());
        const QByteArray house = home.readFile("GTD/house.org");
        EXPECT_TRUE(house.contains("Editor's note.\n"));
        EXPECT_EQ(house.count("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"), released ? 1 : 0) << house.constData();
        EXPECT_EQ(home.readFile("GTD/Inbox.org").count(":ID: t-milk\n"), 0);
        const QStringList kept = QDir(home.filePath("GTD")).entryList({"house.org.late-write-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), released ? 0 : 1);
        if (!released) {
            EXPECT_TRUE(home.readFile("GTD/" + kept.first()).contains(":ID: t-milk\n"));
            QFile::remove(home.filePath("GTD/" + kept.first()));
        }
    }
}
