// A save another program made while ours replaced a file, kept beside the
// file because it is found nowhere else, is told to the user with a desktop
// notification naming the file; one already in the file makes no copy and
// no notification.
#include "NotificationRecorder.h"

#include "kit/DesktopNotification.h"
#include "kit/LateWriteNotifier.h"
#include "platform/LateWriteGuard.h"
#include "platform/LateWriteRecord.h"
#include "support/GuiThreadStretch.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(LateWriteNotifier, AKeptSaveIsToldNamingTheFileAndOneAlreadyInTheFileIsNot)
{
    TempHome home;
    NotificationRecorder notifications;
    ASSERT_TRUE(notifications.start()) << "needs a session bus (run under dbus-run-session)";
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO One\n* TODO Two\n"));
    const QByteArray inbox = QFile::encodeName(home.filePath("Documents/GTD/Inbox.org"));
    LateWriteNotifier notifier;
    notifier.start();
    QSignalSpy told(&notifier, &LateWriteNotifier::told);

    // Already in the file: no copy, nothing to tell.
    EXPECT_TRUE(LateWriteGuard::keepBeside(inbox, "* TODO Two\n", QStringLiteral("a test save")).isEmpty());
    // Found nowhere else: kept, and told.
    const QString kept = LateWriteGuard::keepBeside(inbox, "* TODO Three\n", QStringLiteral("a test save"));
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 1; }, 30000));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].toString(), kept);
    const QString title = QStringLiteral("A save of Inbox.org was kept beside it");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const NotificationRecorder::Note &note : notifications.notes())
                if (note.summary == title && note.body.contains(QFileInfo(kept).fileName()))
                    return true;
            return false;
        },
        30000));
    EXPECT_EQ(QDir(home.filePath("Documents/GTD")).entryList({"Inbox.org.late-write-*"}, QDir::Files).size(), 1);
}

// An entry a move left in two files is told with a notification naming the
// entry and both files.
TEST(LateWriteNotifier, AnEntryInTwoFilesIsToldNamingItAndBothFiles)
{
    TempHome home;
    NotificationRecorder notifications;
    ASSERT_TRUE(notifications.start()) << "needs a session bus (run under dbus-run-session)";
    LateWriteNotifier notifier;
    notifier.start();
    QSignalSpy told(&notifier, &LateWriteNotifier::toldInBoth);
    const QString house = home.filePath(QStringLiteral("Documents/GTD/Areas/Personal/house.org"));
    const QString inbox = home.filePath(QStringLiteral("Documents/GTD/Inbox.org"));
    ASSERT_TRUE(LateWriteRecord::addInBoth(house, inbox, QStringLiteral("Buy milk")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 1; }, 30000));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].toString(), house);
    EXPECT_EQ(told[0][1].toString(), inbox);
    EXPECT_EQ(told[0][2].toString(), QStringLiteral("Buy milk"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const NotificationRecorder::Note &note : notifications.notes())
                if (note.summary == QStringLiteral("An entry is in both house.org and Inbox.org")
                    && note.body.contains(QStringLiteral("the entry “Buy milk” was moved"))
                    && note.body.contains(QStringLiteral("delete the copy you do not want")))
                    return true;
            return false;
        },
        30000));
}

// Several entries listed at once are told in one notification naming each
// entry with its two files.
TEST(LateWriteNotifier, SeveralEntriesInTwoFilesListedAtOnceAreToldInOneNotification)
{
    TempHome home;
    NotificationRecorder notifications;
    ASSERT_TRUE(notifications.start()) << "needs a session bus (run under dbus-run-session)";
    const QString house = home.filePath(QStringLiteral("Documents/GTD/Areas/Personal/house.org"));
    const QString trip = home.filePath(QStringLiteral("Documents/GTD/Projects/trip.org"));
    const QString inbox = home.filePath(QStringLiteral("Documents/GTD/Inbox.org"));
    // The lines as three moves list them, put in place in one write.
    const QString list = LateWriteRecord::path();
    ASSERT_TRUE(LateWriteRecord::addInBoth(house, inbox, QStringLiteral("Buy milk")));
    ASSERT_TRUE(LateWriteRecord::addInBoth(house, inbox, QStringLiteral("Call Ann")));
    ASSERT_TRUE(LateWriteRecord::addInBoth(trip, inbox, QStringLiteral("Book hotel")));
    QFile listed(list);
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    const QByteArray lines = listed.readAll();
    listed.close();
    ASSERT_TRUE(QFile::remove(list));
    LateWriteNotifier notifier;
    notifier.start();
    QSignalSpy told(&notifier, &LateWriteNotifier::toldInBoth);
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/late-writes"), lines));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 3; }, 30000));
    EXPECT_EQ(told.count(), 3);
    QStringList summaries;
    const auto hasNote = [&] {
        summaries.clear();
        for (const NotificationRecorder::Note &note : notifications.notes()) {
            summaries << note.summary;
            if (note.summary == QStringLiteral("3 entries are in two files")
                && note.body.contains(QStringLiteral("“Buy milk” in house.org and Inbox.org\n"
                                                     "“Call Ann” in house.org and Inbox.org\n"
                                                     "“Book hotel” in trip.org and Inbox.org")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(hasNote, 30000));
    EXPECT_EQ(summaries.size(), 1) << summaries.join(QLatin1String("; ")).toStdString();
}

// The list as a FIFO (which nobody writes to) never holds the window: a
// change in the cache folder makes the notifier look at the list off the GUI
// thread, and the event loop keeps running meanwhile. Once a regular list is
// back in its place, a copy listed in it is told.
TEST(LateWriteNotifier, AFifoInPlaceOfTheListNeverHoldsTheWindow)
{
    TempHome home;
    const QString list = LateWriteRecord::path();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(list).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    LateWriteNotifier notifier;
    notifier.start();
    QSignalSpy looked(&notifier, &LateWriteNotifier::looked);
    QSignalSpy told(&notifier, &LateWriteNotifier::told);

    // A window held in an open() of the FIFO is let go after a while (a
    // writer opening it ends the wait), so that a failing run still ends.
    std::atomic<bool> finished{false};
    std::thread rescue([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!finished && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!finished) {
            const int fd = ::open(QFile::encodeName(list).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The longest wall-clock gap between two runs of a 1 ms timer: how long
    // the window could not answer.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    tick.start();

    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/other"), "a change in the folder"));
    const bool lookedAtIt = GuiThreadStretch::runUntil([&] { return looked.count() >= 1; }, 60000);
    longestGap = std::max(longestGap, sinceTick.elapsed());
    finished = true;
    rescue.join();
    EXPECT_TRUE(lookedAtIt);
    EXPECT_LT(longestGap, 5000) << "the window did not answer for " << longestGap << " ms";
    EXPECT_EQ(told.count(), 0);

    ASSERT_EQ(::unlink(QFile::encodeName(list).constData()), 0);
    const QString kept = home.filePath(QStringLiteral("Documents/GTD/Inbox.org.late-write-20260101-120000"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/late-writes"), QFile::encodeName(kept) + '\n'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 1; }, 30000));
    EXPECT_EQ(told[0][0].toString(), kept);
}

namespace {
// Bytes this process has read through read() and its kind so far.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The largest resident size this process has had, in bytes.
qint64 peakResident()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}
} // namespace

// Half a GiB of zeros without a line feed appended to the list (a sparse
// file: no disk is used) is no line: it is read in pieces, without taking
// memory for it, passed over once, and the copy listed after it is told.
// Looking again after the next change does not read the zeros again.
TEST(LateWriteNotifier, ARunWithoutLineFeedsIsReadInPiecesAndOnlyOnce)
{
    TempHome home;
    const QString list = LateWriteRecord::path();
    const QString earlier = home.filePath(QStringLiteral("Documents/GTD/Inbox.org.late-write-20260101-110000"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/late-writes"), QFile::encodeName(earlier) + '\n'));
    LateWriteNotifier notifier;
    notifier.start();
    QSignalSpy looked(&notifier, &LateWriteNotifier::looked);
    QSignalSpy told(&notifier, &LateWriteNotifier::told);

    constexpr qint64 zeros = 512LL * 1024 * 1024;
    const qint64 readBefore = bytesReadSoFar();
    const qint64 peakBefore = peakResident();
    ASSERT_GE(readBefore, 0);
    const qint64 size = QFileInfo(list).size();
    ASSERT_EQ(::truncate(QFile::encodeName(list).constData(), size + zeros), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked.count() >= 1; }, 60000));

    // Whoever put the zeros there ends them; the next copy listed is told.
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write("\n"), 1);
    }
    const QString kept = home.filePath(QStringLiteral("Documents/GTD/Inbox.org.late-write-20260101-120000"));
    ASSERT_TRUE(LateWriteRecord::add(kept));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 1; }, 60000));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].toString(), kept);

    const qint64 read = bytesReadSoFar() - readBefore;
    EXPECT_LT(read, zeros + zeros / 4) << "read " << read << " bytes for " << zeros << " bytes of zeros";
    const qint64 grown = peakResident() - peakBefore;
    EXPECT_LT(grown, 50LL * 1024 * 1024) << "the peak resident size grew by " << grown << " bytes";
}
