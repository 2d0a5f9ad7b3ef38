#include "bridge/EventExpander.h"
#include "bridge/IcsFolderStore.h"
#include "support/TempHome.h"

#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// What the bridge answers does not depend on how busy the machine is: a
// request whose thread is paused (as a starved thread is, on a machine whose
// every core is busy) for longer than any request takes on an idle one
// still gives every occurrence of its sound series.
namespace calendar_paused_expansion_test {

namespace {
const QString kRoot = QStringLiteral(".local/share/halvorn/calendars/");

// Longer than a request may ever take on an idle machine.
constexpr int kPauseSeconds = 11;

std::atomic<bool> expanding{false};
std::atomic<bool> pausedWhileExpanding{false};

void pauseThread(int)
{
    pausedWhileExpanding = expanding.load();
    timespec left{kPauseSeconds, 0};
    while (::nanosleep(&left, &left) != 0) {
    }
}

qint64 threadCpuMicroseconds(pthread_t thread)
{
    clockid_t clock{};
    timespec used{};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return -1;
    return qint64(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}
} // namespace

TEST(CalendarPausedExpansionTest, ARequestPausedMidwayGivesEveryOccurrence)
{
    // Daily series over eight years: each takes thousands of the walker's
    // steps, and together they stay below what a reply holds.
    constexpr int kSeries = 24;
    const QDateTime from(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2028, 1, 1), QTime(0, 0), Qt::UTC);
    TempHome home;
    QByteArray body;
    for (int i = 0; i < kSeries; ++i)
        body += "BEGIN:VEVENT\r\nUID:daily-" + QByteArray::number(i) + "\r\nSUMMARY:Daily\r\nDTSTART:20200101T"
            + QByteArray::number(100000 + i * 100) + "Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n";
    home.writeFile(kRoot + "work/daily.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n");
    const IcsFolderStore store(home.filePath(kRoot), "VEVENT", QString());
    ASSERT_EQ(store.collections().size(), 1);
    QList<IcsFolderStore::Item> items;
    ASSERT_TRUE(store.items(store.collections().first(), items));
    ASSERT_EQ(items.size(), kSeries);

    struct sigaction pause{};
    struct sigaction before{};
    pause.sa_handler = pauseThread;
    sigemptyset(&pause.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &pause, &before), 0);

    QList<EventOccurrence> out;
    QList<SkippedEvent> skipped;
    QString error;
    bool expanded = false;
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        expanding = true;
        expanded = EventExpander::expand(items, from, to, out, &skipped, &error);
        expanding = false;
    });
    while (!started.load()) {
    }
    // Paused once it is well into the expansion: after some of its
    // processor time, which a thread only gets while it runs.
    const qint64 startedAt = threadCpuMicroseconds(worker.native_handle());
    ASSERT_GE(startedAt, 0);
    while (expanding.load() && threadCpuMicroseconds(worker.native_handle()) < startedAt + 5000)
        std::this_thread::yield();
    ::pthread_kill(worker.native_handle(), SIGUSR1);
    worker.join();
    ::sigaction(SIGUSR1, &before, nullptr);

    ASSERT_TRUE(pausedWhileExpanding.load()) << "the expansion ended before it was paused";
    ASSERT_TRUE(expanded) << qPrintable(error);
    for (const SkippedEvent &event : skipped)
        ADD_FAILURE() << qPrintable(event.id) << " left out: " << qPrintable(event.reason);
    QSet<QString> uids;
    for (const EventOccurrence &occurrence : out)
        uids.insert(occurrence.item.uid);
    EXPECT_EQ(uids.size(), kSeries);
    EXPECT_EQ(out.size(), qsizetype(kSeries) * from.date().daysTo(to.date()));
}

} // namespace calendar_paused_expansion_test
