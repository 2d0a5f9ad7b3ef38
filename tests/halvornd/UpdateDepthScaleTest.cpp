// An update of one heading costs the same at any depth: in a chain of
// headings, each one level below the one before, the deepest heading is
// updated for about the processor time the topmost one takes (the file is
// written whole either way; nothing walks the chain or copies the file once
// per level).
#include "GtdFixture.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

constexpr int depth = 4000;

QByteArray chain()
{
    QByteArray bytes;
    for (int level = 1; level <= depth; ++level)
        bytes += QByteArray(level, '*') + " TODO h" + QByteArray::number(level) + "\n:PROPERTIES:\n:ID: d"
            + QByteArray::number(level) + "\n:END:\n";
    return bytes;
}

class UpdateDepthScale : public GtdFixture
{
protected:
    // The processor time the daemon spent until it answered an update of
    // the entry's title (its other threads included: what the previous
    // update left to do in the background falls into either figure alike,
    // since the two entries take turns).
    std::chrono::milliseconds updateTime(const QString &taskId, int run)
    {
        const auto before = daemon->processorTime();
        ok(QStringLiteral("update"), {{"task_id", taskId}, {"title", QStringLiteral("changed %1").arg(run)}});
        const auto after = daemon->processorTime();
        EXPECT_GE(before.count(), 0);
        return after - before;
    }
};

} // namespace

TEST_F(UpdateDepthScale, TheDeepestHeadingOfAChainCostsWhatTheTopmostDoes)
{
    const QByteArray bytes = chain();
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/deep.org"), bytes));
    start();
    const QString deepest = QStringLiteral("d%1").arg(depth);
    const QString topmost = QStringLiteral("d1");
    // Once each first: what a first write sets up is in neither figure.
    ok(QStringLiteral("update"), {{"task_id", deepest}, {"title", "warm"}});
    ok(QStringLiteral("update"), {{"task_id", topmost}, {"title", "warm"}});
    // The least of five updates each, taking turns.
    std::chrono::milliseconds deepTime = std::chrono::hours(1);
    std::chrono::milliseconds topTime = std::chrono::hours(1);
    for (int run = 0; run < 5; ++run) {
        deepTime = std::min(deepTime, updateTime(deepest, run));
        topTime = std::min(topTime, updateTime(topmost, run));
    }
    std::cout << "updating heading " << depth << " of a " << bytes.size() / 1024 / 1024 << " MiB chain takes "
              << deepTime.count() << " ms of processor time, heading 1 " << topTime.count() << " ms\n";
    const QByteArray now = read(QStringLiteral("deep.org"));
    EXPECT_TRUE(now.startsWith("* TODO changed 4\n:PROPERTIES:\n:ID: d1\n:END:\n** TODO h2\n"));
    EXPECT_TRUE(now.endsWith(QByteArray(depth, '*') + " TODO changed 4\n:PROPERTIES:\n:ID: " + deepest.toUtf8()
                             + "\n:END:\n"));
    EXPECT_EQ(now.size(), bytes.size() + 7 + 4); // "h1" and "h4000" became "changed 4", nothing else changed
    // Twice as much is far below what a walk or a copy per level costs; clock
    // ticks are 10 ms, and a floor keeps two quick updates comparable.
    EXPECT_LT(deepTime.count(), std::max<qint64>(topTime.count() * 2, 100));
}
