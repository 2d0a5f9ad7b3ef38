// Looks at files that wait for good (here a look held on a gate, as a read
// from a file system that stopped answering is held by the kernel): the
// caller gets its answers for the rest, the waiting look's folder counts as
// not answering until that look comes back, and then it answers again.
#include "platform/BoundedFileAccess.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Holds every look at a path containing "held" until opened.
struct HeldLooks
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    QString look(const QString &path)
    {
        if (path.contains(QLatin1String("held"))) {
            std::unique_lock lock(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            --waiting;
            changed.notify_all();
        }
        return QStringLiteral("read ") + path;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    int waitingNow()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
    bool waitUntilNoneWaits()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [this] { return waiting == 0; });
    }
};

bool waitUntilAnswers(const QString &path)
{
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!BoundedFileAccess::answers(path) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    return BoundedFileAccess::answers(path);
}

} // namespace

TEST(BoundedFileAccessTest, AHeldLookIsGivenUpOnAndItsFolderWaitsUntilItComesBack)
{
    // Shared with the helper left waiting, which may return after the case.
    auto held = std::make_shared<HeldLooks>();
    // A minute without the answers opens the gate: a wait that is not
    // given up on fails the case rather than hang it.
    std::atomic<bool> answered{false};
    std::atomic<bool> openedByWatchdog{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!answered && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        if (!answered) {
            openedByWatchdog = true;
            held->release();
        }
    });
    const auto releaseOnExit = qScopeGuard([&] {
        answered = true;
        watchdog.join();
        held->release();
        held->waitUntilNoneWaits();
    });
    const auto look = [held](const QString &path) { return held->look(path); };
    const QStringList paths{"/remote/a.org", "/remote/held.org", "/remote/c.org", "/local/d.org", "/local/e.org"};

    const auto answers = BoundedFileAccess::runEach<QString>(paths, look);
    answered = true;
    EXPECT_FALSE(openedByWatchdog) << "the held look was waited for";
    ASSERT_EQ(answers.size(), size_t(paths.size()));
    // In order; the held file and the rest of its folder are not answered,
    // the other folder is.
    EXPECT_EQ(answers[0], std::optional<QString>("read /remote/a.org"));
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], std::nullopt);
    EXPECT_EQ(answers[3], std::optional<QString>("read /local/d.org"));
    EXPECT_EQ(answers[4], std::optional<QString>("read /local/e.org"));
    EXPECT_FALSE(BoundedFileAccess::answers("/remote/other.org"));
    EXPECT_TRUE(BoundedFileAccess::answers("/local/other.org"));

    // While the look waits, its folder is given up on at once, without a
    // look (a look would wait again), and other folders answer.
    EXPECT_EQ(BoundedFileAccess::run<QString>("/remote/c.org", look), std::nullopt);
    EXPECT_EQ(BoundedFileAccess::run<QString>("/local/f.org", look), std::optional<QString>("read /local/f.org"));

    // Once it comes back, the folder answers again.
    held->release();
    ASSERT_TRUE(waitUntilAnswers("/remote/other.org"));
    EXPECT_EQ(BoundedFileAccess::run<QString>("/remote/c.org", look), std::optional<QString>("read /remote/c.org"));
}

// A held look at a folder itself (a path ending in '/') gives up at once
// everything below that folder, which waits for the same server: one helper
// is left waiting, not one for each folder in it. A held look at a file
// gives up the other files of its folder, not the folders in it (each may
// be a mount of its own).
TEST(BoundedFileAccessTest, AHeldFolderGivesUpWhatLiesBelowItAndAHeldFileOnlyItsFolder)
{
    struct Case
    {
        const char *name;
        QStringList paths;
        std::vector<bool> answered;
        const char *belowAnswers; // a path asked after the batch
        bool belowAnswered;
    };
    for (const Case &c :
         {Case{"a held folder", {"/tree/held/", "/tree/held/a.org", "/tree/held/sub/", "/tree/held/sub/b.org", "/tree/c.org"},
               {false, false, false, false, true}, "/tree/held/sub/deeper/d.org", false},
          Case{"a held file", {"/files/held.org", "/files/a.org", "/files/sub/", "/files/sub/b.org"},
               {false, false, true, true}, "/files/sub/deeper/d.org", true}}) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<HeldLooks>();
        std::atomic<bool> answered{false};
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + 60s;
            while (!answered && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(10ms);
            held->release();
        });
        const auto releaseOnExit = qScopeGuard([&] {
            answered = true;
            watchdog.join();
            held->release();
            held->waitUntilNoneWaits();
        });
        const auto look = [held](const QString &path) { return held->look(path); };

        const auto answers = BoundedFileAccess::runEach<QString>(c.paths, look);
        ASSERT_EQ(answers.size(), c.answered.size());
        for (size_t i = 0; i < answers.size(); ++i)
            EXPECT_EQ(answers[i].has_value(), c.answered[i]) << c.paths.at(qsizetype(i)).toStdString();
        EXPECT_EQ(held->waitingNow(), 1) << "helpers left waiting in the held server";
        EXPECT_EQ(BoundedFileAccess::answers(QString::fromLatin1(c.belowAnswers)), c.belowAnswered);
        answered = true;
        held->release();
        ASSERT_TRUE(waitUntilAnswers(c.paths.front()));
    }
}

// A held look at a file that is a link waits where the link leads, not in
// the link's folder: only the link is given up on, and the files beside it
// (in the same batch and asked later) answer.
TEST(BoundedFileAccessTest, AHeldLinkIsGivenUpAloneNotTheFilesBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("held-link.org"));
    ASSERT_EQ(::symlink("/elsewhere/remote.org", QFile::encodeName(link).constData()), 0);
    QFile local(dir.filePath(QStringLiteral("local.org")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.close();

    auto held = std::make_shared<HeldLooks>();
    std::atomic<bool> answered{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!answered && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        held->release();
    });
    const auto releaseOnExit = qScopeGuard([&] {
        answered = true;
        watchdog.join();
        held->release();
        held->waitUntilNoneWaits();
    });
    const auto look = [held](const QString &path) { return held->look(path); };

    const QStringList paths{link, local.fileName(), dir.filePath(QStringLiteral("other.org"))};
    const auto answers = BoundedFileAccess::runEach<QString>(paths, look);
    ASSERT_EQ(answers.size(), size_t(paths.size()));
    EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_EQ(answers[1], std::optional<QString>("read " + local.fileName()));
    EXPECT_TRUE(answers[2].has_value());
    EXPECT_FALSE(BoundedFileAccess::answers(link));
    EXPECT_TRUE(BoundedFileAccess::answers(local.fileName()));
    EXPECT_EQ(BoundedFileAccess::run<QString>(link, look), std::nullopt);
    EXPECT_EQ(BoundedFileAccess::run<QString>(local.fileName(), look), std::optional<QString>("read " + local.fileName()));

    answered = true;
    held->release();
    ASSERT_TRUE(waitUntilAnswers(link));
}
