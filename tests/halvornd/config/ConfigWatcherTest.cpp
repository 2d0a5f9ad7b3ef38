// ConfigWatcher on a real folder: a replace by rename is noticed within a
// fraction of a second, a burst of writes yields one call, and without
// inotify the sweep still notices a change; so does a watcher whose wait
// fails (the descriptor limit lowered below it).
#include "halvornd/config/ConfigWatcher.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>

namespace {

// Far longer than noticing a change takes on a loaded machine (a settling
// pause of a tenth of a second): the limit only ends a case whose change
// was never noticed.
constexpr int kNoticeLimitMs = 60000;

class ConfigWatcherTest : public ::testing::Test
{
protected:
    QString path() const { return home.filePath(QStringLiteral(".config/halvorn/config.yaml")); }

    void replace(const QByteArray &bytes) const
    {
        const QString temp = home.filePath(QStringLiteral(".config/halvorn/.config.yaml.new"));
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path()).constData()), 0);
    }

    // Milliseconds until `calls` reaches `count`, or -1 after `limit` ms.
    int waitFor(int count, int limit) const
    {
        QElapsedTimer timer;
        timer.start();
        while (calls.load() < count) {
            if (timer.elapsed() > limit)
                return -1;
            QThread::msleep(10);
        }
        return int(timer.elapsed());
    }

    static QByteArray markerText(int number) { return "version: 1\nmarker: " + QByteArray::number(number) + '\n'; }

    // The callback: counts, and keeps the count at which the file first held
    // each marker, so that a test can wait for the call a marker write caused.
    // The file is read before the count goes up: a test that waited for the
    // count writes its next marker only after the call has read the file.
    // While `holding`, it keeps the watcher's thread in the call, so that
    // what is written meanwhile waits in inotify's queue, to be read at once.
    void called()
    {
        const int number = markerInFile();
        const int n = ++calls;
        if (number >= 0) {
            std::lock_guard lock(markersMutex);
            if (!markerCalls.contains(number))
                markerCalls.insert(number, n);
        }
        while (holding.load())
            QThread::msleep(1);
    }

    // The marker number the file holds, or -1.
    int markerInFile() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = file.readAll();
        const qsizetype at = text.indexOf("marker: ");
        return at < 0 ? -1 : text.mid(at + 8).trimmed().toInt();
    }

    // Writes a new marker by rename and waits for the call that saw it; the
    // calls are made in order on the watcher's thread, so any call caused
    // before it has been made by then. The count at that call, or -1.
    int passMarker(int limit = kNoticeLimitMs)
    {
        const int number = ++markers;
        replace(markerText(number));
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            {
                std::lock_guard lock(markersMutex);
                if (markerCalls.contains(number))
                    return markerCalls.value(number);
            }
            if (timer.elapsed() > limit)
                return -1;
            QThread::msleep(10);
        }
    }

    TempHome home;
    std::atomic<int> calls{0};
    std::atomic<bool> holding{false};
    int markers = 0;
    std::mutex markersMutex;
    QHash<int, int> markerCalls; // marker number -> the call that first saw it
};

} // namespace

TEST_F(ConfigWatcherTest, RenameAndBurstsAreNoticedOnce)
{
    home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), "version: 1\n");
    ConfigWatcher watcher(path(), [this] { called(); });
    // Declared after the watcher, so gone before it: however the case ends,
    // a held call is let go before the watcher's thread is joined.
    struct LetGo
    {
        std::atomic<bool> &holding;
        ~LetGo() { holding = false; }
    } letGo{holding};
    ASSERT_TRUE(watcher.start(true));
    ASSERT_GE(waitFor(1, kNoticeLimitMs), 0); // the call right after start
    // A replace by rename is noticed, and is the second call: the start made
    // one only.
    ASSERT_EQ(passMarker(), 2);

    // Several writes back to back, then quiet: they are taken together, not
    // one call per write. No pause between them, but a busy machine can hold
    // the writer up past the settling time: each write that ended that long
    // after the one before it began may be taken apart, and no other. The
    // marker's call came after every event of its own, so none is left.
    const int before = calls.load();
    QElapsedTimer writer;
    writer.start();
    QList<qint64> began;
    QList<qint64> ended;
    for (int i = 0; i < 5; ++i) {
        began.append(writer.elapsed());
        home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), QByteArray("version: ") + QByteArray::number(i) + '\n');
        ended.append(writer.elapsed());
    }
    int heldUp = 0;
    for (int i = 1; i < 5; ++i) {
        if (ended.at(i) - began.at(i - 1) >= ConfigWatcher::settle.count())
            ++heldUp;
    }
    EXPECT_GE(waitFor(before + 1, kNoticeLimitMs), 0);
    // Every call the burst caused comes before the marker's.
    const int markerAt = passMarker();
    ASSERT_GT(markerAt, 0);
    EXPECT_LE(markerAt - 1, before + 1 + heldUp) << heldUp << " writes held up";
    const int afterBurst = calls.load();

    // Other files in the folder (our own temporary files) call nothing. The
    // file is written while the watcher's thread is held in a call, so that
    // all its events are read together once the thread is let go; a marker
    // written after that read must then be the one change noticed, and its
    // call the one call. (Had the other file been taken for the config, the
    // marker's event would only push its call back: the count of changes
    // noticed tells the two apart.)
    holding = true;
    ASSERT_EQ(passMarker(), afterBurst + 1);
    const int noticed = watcher.changesNoticed();
    const int reads = watcher.eventReads();
    home.writeFile(QStringLiteral(".config/halvorn/inbox-sources.json"), "[]");
    holding = false;
    QElapsedTimer read;
    read.start();
    while (watcher.eventReads() == reads && read.elapsed() < kNoticeLimitMs)
        QThread::msleep(1);
    ASSERT_GT(watcher.eventReads(), reads);
    EXPECT_EQ(passMarker(), afterBurst + 2);
    EXPECT_EQ(watcher.changesNoticed(), noticed + 1);
    watcher.stop();
}

TEST_F(ConfigWatcherTest, SweepAloneNoticesAChangeAndAFolderMadeLater)
{
    ConfigWatcher watcher(path(), [this] { ++calls; });
    ASSERT_TRUE(watcher.start(false));
    ASSERT_GE(waitFor(1, kNoticeLimitMs), 0);
    home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), "version: 1\n");
    EXPECT_GE(waitFor(2, kNoticeLimitMs), 0);
    watcher.stop();

    // With inotify, a folder that appears after start is watched from the next sweep on.
    TempHome other;
    const QString later = other.filePath(QStringLiteral("conf/config.yaml"));
    std::atomic<int> seen{0};
    ConfigWatcher second(later, [&seen] { ++seen; });
    ASSERT_TRUE(second.start(true));
    QElapsedTimer timer;
    timer.start();
    while (seen.load() < 1 && timer.elapsed() < kNoticeLimitMs)
        QThread::msleep(10);
    ASSERT_EQ(seen.load(), 1);
    other.writeFile(QStringLiteral("conf/config.yaml"), "version: 1\n");
    timer.restart();
    while (seen.load() < 2 && timer.elapsed() < kNoticeLimitMs)
        QThread::msleep(10);
    EXPECT_EQ(seen.load(), 2);
}

// The process held to one descriptor, below the two the watcher waits on: a
// change made by rename meanwhile (which needs no descriptor) is still
// noticed, and so is one made once the limit is back.
TEST_F(ConfigWatcherTest, AChangeIsNoticedWhileTheWaitFails)
{
    home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), "version: 1\n");
    ConfigWatcher watcher(path(), [this] { called(); });
    ASSERT_TRUE(watcher.start(true));
    ASSERT_GE(waitFor(1, kNoticeLimitMs), 0); // the call right after start
    // Written before the limit goes down; renamed over the file once it is.
    const QString temp = home.filePath(QStringLiteral(".config/halvorn/.config.yaml.new"));
    {
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(file.write("version: 2\n"), 0);
    }
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto restore = qScopeGuard([&before] { ::setrlimit(RLIMIT_NOFILE, &before); });
    rlimit held = before;
    held.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &held), 0);
    ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path()).constData()), 0);
    const int whileHeld = waitFor(2, kNoticeLimitMs);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_GE(whileHeld, 0);
    EXPECT_GT(passMarker(), 0);
    watcher.stop();
}
