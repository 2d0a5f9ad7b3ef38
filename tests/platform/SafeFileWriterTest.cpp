#include "platform/LateWriteGuard.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemLog.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Set in a child forked from this program. The child has none of the
// parent's other threads, so heap blocks that only their stacks and
// thread-local storage point to (a digest context of the parent's
// late-write thread) look leaked to the leak checker at the child's exit.
// The child is judged by its exit status and the files it leaves.
std::atomic<bool> g_forkedChild{false};
} // namespace

// Asked by the leak checker at exit, when the program is built with it.
extern "C" int __lsan_is_turned_off()
{
    return g_forkedChild.load() ? 1 : 0;
}

namespace {

using O = SafeFileWriter::Outcome;

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray getFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An editor that reads the file, adds one line and saves, as fast as it can:
// by writing a new file and renaming it over the old one, or by rewriting the
// file in place.
class RacingEditor
{
public:
    enum class Save { Rename, InPlace };

    RacingEditor(QString path, Save how) : m_path(std::move(path)), m_how(how) {}

    void run(const std::atomic<bool> &stop)
    {
        const QByteArray local = QFile::encodeName(m_path);
        const QByteArray temp = local + ".editor~";
        while (!stop.load()) {
            QByteArray text = getFile(m_path);
            if (text == "<missing>")
                continue;
            ++m_saves;
            text += "editor " + QByteArray::number(m_saves.load()) + '\n';
            if (m_how == Save::Rename) {
                const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
                ::close(fd);
                ASSERT_EQ(::rename(temp.constData(), local.constData()), 0);
            } else {
                const int fd = ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                if (fd < 0) {
                    --m_saves; // the name was briefly away: not a save
                    continue;
                }
                ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
                ::close(fd);
            }
            // A few hundred saves a second, far more than any person makes.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int saves() const { return m_saves; }

private:
    QString m_path;
    Save m_how;
    std::atomic<int> m_saves{0};
};

// Whether a lease on the file of inode `inode` is being broken: a program
// waits in its open() of it.
bool leaseBeingBroken(ino_t inode)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = ':' + QByteArray::number(quint64(inode)) + ' ';
    for (const QByteArray &line : locks.readAll().split('\n'))
        if (line.contains("LEASE") && line.contains("BREAKING") && line.contains(needle))
            return true;
    return false;
}

} // namespace

TEST(SafeFileWriter, ReplacesKeepingModeAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Inbox.org");
    putFile(path, "* TODO a\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* TODO a\n", "* DONE a\n");
    ASSERT_EQ(r.outcome, O::Written) << r.error.toStdString();
    EXPECT_EQ(getFile(path), QByteArray("* DONE a\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(r.inode, quint64(st.st_ino));
    EXPECT_EQ(r.size, 9);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Inbox.org"}));

    EXPECT_EQ(SafeFileWriter::replace(path, "* DONE a\n", "* DONE a\n").outcome, O::Unchanged);
    // Based on bytes the file no longer holds: nothing written.
    EXPECT_EQ(SafeFileWriter::replace(path, "* TODO a\n", "* TODO b\n").outcome, O::Conflict);
    EXPECT_EQ(getFile(path), QByteArray("* DONE a\n"));
    // A missing file is not replaced.
    EXPECT_EQ(SafeFileWriter::replace(dir.filePath("gone.org"), "", "* x\n").outcome, O::Conflict);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Inbox.org"}));
}

TEST(SafeFileWriter, FollowsSymbolicLinksAndCreatesWithoutReplacing)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("real");
    const QString target = dir.filePath("real/Projects.org");
    const QString link = dir.filePath("Projects.org");
    putFile(target, "* A\n");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(SafeFileWriter::replace(link, "* A\n", "* B\n").outcome, O::Written);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(getFile(target), QByteArray("* B\n"));
    EXPECT_EQ(filesIn(dir.filePath("real")), QStringList({"Projects.org"}));

    EXPECT_EQ(SafeFileWriter::create(dir.filePath("new.org"), "* New\n").outcome, O::Written);
    EXPECT_EQ(SafeFileWriter::create(dir.filePath("new.org"), "* Other\n").outcome, O::Exists);
    EXPECT_EQ(getFile(dir.filePath("new.org")), QByteArray("* New\n"));
}

namespace {

// Whether the process whose descriptors `fdDir` (/proc/N/fd) lists has the
// folder `dir` open. Raw calls only: it runs in a child forked from a process
// with threads.
bool holdsFolderOpen(const char *fdDir, const QByteArray &dir)
{
    const int listing = ::open(fdDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return false;
    bool found = false;
    alignas(dirent64) char buffer[4096];
    for (long n; (n = ::syscall(SYS_getdents64, listing, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            char target[4096];
            const ssize_t length = ::readlinkat(listing, entry->d_name, target, sizeof target);
            found = found || (length == dir.size() && std::memcmp(target, dir.constData(), size_t(length)) == 0);
        }
    }
    ::close(listing);
    return found;
}

} // namespace

// Another program of ours holding the writers' lock keeps a replace out
// until it lets go; the replace then checks against what that program wrote.
// The other program writes once the replace waits at the lock: the replace
// has the folder open (to lock it) from then on.
TEST(SafeFileWriter, WaitsForTheLockAnotherWriterHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Inbox.org");
    putFile(path, "* A\n");
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const QByteArray file = QFile::encodeName(path);
    const QByteArray fdDir = "/proc/" + QByteArray::number(::getpid()) + "/fd";
    ASSERT_FALSE(holdsFolderOpen(fdDir.constData(), folder)) << "the folder is open before the replace";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        ::write(ready[1], "x", 1);
        // Within a bound, so that a replace that never comes to the lock
        // still ends the test.
        for (int i = 0; i < 20000 && !holdsFolderOpen(fdDir.constData(), folder); ++i) {
            const timespec pause {0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
        // Written under the lock the replace waits for.
        const int f = ::open(file.constData(), O_WRONLY | O_APPEND);
        ::write(f, "* C\n", 4);
        ::close(f);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* A\n", "* B\n");
    EXPECT_EQ(r.outcome, O::Conflict);
    // Found changed once it had the lock, not given up waiting for it.
    EXPECT_FALSE(r.error.contains(QStringLiteral("being written by another program"))) << r.error.toStdString();
    EXPECT_EQ(getFile(path), QByteArray("* A\n* C\n"));
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// The race that lost editor saves: an editor saving hundreds of times a
// second while we write the same file. Every save the editor made must be
// in the file at the end, and we still get writes through.
TEST(SafeFileWriter, AnEditorSavingContinuouslyLosesNoSave)
{
    // Copies kept beside files are listed in the home's cache folder.
    TempHome home;
    for (const RacingEditor::Save how : {RacingEditor::Save::Rename, RacingEditor::Save::InPlace}) {
        SCOPED_TRACE(how == RacingEditor::Save::Rename ? "rename" : "in place");
        QTemporaryDir dir;
        const QString path = dir.filePath("Inbox.org");
        putFile(path, "* Inbox\n");
        RacingEditor editor(path, how);
        std::atomic<bool> stop{false};
        std::thread editing([&] { editor.run(stop); });

        int written = 0;
        int attempts = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        const auto giveUp = until + std::chrono::seconds(60);
        // At least three seconds, 20 writes of ours and 100 saves of the
        // editor's, however slow the machine.
        while ((std::chrono::steady_clock::now() < until || written < 20 || editor.saves() <= 100)
               && std::chrono::steady_clock::now() < giveUp) {
            const QByteArray base = getFile(path);
            if (base == "<missing>")
                continue;
            ++attempts;
            const QByteArray mine = base + "ours " + QByteArray::number(attempts) + '\n';
            const SafeFileWriter::Result r = SafeFileWriter::replace(path, base, mine);
            ASSERT_NE(r.outcome, O::Failed) << r.error.toStdString();
            if (r.written())
                ++written;
        }
        stop = true;
        editing.join();
        SafeFileWriter::settleLateWrites();

        const QByteArray final = getFile(path);
        int lost = 0;
        for (int n = 1; n <= editor.saves(); ++n) {
            if (!final.contains("editor " + QByteArray::number(n) + '\n'))
                ++lost;
        }
        EXPECT_EQ(lost, 0) << "of " << editor.saves() << " saves; we wrote " << written << " times";
        EXPECT_GT(editor.saves(), 100);
        EXPECT_GT(written, 0);
        QStringList left = filesIn(dir.path());
        left.removeAll(QStringLiteral("Inbox.org.editor~"));
        EXPECT_EQ(left, QStringList({"Inbox.org"}));
    }
}

// Another program's saves staged at the replace's own moments: a save right
// after the last look is put back under the name (Conflict), and so is the
// later of two; the earlier of two is kept beside the file when the later one
// does not hold it (made from our bytes). When it also removed the file
// before that later save could go back, the save is kept beside the file
// instead of going with our temporary file.
TEST(SafeFileWriter, SavesStagedAtEachMomentOfAReplaceAreKept)
{
    // Copies kept beside files are listed in the home's cache folder.
    TempHome home;
    struct Case
    {
        const char *name;
        QByteArray secondSave; // empty: none
        bool removed;
        QByteArray expected; // under the name
        QByteArray beside;   // in <name>.late-write-*, or empty for none
        // After the replace: another save, made from what was under the name
        // while the replace was undone (our bytes), plus this; empty: none.
        QByteArray saveOnWhatWasRead = {};
        // After the replace: our own retry, made from their save, adding this.
        QByteArray retry = {};
    };
    const Case cases[] = {
        {"one save", "", false, "* theirs 1\n", ""},
        {"two saves", "* theirs 1\n* theirs 2\n", false, "* theirs 1\n* theirs 2\n", ""},
        {"two saves, then removed", "* theirs 2\n", true, "<missing>", "* theirs 2\n"},
        // The second save made from our bytes (an editor that re-read the
        // file) lacks the first: the first is kept beside the file.
        {"two saves, the second on our bytes", "* Inbox\n* ours\n* theirs 2\n", false, "* Inbox\n* ours\n* theirs 2\n",
         "* theirs 1\n"},
        // The program opens the file to read it while our bytes are under
        // the name, and saves from what it read after its first save was put
        // back: it is held back until then and reads its own save, so the
        // file ends with both of its saves and nothing is kept beside.
        {"one save, then one on what was read meanwhile", "", false, "* theirs 1\n* theirs 2\n", "",
         "* theirs 2\n"},
        // Our retry made from their save holds it: nothing is kept beside,
        // even when they then save from the retry.
        {"one save, then our retry", "", false, "* theirs 1\n* ours\n", "", "", "* ours\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Inbox.org");
        putFile(path, "* Inbox\n");
        // An editor's save: a new file renamed over the name.
        const auto save = [&](const QByteArray &bytes) {
            putFile(path + ".editor~", bytes);
            ASSERT_EQ(::rename(QFile::encodeName(path + ".editor~").constData(), QFile::encodeName(path).constData()), 0);
        };
        QByteArray readMeanwhile;
        std::atomic<bool> readDone{false};
        std::thread reader;
        SafeFileWriter::setStepHookForTests([&](SafeFileWriter::Step step, const QByteArray &) {
            if (step == SafeFileWriter::Step::BeforeExchange) {
                save("* theirs 1\n");
            } else if (step == SafeFileWriter::Step::BeforeRestore && !c.secondSave.isEmpty()) {
                save(c.secondSave);
            } else if (step == SafeFileWriter::Step::BeforeRestore) {
                // Another program reads the file now, while our bytes are
                // under the name: it is done, or waits in its open().
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
                reader = std::thread([&] {
                    readMeanwhile = getFile(path);
                    readDone = true;
                });
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!readDone && !leaseBeingBroken(st.st_ino) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (step == SafeFileWriter::Step::BetweenRestoreExchanges && c.removed) {
                ::unlink(QFile::encodeName(path).constData());
            }
        });
        const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* Inbox\n", "* Inbox\n* ours\n");
        SafeFileWriter::setStepHookForTests(nullptr);
        if (reader.joinable())
            reader.join();
        if (!c.saveOnWhatWasRead.isEmpty())
            save(readMeanwhile + c.saveOnWhatWasRead);
        if (!c.retry.isEmpty()) {
            const QByteArray theirs = getFile(path);
            EXPECT_EQ(SafeFileWriter::replace(path, theirs, theirs + c.retry).outcome, O::Written);
        }
        SafeFileWriter::settleLateWrites();

        EXPECT_EQ(r.outcome, O::Conflict);
        EXPECT_EQ(getFile(path), c.expected);
        QStringList kept = filesIn(dir.path()).filter(QStringLiteral("Inbox.org.late-write-"));
        if (c.beside.isEmpty()) {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(u' ').toStdString();
        } else {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(getFile(dir.filePath(kept.first())), c.beside);
        }
        // Nothing of ours is left: no temporary file, and our bytes nowhere
        // but under the name, where the case has them there.
        for (const QString &name : filesIn(dir.path())) {
            EXPECT_FALSE(SafeFileWriter::isTemporaryName(name)) << name.toStdString();
            EXPECT_FALSE(getFile(dir.filePath(name)).contains("ours") && !c.expected.contains("ours")) << name.toStdString();
        }
    }
}

// A program that looked the file's name up before a replace and opens what it
// found only after the replace is done (a shell's >> preempted inside its
// open()) opens the removed old file. Here the name is looked up through an
// O_PATH descriptor taken before the replace, and opened through
// /proc/self/fd after it: what the program writes must reach the file under
// the name, or stay beside it where it cannot be added at the end.
TEST(SafeFileWriter, AWriteIntoTheFileAReplaceRemovedIsNotLost)
{
    // Copies kept beside files are listed in the home's cache folder.
    TempHome home;
    struct Case
    {
        const char *name;
        int flags;
        QByteArray written;
        QByteArray file;   // the file under the name after the write settled
        QByteArray beside; // a file kept beside it ("" for none)
    };
    const QByteArray base = "#+TITLE: Inbox\n* TODO a\n";
    const QByteArray ours = base + "* TODO ours\n";
    const Case cases[] = {
        {"appends", O_WRONLY | O_APPEND, "* TODO late\n", ours + "* TODO late\n", ""},
        {"appends twice", O_WRONLY | O_APPEND, "* TODO late 1\n* TODO late 2\n",
         ours + "* TODO late 1\n* TODO late 2\n", ""},
        {"rewrites in place", O_WRONLY | O_TRUNC, "* TODO theirs\n", ours, "* TODO theirs\n"},
        {"opens and writes nothing", O_WRONLY | O_APPEND, "", ours, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Inbox.org");
        putFile(path, base);
        const int found = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        ASSERT_GE(found, 0);

        const SafeFileWriter::Result r = SafeFileWriter::replace(path, base, ours);
        ASSERT_EQ(r.outcome, O::Written) << r.error.toStdString();
        const QByteArray late = "/proc/self/fd/" + QByteArray::number(found);
        const int fd = ::open(late.constData(), c.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, c.written.constData(), size_t(c.written.size())), ssize_t(c.written.size()));
        ::close(fd);
        ::close(found);
        SafeFileWriter::settleLateWrites();

        EXPECT_EQ(getFile(path).toStdString(), c.file.toStdString());
        const QStringList files = filesIn(dir.path());
        if (c.beside.isEmpty()) {
            EXPECT_EQ(files, QStringList({"Inbox.org"}));
        } else {
            ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
            EXPECT_TRUE(files[1].startsWith("Inbox.org.late-write-")) << files[1].toStdString();
            EXPECT_EQ(getFile(dir.filePath(files[1])).toStdString(), c.beside.toStdString());
        }
    }
}

// The same write, in a program that exits right after its replace: the last
// look at the removed file is taken on the way out.
TEST(SafeFileWriter, AWriteIntoTheRemovedFileIsCarriedOverAtExit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Inbox.org");
    putFile(path, "* TODO a\n");
    const int found = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(found, 0);
    int replaced[2];
    int written[2];
    ASSERT_EQ(::pipe(replaced), 0);
    ASSERT_EQ(::pipe(written), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        g_forkedChild = true;
        const bool ok = SafeFileWriter::replace(path, "* TODO a\n", "* TODO a\n* TODO ours\n").written();
        ::write(replaced[1], ok ? "y" : "n", 1);
        char c;
        ::read(written[0], &c, 1);
        std::exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(replaced[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const QByteArray late = "/proc/self/fd/" + QByteArray::number(found);
    const int fd = ::open(late.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, "* TODO late\n", 12), 12);
    ::close(fd);
    ::close(found);
    ASSERT_EQ(::write(written[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(getFile(path).toStdString(), "* TODO a\n* TODO ours\n* TODO late\n");
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Inbox.org"}));
    for (const int p : {replaced[0], replaced[1], written[0], written[1]})
        ::close(p);
}

TEST(SafeFileWriter, RemovesTemporaryFilesOfWritersThatAreGone)
{
    QTemporaryDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString gone = QStringLiteral(".Inbox.org.halvorn-%1-0.tmp").arg(child);
    const QString alive = QStringLiteral(".Inbox.org.halvorn-%1-3.tmp").arg(::getpid());
    putFile(dir.filePath(gone), "old");
    putFile(dir.filePath(alive), "busy");
    putFile(dir.filePath(".notes.tmp"), "user");
    EXPECT_EQ(SafeFileWriter::removeStaleTemporaries(dir.path()), 1);
    QStringList left = filesIn(dir.path());
    left.sort();
    QStringList expected{QStringLiteral(".notes.tmp"), alive};
    expected.sort();
    EXPECT_EQ(left, expected);
    qint64 pid = 0;
    EXPECT_TRUE(SafeFileWriter::isTemporaryName(alive, &pid));
    EXPECT_EQ(pid, qint64(::getpid()));
    EXPECT_FALSE(SafeFileWriter::isTemporaryName(QStringLiteral("Inbox.org")));
}

// What the late-write guard keeps beside a file is said in the program's own
// log too, not only in the system log (a desktop may have no system log).
TEST(SafeFileWriter, KeptSavesAreReportedInTheProgramsOwnLog)
{
    // Copies kept beside files are listed in the home's cache folder.
    TempHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Inbox.org"));
    putFile(path, "* TODO One\n");
    QStringList lines;
    SystemLog::alsoWriteTo([&](SystemLog::Level level, const QString &message) {
        if (level >= SystemLog::Level::Warning)
            lines << message;
    });
    const QString kept = LateWriteGuard::keepBeside(QFile::encodeName(path), "* TODO Two\n", QStringLiteral("a test save"));
    SystemLog::alsoWriteTo({});
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("a test save"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QFileInfo(kept).fileName())) << lines[0].toStdString();
}

// A copy beside the file is kept only for what is found nowhere else: not for
// a save the file already holds, nor for one whose entry is safe in another
// file beside it (a move's destination), but for one with a line of its own.
TEST(SafeFileWriter, ACopyIsKeptOnlyForWhatIsFoundNowhereElse)
{
    // Copies kept beside files are listed in the home's cache folder.
    TempHome home;
    struct Case
    {
        const char *name;
        QByteArray save;
        bool kept;
    };
    const Case cases[] = {
        {"already in the file", "* TODO One\n* TODO Two\n", false},
        {"a deletion, its lines all in the file", "* TODO One\n", false},
        {"the moved entry safe in the destination beside it", "* TODO One\n* TODO Moved\n", false},
        {"the moved entry safe in a destination in another folder of the tree", "* TODO One\n* TODO Far\n", false},
        {"a line of its own", "* TODO One\n* DONE Two\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Inbox.org"));
        putFile(path, "* TODO One\n* TODO Two\n");
        putFile(dir.filePath(QStringLiteral("Projects.org")), "* PROJECT P\n* TODO Moved\n");
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tree/Projects")));
        putFile(dir.filePath(QStringLiteral("tree/Projects/far.org")), "* PROJECT Far\n* TODO Far\n");
        LateWriteGuard::alsoLookIn({dir.filePath(QStringLiteral("tree"))});
        const QString kept = LateWriteGuard::keepBeside(QFile::encodeName(path), c.save, QStringLiteral("a test save"));
        const QStringList copies = filesIn(dir.path()).filter(QStringLiteral(".late-write-"));
        EXPECT_EQ(!kept.isEmpty(), c.kept);
        LateWriteGuard::alsoLookIn({});
        EXPECT_EQ(copies.size(), c.kept ? 1 : 0) << copies.join(' ').toStdString();
        if (c.kept && !copies.isEmpty()) {
            EXPECT_EQ(getFile(dir.filePath(copies.first())), c.save);
        }
    }
}
