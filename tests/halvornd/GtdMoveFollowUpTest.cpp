// What halvornd's look at a move's two files after its answer mends (a save
// from a read taken before the move that landed later), and what it leaves
// as the user left it.
#include "GtdMoveSafetyFixture.h"

#include "platform/SafeFileWriter.h"

#include <QScopeGuard>

namespace {

class GtdMoveFollowUpTest : public GtdMoveFixture
{
};

} // namespace

// What a look at the files after a move's answer mends, and what it leaves as
// the user left it. A save from a read taken before the move lands after the
// answer: in the destination it took the entry out of every file, in the
// source it brought the entry back. A change made later than such a save
// could be, an entry taken out by halvornd itself or found in another file,
// and a copy edited in the source are the user's doing.
TEST_F(GtdMoveFollowUpTest, ALookAfterTheAnswerMendsARacingSaveAndLeavesTheUsersChanges)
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
        {"the source saved with the entry as it was, its text written later than a racing save could be",
         [&](const QByteArray &inbox, const QByteArray &) {
             // A look finds the entry out of the source; the editor's slow
             // save of its older read lands past the race window.
             MoveFollowUp(*store).checkNow();
             moveTimesBack((store->recentMoves().raceWindowMs + 1000) * 1000000);
             stale("GTD/Inbox.org", inbox + "Editor's note.\n");
         },
         0, 1, "Editor's note.\n"},
        {"the destination saved without the entry later than a racing save could be",
         [&](const QByteArray &, const QByteArray &house) {
             RecentMoves &moves = store->recentMoves();
             for (RecentMoves::Move m : moves.live()) {
                 m.movedAtNs -= (moves.raceWindowMs + 1000) * 1000000;
                 m.wroteAtNs = m.movedAtNs;
                 moves.update(m);
             }
             // A look past the window finds the entry there; the user takes
             // it out after that.
             MoveFollowUp(*store).checkNow();
             waitForFileClockPast(lastSeenInDest());
             stale("GTD/house.org", house + "Editor's note.\n");
         },
         0, 0, "Editor's note.\n"},
        {"the destination saved from a read before the move, first found so by a look past the race window",
         [&](const QByteArray &, const QByteArray &house) {
             // The look runs late (a starved machine): by the time it finds
             // the entry gone, every time of the move and of the save lies
             // past the race window; no look found the entry there after it.
             stale("GTD/house.org", house + "Editor's note.\n");
             moveTimesBack((store->recentMoves().raceWindowMs + 1000) * 1000000);
         },
         0, 1, "Editor's note.\n"},
        {"the destination saved again from a read before the move after the entry was put back, first found so "
         "by a look past the race window of the put-back",
         [&](const QByteArray &, const QByteArray &house) {
             stale("GTD/house.org", house + "Editor's note.\n");
             MoveFollowUp(*store).checkNow(); // puts the entry back
             ASSERT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), 1);
             stale("GTD/house.org", house + "Editor's note.\nSecond note.\n");
             moveTimesBack((store->recentMoves().raceWindowMs + 1000) * 1000000);
         },
         0, 1, "Second note.\n"},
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
        {"the destination saved with the entry within the race window, then without it after a look past the "
         "window found it there",
         [&](const QByteArray &, const QByteArray &) {
             const QByteArray moved = home.readFile("GTD/house.org");
             stale("GTD/house.org", moved + "Editor's note.\n");
             MoveFollowUp follow(*store);
             follow.checkNow();
             moveTimesBack((store->recentMoves().raceWindowMs + 1000) * 1000000);
             follow.checkNow();
             waitForFileClockPast(lastSeenInDest());
             stale("GTD/house.org",
                   QByteArray(moved).replace("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n", "")
                       + "Editor's note.\nSecond note.\n");
         },
         0, 0, "Second note.\n"},
        {"the destination written by halvornd for another request, then saved without the entry later than a "
         "racing save could be",
         [&](const QByteArray &, const QByteArray &) {
             changes->update(Params(QJsonObject{{"task_id", "p-fence"}, {"title", "Paint the fence"}}));
             MoveFollowUp follow(*store);
             follow.checkNow();
             moveTimesBack((store->recentMoves().raceWindowMs + 1000) * 1000000);
             // A look past the window finds the entry there still; the user
             // takes it out after that.
             follow.checkNow();
             waitForFileClockPast(lastSeenInDest());
             const QByteArray now = home.readFile("GTD/house.org");
             ASSERT_TRUE(now.contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
             stale("GTD/house.org",
                   QByteArray(now).replace("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n", "") + "Editor's note.\n");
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
        // naming it and both files (the destination first); nothing else is.
        QStringList told;
        for (const LateWriteRecord::Entry &e : LateWriteRecord::readSince(LateWriteRecord::path(), &listed))
            told << (e.copy.isEmpty() ? e.title + " in " + QFileInfo(e.first).fileName() + " and " + QFileInfo(e.second).fileName()
                                      : e.copy);
        EXPECT_EQ(told, c.inInbox && c.inHouse ? QStringList({"Buy milk in house.org and Inbox.org"}) : QStringList());
        EXPECT_TRUE((inboxNow + houseNow).contains(c.kept));
        if (c.inHouse) {
            EXPECT_TRUE(houseNow.contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
        }
        EXPECT_EQ(QDir(home.filePath("GTD")).entryList({"*.late-write-*"}, QDir::Files), QStringList());
    }
}

// The project the entry was moved into is gone from the save that took the
// entry out: it has no place there, and is kept beside the file.
TEST_F(GtdMoveFollowUpTest, AnEntryWhosePlaceASaveTookAwayIsKeptBesideTheFile)
{
    ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
    ASSERT_TRUE(editorSave(home.filePath("GTD/house.org"), "* Somewhere else\n", Save::Rename));
    MoveFollowUp(*store).checkNow();
    const QStringList kept = QDir(home.filePath("GTD")).entryList({"house.org.late-write-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(home.readFile("GTD/" + kept.first()).contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    EXPECT_EQ(home.readFile("GTD/house.org"), "* Somewhere else\n");
}

// A program that keeps saving the destination from its read before the move
// takes the entry out as often as it is put back: past the longest watch
// from the move, the entry is kept beside the file (listed) instead of put
// back once more, and the look at the move ends.
TEST_F(GtdMoveFollowUpTest, AnEntryTakenOutAgainAndAgainEndsKeptBesideTheFile)
{
    const QByteArray house = home.readFile("GTD/house.org");
    qint64 listed = QFileInfo(LateWriteRecord::path()).size();
    ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
    RecentMoves &moves = store->recentMoves();
    MoveFollowUp follow(*store);
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(editorSave(home.filePath("GTD/house.org"), house + "Save " + QByteArray::number(save) + ".\n",
                               Save::Rename));
        if (save == 3) {
            // The move itself lies past the longest watch now.
            for (RecentMoves::Move m : moves.live()) {
                m.movedAtNs -= (moves.longestWatchMs + 1000) * 1000000;
                moves.update(m);
            }
        }
        follow.checkNow();
        EXPECT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), save < 3 ? 1 : 0);
    }
    EXPECT_TRUE(moves.live().isEmpty());
    EXPECT_EQ(home.readFile("GTD/house.org"), house + "Save 3.\n");
    EXPECT_EQ(home.readFile("GTD/Inbox.org").count(":ID: t-milk\n"), 0);
    const QStringList kept = QDir(home.filePath("GTD")).entryList({"house.org.late-write-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(home.readFile("GTD/" + kept.first()).contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    QStringList copies;
    for (const LateWriteRecord::Entry &e : LateWriteRecord::readSince(LateWriteRecord::path(), &listed))
        copies << QFileInfo(e.copy).fileName();
    EXPECT_EQ(copies, kept);
}

// A save of the destination from an older read took the entry out after the
// source was written, and the move could not write it back then (the file
// held by an editor's lock): the entry is in neither file, owed to the
// destination, and the move is answered as made. With halvornd looking at
// its moves, it goes back into the destination once the file lets it, also
// after another program kept writing it past the time an owed entry waits
// (a save going on is a try the other program won); when the file never
// lets it, it is kept beside the file in the end.
TEST_F(GtdMoveFollowUpTest, AnEntryAMoveCouldNotPutBackGoesBackOnceTheFileLetsIt)
{
    enum class After { Released, Kept, WrittenAllAlong };
    for (const After after : {After::Released, After::Kept, After::WrittenAllAlong}) {
        const bool released = after != After::Kept;
        SCOPED_TRACE(after == After::Released ? "the lock released"
                     : after == After::Kept   ? "the lock kept"
                                              : "the lock released, the file held open for writing past the wait");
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
        EXPECT_EQ(refile(QStringLiteral("t-milk")), "");
        EXPECT_EQ(copies(":ID: t-milk\n"), 0);
        if (released)
            ASSERT_EQ(::unlink(lock.constData()), 0);
        else
            moves.owedMs = 0;
        if (after == After::WrittenAllAlong) {
            // No look reads the file settled while another program holds it
            // open for writing, however long the owed entry has waited.
            moves.owedMs = 0;
            const int writing = ::open(QFile::encodeName(home.filePath("GTD/house.org")).constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(writing, 0);
            MoveFollowUp(*store).checkNow();
            ::close(writing);
            EXPECT_EQ(QDir(home.filePath("GTD")).entryList({"house.org.late-write-*"}, QDir::Files), QStringList());
        }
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

// An editor that keeps saving a file carries a racing save on in saves of
// its own, each stamped later, past the race window; and while it writes, no
// look reads the file settled, however long ago the move was. The first
// change a look noticed tells when the saving began: the copy the editor
// brought back leaves the source, the entry it took out goes back into the
// destination, and the editor's lines stay. A copy back in a source that no
// look ever found without it (the looks kept from the files until the
// editor's later save) is the racing save's too.
TEST_F(GtdMoveFollowUpTest, AFileSavedAgainAndAgainIsJudgedByTheFirstChangeALookNoticed)
{
    struct Case
    {
        const char *file;
        bool lookedWhileSaving;
    };
    for (const Case &c : {Case{"GTD/Inbox.org", true}, Case{"GTD/house.org", true}, Case{"GTD/Inbox.org", false}}) {
        const char *file = c.file;
        SCOPED_TRACE(std::string(file) + (c.lookedWhileSaving ? ", looked at while it saved" : ", first looked at later"));
        SetUp();
        RecentMoves &moves = store->recentMoves();
        moves.watchMs = 0;
        const QString path = home.filePath(file);
        const QByteArray before = home.readFile(file);
        qint64 listed = QFileInfo(LateWriteRecord::path()).size();
        ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
        // The racing save, from a read taken before the move; the editor
        // keeps the file open to write it again.
        ASSERT_TRUE(editorSave(path, before + "Editor's note.\n", Save::Rename));
        const int writing = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writing, 0);
        MoveFollowUp follow(*store);
        if (c.lookedWhileSaving)
            follow.checkNow();
        ::close(writing);
        // Past the race window (every time the move holds is moved back by
        // it), the editor saves again from its own last save.
        ASSERT_EQ(moves.live().size(), 1);
        moveTimesBack((moves.raceWindowMs + 1000) * 1000000);
        ASSERT_TRUE(editorSave(path, before + "Editor's note.\nSecond note.\n", Save::Rename));
        follow.checkNow();

        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        const QByteArray house = home.readFile("GTD/house.org");
        EXPECT_EQ(inbox.count(":ID: t-milk\n"), 0) << inbox.constData();
        EXPECT_EQ(house.count("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"), 1) << house.constData();
        EXPECT_TRUE(home.readFile(file).contains("Editor's note.\nSecond note.\n"));
        EXPECT_TRUE(LateWriteRecord::readSince(LateWriteRecord::path(), &listed).isEmpty());
        EXPECT_EQ(QDir(home.filePath("GTD")).entryList({"*.late-write-*"}, QDir::Files), QStringList());
    }
}

// An editor whose older saves bring a moved entry back into the source and
// take it out of the destination: a second move of the entry, undone (its
// copy taken out of the destination again, as the user edited the entry in
// the source meanwhile), does not end the look after the first move. When
// the editor then saves the source from a read taken after the first move,
// the entry is in neither file, and the look puts it back into the
// destination.
TEST_F(GtdMoveFollowUpTest, AnUndoneMoveOfTheEntryLeavesTheLookAfterAnEarlierOne)
{
    const QByteArray inbox = home.readFile("GTD/Inbox.org");
    const QByteArray house = home.readFile("GTD/house.org");
    ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
    const QByteArray inboxAfterMove = home.readFile("GTD/Inbox.org");
    ASSERT_TRUE(editorSave(home.filePath("GTD/house.org"), house + "Editor's note.\n", Save::Rename));
    ASSERT_TRUE(editorSave(home.filePath("GTD/Inbox.org"), inbox, Save::Rename));
    int calls = 0;
    changes->writer().afterDestinationWritten = [&] {
        if (calls++ == 0)
            editorSave(home.filePath("GTD/Inbox.org"),
                       QByteArray(inbox).replace("* TODO Buy milk\n", "* TODO Buy milk\nTwo litres.\n"), Save::Rename);
    };
    EXPECT_EQ(refile(QStringLiteral("t-milk")), "conflict");
    changes->writer().afterDestinationWritten = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(home.readFile("GTD/house.org"), house + "Editor's note.\n");

    ASSERT_TRUE(editorSave(home.filePath("GTD/Inbox.org"), inboxAfterMove, Save::Rename));
    MoveFollowUp(*store).checkNow();
    const QByteArray houseNow = home.readFile("GTD/house.org");
    EXPECT_EQ(houseNow.count("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"), 1) << houseNow.constData();
    EXPECT_TRUE(houseNow.contains("Editor's note.\n"));
    EXPECT_EQ(home.readFile("GTD/Inbox.org"), inboxAfterMove);
}

// An editor brings the moved entry back into the source, from a read taken
// before the move wrote it, once the move wrote the source; the move cannot
// take it out again (brought back edited, or the editor saves again at each
// try): the copy leaves the destination and the move is a conflict, the
// entry in the source only. The editor then saves the source from a read
// taken after the move wrote it, which holds no copy: the look after the
// move puts the entry back into the destination. Left alone, the entry
// stays in the source only.
TEST_F(GtdMoveFollowUpTest, AnUndoneMoveWhoseSourceIsSavedWithoutTheEntryGetsItBack)
{
    struct Case
    {
        const char *name;
        bool edited;         // brought back edited
        int savesWhileTaken; // the editor's saves while the move takes it out again
        bool savedWithout;   // then saved from its read after the move's write
    };
    const QList<Case> cases{{"edited, then saved without it", true, 0, true},
                            {"saved again at every try, then saved without it", false, 1000, true},
                            {"edited, left alone", true, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        store->recentMoves().followed = true;
        const QString path = home.filePath("GTD/Inbox.org");
        const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        QByteArray before;   // the editor's read before the move wrote the source
        QByteArray without;  // and after
        bool broughtBack = false;
        bool settling = false;
        int savedAgain = 0;
        changes->writer().afterDestinationWritten = [&] { before = home.readFile("GTD/Inbox.org"); };
        changes->writer().afterSourceWritten = [&] {
            without = home.readFile("GTD/Inbox.org");
            const QByteArray back = c.edited ? QByteArray(before).replace("Buy milk", "Buy oat milk") : before;
            broughtBack = editorSave(path, back + "Editor's note.\n", Save::Rename);
            settling = broughtBack;
        };
        SafeFileWriter::setStepHookForTests([&](SafeFileWriter::Step step, const QByteArray &written) {
            if (!settling || step != SafeFileWriter::Step::TemporaryWritten || written != target
                || savedAgain >= c.savesWhileTaken)
                return;
            const EditorRead read = readBeforeSave(path);
            if (renameOverRead(path, read, read.bytes + "Note " + QByteArray::number(savedAgain + 1) + ".\n")
                == Saved::Yes)
                ++savedAgain;
        });
        const auto unhook = qScopeGuard([] { SafeFileWriter::setStepHookForTests(nullptr); });
        const QString code = refile(QStringLiteral("t-milk"));
        settling = false;
        changes->writer().afterDestinationWritten = nullptr;
        changes->writer().afterSourceWritten = nullptr;
        ASSERT_TRUE(broughtBack);
        ASSERT_EQ(savedAgain, c.savesWhileTaken > 0 ? 3 : 0);
        EXPECT_EQ(code, "conflict");
        EXPECT_EQ(home.readFile("GTD/Inbox.org").count(":ID: t-milk\n"), 1);
        ASSERT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), 0);
        ASSERT_FALSE(without.contains(":ID: t-milk\n"));

        if (c.savedWithout) {
            ASSERT_TRUE(editorSave(path, without + "Later note.\n", Save::Rename));
        }
        MoveFollowUp(*store).checkNow();
        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        const QByteArray house = home.readFile("GTD/house.org");
        EXPECT_EQ(inbox.count(":ID: t-milk\n"), c.savedWithout ? 0 : 1) << inbox.constData();
        EXPECT_EQ(house.count("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"), c.savedWithout ? 1 : 0)
            << house.constData();
        EXPECT_EQ(inbox.contains("Later note.\n"), c.savedWithout);
        EXPECT_EQ(QDir(home.filePath("GTD")).entryList({"*.late-write-*"}, QDir::Files), QStringList());
    }
}
