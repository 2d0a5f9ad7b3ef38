// A read of the store never waits for a write of halvornd's own. The write
// may wait seconds for the folder's writer lock (Tarsel or another writer
// holds it), and its new bytes are in place a moment before the store takes
// them. Meanwhile a read refreshes the store (an editor saved another file)
// and answers with that edit; the file being written is left as the store
// holds it, so the store takes the write's bytes without reading and
// parsing the file again.
#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/org/OrgDocument.h"
#include "halvornd/server/Params.h"
#include "halvornd/store/GtdSettings.h"
#include "halvornd/store/GtdStore.h"
#include "platform/SafeFileWriter.h"
#include "support/TempHome.h"
#include "support/ThreadSyscall.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray readsBesideProjectFile(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "* TODO task " + QByteArray::number(i) + "\n:PROPERTIES:\n:ID: p" + QByteArray::number(i)
            + "\n:END:\nSome notes of task " + QByteArray::number(i) + ".\n";
    return bytes;
}

QString readsBesideTitle(const GtdModel &model, const QString &id)
{
    const auto ref = model.find(id);
    return ref ? model.entry(*ref).title : QString();
}

// What holds the write up.
enum class ReadsBesideHold {
    FolderLock, // another writer holds the folder's writer lock
    BytesPlaced // the new bytes are in place, not yet taken by the store
};

// Holds the writer lock of a folder as another writer would, until released.
class ReadsBesideFolderLock
{
public:
    explicit ReadsBesideFolderLock(const QString &dir)
        : m_fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~ReadsBesideFolderLock() { release(); }
    ReadsBesideFolderLock(const ReadsBesideFolderLock &) = delete;
    ReadsBesideFolderLock &operator=(const ReadsBesideFolderLock &) = delete;
    bool held() const { return m_held; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Runs `body` once: through run(), or when it goes out of scope.
struct ReadsBesideAtEnd
{
    std::function<void()> body;
    mutable bool ran = false;
    void run() const
    {
        if (!std::exchange(ran, true))
            body();
    }
    ~ReadsBesideAtEnd() { run(); }
};

} // namespace

TEST(ReadsBesideWrites, AReadAnswersWhileAWriteIsHeldAndTheWriteIsParsedOnce)
{
    qputenv("TZ", "UTC");
    const QByteArray projects = readsBesideProjectFile(3000);
    struct Case
    {
        const char *name;
        ReadsBesideHold hold;
        int sweepAfterMs; // the read's refresh: 0 sweeps every file, -1 takes the reports
    };
    const Case cases[] = {
        {"the folder lock held, reports", ReadsBesideHold::FolderLock, -1},
        {"the folder lock held, a sweep", ReadsBesideHold::FolderLock, 0},
        {"the new bytes in place, reports", ReadsBesideHold::BytesPlaced, -1},
        {"the new bytes in place, a sweep", ReadsBesideHold::BytesPlaced, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Projects.org"), projects));
        ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO first\n"));
        const QString gtd = home.filePath(QStringLiteral("GTD"));
        const QString projectsPath = gtd + QStringLiteral("/Projects.org");
        GtdSettings settings;
        settings.workspaces.append(Workspace{QStringLiteral("default"), gtd});
        GtdStore store(settings);
        store.scanAll();
        GtdChanges changes(store);

        // How often the writer looked the entry up: once, unless its write
        // gave up waiting for the lock and started over.
        std::atomic<pid_t> writerTid{0};
        std::atomic<int> writerLooks{0};
        store.collectReports = [&] {
            if (::gettid() == writerTid)
                ++writerLooks;
        };
        std::mutex m;
        std::condition_variable changed;
        bool placed = false;
        bool released = false;
        bool readDone = false;
        bool writeDone = false;
        changes.writer().afterReplaced = [&] {
            if (c.hold != ReadsBesideHold::BytesPlaced)
                return;
            std::unique_lock lock(m);
            placed = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        };
        std::optional<ReadsBesideFolderLock> folderLock;
        if (c.hold == ReadsBesideHold::FolderLock) {
            folderLock.emplace(gtd);
            ASSERT_TRUE(folderLock->held());
        }

        SafeFileWriter::settleLateWrites();
        const quint64 parsedBefore = OrgDocument::bytesParsed();
        QJsonObject reply;
        QString writeError;
        std::shared_ptr<const GtdModel> read;
        qint64 readMs = -1;
        QElapsedTimer readTook;
        std::thread writer;
        std::thread reader;
        // Lets the write go and ends both threads, also when an assertion
        // ends the case early.
        const ReadsBesideAtEnd letGo{[&] {
            {
                std::lock_guard lock(m);
                released = true;
                changed.notify_all();
            }
            if (folderLock)
                folderLock->release();
            if (reader.joinable())
                reader.join();
            if (writer.joinable())
                writer.join();
        }};
        writer = std::thread([&] {
            writerTid = ::gettid();
            try {
                reply = changes.update(Params(
                    QJsonObject{{QStringLiteral("task_id"), QStringLiteral("p1500")}, {QStringLiteral("title"), QStringLiteral("renamed")}}));
            } catch (const std::exception &e) {
                writeError = QString::fromUtf8(e.what());
            }
            std::lock_guard lock(m);
            writeDone = true;
            changed.notify_all();
        });
        while (writerTid == 0)
            std::this_thread::yield();
        // The write is held: waiting for the lock (its pauses between tries),
        // or in the hook once its bytes are in place.
        if (c.hold == ReadsBesideHold::FolderLock) {
            ASSERT_TRUE(ThreadSyscall::waitUntilBlockedIn(writerTid, {SYS_clock_nanosleep, SYS_nanosleep}));
        } else {
            std::unique_lock lock(m);
            changed.wait(lock, [&] { return placed || writeDone; });
            ASSERT_TRUE(placed) << writeError.toStdString();
        }
        QElapsedTimer held;
        held.start();
        const int looksWhenHeld = writerLooks;

        // An editor saves the inbox meanwhile; the watcher reports it, and
        // the write (of the project file) as it is made.
        ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO first\n* TODO second\n"));
        store.markDirty(gtd + QStringLiteral("/Inbox.org"));
        store.markDirty(projectsPath);
        readTook.start();
        reader = std::thread([&] {
            auto model = store.upToDateModel(c.sweepAfterMs);
            std::lock_guard lock(m);
            read = std::move(model);
            readMs = readTook.elapsed();
            readDone = true;
            changed.notify_all();
        });
        bool readWhileHeld = false;
        {
            // A bound for the failure only: a read that waits for the write
            // waits until it is let go.
            std::unique_lock lock(m);
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return readDone; });
            readWhileHeld = readDone && !writeDone;
        }
        const qint64 heldMs = held.elapsed();
        letGo.run();
        std::cout << c.name << ": the read answered in " << readMs << " ms beside a write held " << heldMs << " ms\n";

        EXPECT_TRUE(readWhileHeld);
        // The lock's wait did not run out before the read answered (the
        // write would have started over).
        EXPECT_EQ(writerLooks, looksWhenHeld);
        EXPECT_TRUE(writeError.isEmpty()) << writeError.toStdString();
        EXPECT_TRUE(reply.value(QStringLiteral("changed")).toBool());
        // The read saw the editor's save beside the write.
        ASSERT_TRUE(read);
        const int inbox = read->fileIndex(gtd + QStringLiteral("/Inbox.org"));
        ASSERT_GE(inbox, 0);
        ASSERT_TRUE(read->file(inbox).document);
        EXPECT_EQ(read->file(inbox).document->bytes(), "* TODO first\n* TODO second\n");

        // The store takes the write's bytes, and what the watcher reported
        // meanwhile is looked at, without the project file parsed again.
        const auto after = store.upToDateModel(-1);
        EXPECT_EQ(readsBesideTitle(*after, QStringLiteral("p1500")), QStringLiteral("renamed"));
        EXPECT_EQ(readsBesideTitle(*after, QStringLiteral("p1499")), QStringLiteral("task 1499"));
        EXPECT_FALSE(store.hasDirty());
        const quint64 parsed = OrgDocument::bytesParsed() - parsedBefore;
        EXPECT_LT(double(parsed), 1.5 * double(projects.size())) << parsed << " bytes parsed";
        QByteArray expected = projects;
        expected.replace("* TODO task 1500\n", "* TODO renamed\n");
        EXPECT_EQ(home.readFile(QStringLiteral("GTD/Projects.org")), expected);
    }
}
