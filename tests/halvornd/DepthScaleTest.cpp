// Loading a file costs the same for every heading at any depth: an entry
// finds the entry and the project above it without walking up its chain of
// headings. Two chains of the same depth and the same bytes, one of waiting
// tasks (nothing above an entry stops such a walk) and one of projects (the
// parent stops it), take about the same processor time to load.
#include "halvornd/store/FileLoader.h"
#include "halvornd/store/GtdSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iostream>

namespace {

QByteArray chain(int depth, const char *keyword)
{
    QByteArray bytes;
    for (int level = 1; level <= depth; ++level)
        bytes += QByteArray(level, '*') + ' ' + keyword + " h" + QByteArray::number(level) + "\n:PROPERTIES:\n:ID: d"
            + QByteArray::number(level) + "\n:END:\n";
    return bytes;
}

double threadSeconds()
{
    timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Loads `bytes` once: the processor time it took and the loaded entries.
double loadSeconds(const QByteArray &bytes, const GtdSettings &settings, qsizetype *entries)
{
    FileLoader::Source src;
    src.path = QStringLiteral("/nowhere/GTD/deep.org");
    src.relPath = QStringLiteral("deep.org");
    src.bytes = bytes;
    const double start = threadSeconds();
    const auto snap = FileLoader::load(src, settings, nullptr);
    const double seconds = threadSeconds() - start;
    *entries = snap->entries.size();
    return seconds;
}

} // namespace

TEST(DepthScale, AnEntryCostsTheSameAtAnyDepth)
{
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), QStringLiteral("/nowhere/GTD")});
    constexpr int depth = 6000;
    // "WAITING" and "PROJECT" are equally long: the same bytes to read.
    const QByteArray tasks = chain(depth, "WAITING");
    const QByteArray projects = chain(depth, "PROJECT");
    ASSERT_EQ(tasks.size(), projects.size());
    qsizetype taskEntries = 0;
    qsizetype projectEntries = 0;
    // The least of several loads of each, taken in turns, so that a busy
    // machine (caches and memory shared with other work) weighs on both
    // alike; a walk up the chain from every entry costs several times the
    // load itself at this depth.
    double taskSeconds = 1e9;
    double projectSeconds = 1e9;
    for (int round = 0; round < 7; ++round) {
        taskSeconds = std::min(taskSeconds, loadSeconds(tasks, settings, &taskEntries));
        projectSeconds = std::min(projectSeconds, loadSeconds(projects, settings, &projectEntries));
    }
    EXPECT_EQ(taskEntries, depth);
    EXPECT_EQ(projectEntries, depth);
    std::cout << "a " << depth << "-deep chain (" << tasks.size() / 1024 / 1024 << " MiB) loads in " << taskSeconds
              << " s of processor time as tasks, " << projectSeconds << " s as projects\n";
    EXPECT_LT(taskSeconds, projectSeconds * 1.5);
}
