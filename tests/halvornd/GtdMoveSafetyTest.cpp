// Moves between files while other programs save either file: the entry is
// never lost from both files and never answered as moved while it is in both.
// The daemon's own objects run in this process, so another program's save can
// be staged at the exact moment between the two writes, or raced from a thread.
#include "GtdMoveSafetyFixture.h"

#include "platform/SafeFileWriter.h"

#include <QScopeGuard>

namespace {

class GtdMoveSafetyTest : public GtdMoveFixture
{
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
// into the destination again, beside the editor's change, and the move is
// answered as made (the entry has left the source).
TEST_F(GtdMoveSafetyTest, ADestinationSavedFromAnOlderReadAfterTheSourceWriteGetsTheEntryBack)
{
    const QByteArray older = home.readFile("GTD/house.org");
    changes->writer().afterSourceWritten = [&] {
        editorSave(home.filePath("GTD/house.org"), older + "Editor's note.\n", Save::Rename);
    };
    EXPECT_EQ(refile(QStringLiteral("t-milk")), "");
    const QByteArray house = home.readFile("GTD/house.org");
    EXPECT_TRUE(house.contains("Editor's note.\n"));
    EXPECT_EQ(house.count("* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"), 1) << house.constData();
    EXPECT_EQ(copies("Buy milk"), 1);
}

// A careful editor saving the source by rename read it and looked at it
// before the move wrote it, and renames its text into place only after: the
// entry comes back into the source, untouched, with the editor's change.
// Moved out of the source (and back into it later), it was left in both
// files, and then twice in the source with one :ID:. The move is settled:
// the entry is in the destination only, the editor's change in the source.
// Brought back edited, the entry stays in the source only and the move is a
// conflict.
TEST_F(GtdMoveSafetyTest, ASourceRenamedIntoPlaceFromAReadBeforeTheMoveLeavesTheEntryInOnePlace)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(const QByteArray &read)> save; // the editor's text from its read
        const char *code;                                        // the move's answer
        int inInbox, inHouse;                                    // copies of t-milk then
    };
    const QList<Case> cases{
        {"untouched", [](const QByteArray &read) { return read + "Editor's note.\n"; }, "", 0, 1},
        {"edited",
         [](const QByteArray &read) { return QByteArray(read).replace("Buy milk", "Buy oat milk") + "Editor's note.\n"; },
         "conflict", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QString path = home.filePath("GTD/Inbox.org");
        const QByteArray local = QFile::encodeName(path);
        const QByteArray temp = local + ".editor~";
        bool looked = false;
        bool renamed = false;
        changes->writer().afterDestinationWritten = [&] {
            const EditorRead read = readBeforeSave(path);
            QFile text(QFile::decodeName(temp));
            if (!text.open(QIODevice::WriteOnly) || text.write(c.save(read.bytes)) < 0)
                return;
            text.close();
            struct stat st {};
            looked = ::stat(local.constData(), &st) == 0 && st.st_ino == read.file;
        };
        changes->writer().afterSourceWritten = [&] { renamed = ::rename(temp.constData(), local.constData()) == 0; };
        EXPECT_EQ(refile(QStringLiteral("t-milk")), c.code);
        ASSERT_TRUE(looked);
        ASSERT_TRUE(renamed);
        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        const QByteArray house = home.readFile("GTD/house.org");
        EXPECT_TRUE(inbox.contains("Editor's note.\n"));
        EXPECT_EQ(inbox.count(":ID: t-milk\n"), c.inInbox) << "Inbox.org:\n" << inbox.constData();
        EXPECT_EQ(house.count(":ID: t-milk\n"), c.inHouse) << "house.org:\n" << house.constData();

        // Asked again, with nobody saving, the move goes through (or there is
        // nothing to do): one copy, in house.org.
        changes->writer().afterDestinationWritten = nullptr;
        changes->writer().afterSourceWritten = nullptr;
        EXPECT_EQ(refile(QStringLiteral("t-milk")), "");
        EXPECT_EQ(copies(":ID: t-milk\n"), 1);
        EXPECT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), 1);
    }
}

// The editor that brought the entry back saves the source again while the
// move takes the entry out of it once more: its newer save lands after the
// move read the file and before the move's text replaces it. The move never
// replaces that save: it reads the file again and takes the entry out of
// the newer save (both of the editor's notes stay), or, while the editor
// keeps saving at each try, gives up, the entry in the source only beside
// every note and the move a conflict.
TEST_F(GtdMoveSafetyTest, AnEditorSavingAgainWhileTheMoveSettlesKeepsEverySave)
{
    struct Case
    {
        const char *name;
        int savesWhileSettling; // how many times the editor saves in the move's write
        const char *code;
        int inInbox, inHouse;
    };
    const QList<Case> cases{{"once", 1, "", 0, 1}, {"at every try", 1000, "conflict", 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QString path = home.filePath("GTD/Inbox.org");
        const QByteArray local = QFile::encodeName(path);
        const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        const QByteArray temp = local + ".editor~";
        bool looked = false;
        bool renamed = false;
        bool settling = false;
        int savedAgain = 0;
        changes->writer().afterDestinationWritten = [&] {
            const EditorRead read = readBeforeSave(path);
            QFile text(QFile::decodeName(temp));
            if (!text.open(QIODevice::WriteOnly) || text.write(read.bytes + "Editor's note.\n") < 0)
                return;
            text.close();
            struct stat st {};
            looked = ::stat(local.constData(), &st) == 0 && st.st_ino == read.file;
        };
        changes->writer().afterSourceWritten = [&] {
            renamed = ::rename(temp.constData(), local.constData()) == 0;
            settling = renamed;
        };
        // The editor's next save, renamed into place once the move's new
        // text for the source is written beside it and before it gets the name.
        SafeFileWriter::setStepHookForTests([&](SafeFileWriter::Step step, const QByteArray &written) {
            if (!settling || step != SafeFileWriter::Step::TemporaryWritten || written != target
                || savedAgain >= c.savesWhileSettling)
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
        EXPECT_EQ(code, c.code);
        ASSERT_TRUE(looked);
        ASSERT_TRUE(renamed);
        ASSERT_GE(savedAgain, 1);
        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        const QByteArray house = home.readFile("GTD/house.org");
        EXPECT_TRUE(inbox.contains("Editor's note.\n")) << inbox.constData();
        for (int n = 1; n <= savedAgain; ++n)
            EXPECT_TRUE(inbox.contains("\nNote " + QByteArray::number(n) + ".\n")) << n << "\n" << inbox.constData();
        EXPECT_EQ(inbox.count(":ID: t-milk\n"), c.inInbox) << "Inbox.org:\n" << inbox.constData();
        EXPECT_EQ(house.count(":ID: t-milk\n"), c.inHouse) << "house.org:\n" << house.constData();
    }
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

// Another program saves the source without the entry between the two writes
// (an editor saving a read it took after an earlier move of the entry): the
// copy the move wrote into the destination is the only one left. It stays
// there, once, the program's save stays as it is, and the move is answered
// as made. Taken out of the destination again, the entry was in no file.
TEST_F(GtdMoveSafetyTest, AnEntrySavedOutOfTheSourceBetweenTheTwoWritesStaysInTheDestination)
{
    for (const Save how : {Save::Rename, Save::InPlace}) {
        SCOPED_TRACE(how == Save::Rename ? "rename" : "in place");
        SetUp();
        const QByteArray entry = "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n";
        const QByteArray without = home.readFile("GTD/Inbox.org").replace(entry, QByteArray()) + "Editor's note.\n";
        int calls = 0;
        changes->writer().afterDestinationWritten = [&] {
            if (calls++ == 0)
                editorSave(home.filePath("GTD/Inbox.org"), without, how);
        };
        EXPECT_EQ(refile(QStringLiteral("t-milk")), "");
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(home.readFile("GTD/Inbox.org"), without);
        EXPECT_EQ(copies(":ID: t-milk\n"), 1);
        EXPECT_TRUE(home.readFile("GTD/house.org").contains("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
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
        int generation = 0;
        int attempted = 0; // the last move whose save the editor has tried
        // The move ends only once the editor has tried its save for it, so
        // that every move is raced however late a busy machine runs the
        // editor's thread; the wait is bounded, never a hang.
        changes->writer().afterSourceWritten = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            moving.wait_for(lock, std::chrono::seconds(10), [&] { return stop || attempted == generation; });
            inMove = false;
        };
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
                const auto tried = [&] {
                    attempted = gen;
                    moving.notify_all();
                };
                if (!inMove || generation != gen) {
                    tried();
                    continue;
                }
                const QByteArray line = "editor " + QByteArray::number(saves.load() + 1) + '\n';
                if (race.stale) {
                    if (!text.isEmpty() && editorSave(path, text + line, race.how))
                        ++saves;
                    tried();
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
                tried();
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

// Each look at a file reads it once: the move's look for its entry in the
// destination, and the look after the answer at both files. A look made of
// two reads can give it two views of one file (an editor's save between
// them), such as the entry missing from both reads when each fell in the
// empty moment of a save in place, and so an entry left in both files or
// lost. Counted by the reads of each file while nobody writes it, which
// reads it whole the first time.
TEST_F(GtdMoveSafetyTest, ALookAtAFileReadsItOnce)
{
    QHash<QString, int> reads;
    OrgFileWriter::setReadHookForTests([&reads](const QString &path) { ++reads[QFileInfo(path).fileName()]; });
    // Taken away however the test ends: the hook refers to this test's count.
    const auto noHook = qScopeGuard([] { OrgFileWriter::setReadHookForTests(nullptr); });
    // The move's look after its destination write, which an editor's save
    // from an older read replaced: the entry is missing there, and the
    // move a conflict.
    const QByteArray older = home.readFile("GTD/house.org");
    changes->writer().afterDestinationWritten = [&] {
        ASSERT_TRUE(editorSave(home.filePath("GTD/house.org"), older + "Editor's note.\n", Save::Rename));
        reads.clear();
    };
    EXPECT_EQ(refile(QStringLiteral("t-milk")), "conflict");
    EXPECT_EQ(reads.value(QStringLiteral("house.org")), 1);
    EXPECT_EQ(home.readFile("GTD/Inbox.org").count(":ID: t-milk\n"), 1);

    // The look after a move's answer at its two files, the source saved by
    // an editor since with a line of its own.
    changes->writer().afterDestinationWritten = nullptr;
    ASSERT_EQ(refile(QStringLiteral("t-milk")), "");
    ASSERT_TRUE(editorSave(home.filePath("GTD/Inbox.org"), home.readFile("GTD/Inbox.org") + "A note.\n", Save::Rename));
    reads.clear();
    MoveFollowUp(*store).checkNow();
    EXPECT_EQ(reads.value(QStringLiteral("house.org")), 1);
    EXPECT_EQ(reads.value(QStringLiteral("Inbox.org")), 1);
    EXPECT_EQ(home.readFile("GTD/house.org").count(":ID: t-milk\n"), 1);
}
