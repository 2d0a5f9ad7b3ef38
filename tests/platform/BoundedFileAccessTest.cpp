// Looks at files that wait for good (here a look held on a gate, as a read
// from a file system that stopped answering is held by the kernel): the
// caller gets its answers for the rest, the waiting look's folder counts as
// not answering until that look comes back, and then it answers again.
#include "platform/BoundedFileAccess.h"
#include "support/QtPrinters.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
