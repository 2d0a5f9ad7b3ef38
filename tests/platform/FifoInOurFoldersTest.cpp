// What our programs open in the user's folders (the late-write list, logs,
// lock files, the SQLite databases, a file a late write is carried over to)
// is opened only when it is a regular file, without waiting: a FIFO put in
// its place is refused at once. Each call runs beside a bound; a call that
// blocks fails the test, and is then let go by opening the FIFO for writing,
// so that the run ends.
#include "platform/LateWriteGuard.h"
#include "platform/LateWriteRecord.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Far longer than any of these calls takes on a loaded machine.
constexpr auto kBound = 20s;

bool makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool isFifo(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Runs `call` on a thread of its own; true when it returned within the
// bound. A call that did not is let go: a writer opening the FIFOs ends a
// reader's wait, a reader ends a writer's.
bool returnsInTime(const std::function<void()> &call, const QStringList &fifos)
{
    // A writer let go by a reader that is gone at once gets EPIPE, not the
    // signal that would end the test program.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool inTime = done.wait_for(kBound) == std::future_status::ready;
    while (done.wait_for(10ms) != std::future_status::ready) {
        for (const QString &fifo : fifos) {
            for (const int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), flags | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    thread.join();
    ::sigaction(SIGPIPE, &before, nullptr);
    return inTime;
}

} // namespace

// The late-write list as a FIFO: adding a copy to it and reading it (as
// halvornd and Tarsel do) answer at once, the one refusing, the other
// finding nothing; the FIFO stays.
TEST(FifoInOurFolders, TheLateWriteListAsAFifoIsRefusedAtOnce)
{
    TempHome home;
    const QString list = LateWriteRecord::path();
    ASSERT_TRUE(makeFifo(list));
    bool added = true;
    EXPECT_TRUE(returnsInTime([&] { added = LateWriteRecord::add(home.filePath("Inbox.org.late-write-x")); }, {list}));
    EXPECT_FALSE(added);
    qsizetype read = -1;
    qint64 offset = 0;
    EXPECT_TRUE(returnsInTime([&] { read = LateWriteRecord::readSince(list, &offset).size(); }, {list}));
    EXPECT_EQ(read, 0);
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(isFifo(list));
}

// A log opened for appending: a regular file (made 0600 when missing) is
// appended to; a FIFO (nobody reads it: ENXIO), a folder or a link that may
// not be followed is refused at once.
TEST(FifoInOurFolders, AppendingOpensRegularFilesOnly)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.log");
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.log"));
    {
        QFile f(dir.filePath("plain.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one\n");
    }
    ASSERT_TRUE(QFile::link(dir.filePath("plain.log"), dir.filePath("link.log")));
    struct Case
    {
        const char *name;
        bool followLinks;
        int error; // 0: opened
    };
    for (const Case &c : {Case{"plain.log", true, 0}, Case{"missing.log", true, 0}, Case{"link.log", true, 0},
                          Case{"link.log", false, ELOOP}, Case{"fifo.log", true, ENXIO},
                          Case{"folder.log", true, EISDIR}}) {
        SCOPED_TRACE(c.name);
        const QByteArray path = QFile::encodeName(dir.filePath(QString::fromLatin1(c.name)));
        int fd = -1;
        int error = 0;
        EXPECT_TRUE(returnsInTime(
            [&] {
                fd = RegularFile::openForAppending(path, 0600, c.followLinks);
                error = fd < 0 ? errno : 0;
            },
            {fifo}));
        EXPECT_EQ(error, c.error) << std::strerror(error);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "two\n", 4), 4);
            ::close(fd);
        }
    }
    QFile plain(dir.filePath("plain.log"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("one\ntwo\ntwo\n"));
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("missing.log")).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    EXPECT_TRUE(isFifo(fifo));
}

// An SQLite database is opened only when it and the journal files SQLite
// opens beside it are regular files or absent.
TEST(FifoInOurFolders, ADatabaseIsOpenedOnlyOverRegularFiles)
{
    for (const char *fifoAt : {"", "halvorn.db", "halvorn.db-wal", "halvorn.db-shm", "halvorn.db-journal"}) {
        SCOPED_TRACE(fifoAt);
        QTemporaryDir dir;
        const QString db = dir.filePath("halvorn.db");
        {
            QFile f(dir.filePath("halvorn.db-wal"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (*fifoAt) {
            QFile::remove(dir.filePath(QString::fromLatin1(fifoAt)));
            ASSERT_TRUE(makeFifo(dir.filePath(QString::fromLatin1(fifoAt))));
        }
        QString why;
        EXPECT_EQ(RegularFile::databaseOpenable(db, &why), !*fifoAt);
        EXPECT_EQ(why.contains(QLatin1String("not a regular file")), bool(*fifoAt)) << why.toStdString();
    }
}

// A write into the file a replace removed is carried over to the file under
// the name; when that name has become a FIFO meanwhile (and the late-write
// list too), the carrying over neither waits on it nor writes into it: the
// write is kept beside the name, and both FIFOs stay.
TEST(FifoInOurFolders, ALateWriteCarriedOverToANameThatBecameAFifoIsKeptBeside)
{
    TempHome home;
    const QString list = LateWriteRecord::path();
    ASSERT_TRUE(makeFifo(list));
    QTemporaryDir dir;
    const QString path = dir.filePath("Inbox.org");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("* TODO a\n");
    }
    const int found = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(found, 0);
    ASSERT_TRUE(SafeFileWriter::replace(path, "* TODO a\n", "* TODO a\n* TODO ours\n").written());
    const QByteArray late = "/proc/self/fd/" + QByteArray::number(found);
    const int fd = ::open(late.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, "* TODO late\n", 12), 12);
    ::close(fd);
    ::close(found);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(makeFifo(path));

    EXPECT_TRUE(returnsInTime([] { SafeFileWriter::settleLateWrites(); }, {path, list}));
    EXPECT_TRUE(isFifo(path));
    EXPECT_TRUE(isFifo(list));
    const QStringList beside = QDir(dir.path()).entryList({"Inbox.org.late-write-*"}, QDir::Files);
    ASSERT_EQ(beside.size(), 1) << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    QFile kept(dir.filePath(beside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("* TODO late\n"));
}
