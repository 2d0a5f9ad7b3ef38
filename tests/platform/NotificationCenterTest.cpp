/*
 * Exercises the one NotificationCenter shared by the whole process: post() runs observers on the
 * calling thread before it returns, while postOnMain() queues them for the main thread's event
 * loop. Observers end with their owner or through their token. The callbacks capture test locals
 * by reference, so each registration has to end before those locals do. A QCoreApplication must
 * exist, since its thread counts as the main one.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

TEST(NotificationCenter, PostRunsMatchingObserversSynchronouslyOnPostingThread)
{
    NotificationCenter &center = NotificationCenter::instance();
    QObject owner;
    QObject sender;
    QList<Notification> got;
    QThread *ranOn = nullptr;
    center.observe(QStringLiteral("nc.sync"), &owner, [&](const Notification &n) {
        got.append(n);
        ranOn = QThread::currentThread();
    });
    int others = 0;
    center.observe(QStringLiteral("nc.other"), &owner, [&](const Notification &) { ++others; });

    std::thread poster([&] {
        center.post(QStringLiteral("nc.sync"), &sender, {{QStringLiteral("count"), 3}});
        EXPECT_EQ(got.size(), 1);   // already ran, before post returned
    });
    // The join orders the poster's writes to got and ranOn before the reads below, so neither
    // needs a lock.
    poster.join();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].name, QStringLiteral("nc.sync"));
    EXPECT_EQ(got[0].object, &sender);
    EXPECT_EQ(got[0].userInfo.value(QStringLiteral("count")).toInt(), 3);
    EXPECT_NE(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(others, 0);
}

TEST(NotificationCenter, ObserversGoWithTheirOwnerOrToken)
{
    NotificationCenter &center = NotificationCenter::instance();
    int ownedCalls = 0, tokenCalls = 0, laterCalls = 0;
    auto *owner = new QObject;
    center.observe(QStringLiteral("nc.remove"), owner, [&](const Notification &) { ++ownedCalls; });
    // With no owner, only the token ends this registration: it counts the first two posts, while
    // the owned observer counts just the one before the delete.
    const auto token = center.observe(QStringLiteral("nc.remove"), nullptr, [&](const Notification &) { ++tokenCalls; });
    center.post(QStringLiteral("nc.remove"));
    delete owner;
    center.post(QStringLiteral("nc.remove"));
    center.removeObserver(token);
    center.post(QStringLiteral("nc.remove"));
    EXPECT_EQ(ownedCalls, 1);
    EXPECT_EQ(tokenCalls, 2);

    // An observer that removes a later one during a post keeps it from running.
    NotificationCenter::Token later = 0;
    QObject keeper;
    // Captures later by reference because the token is assigned only on the next line; the
    // callback reads it when the post runs.
    center.observe(QStringLiteral("nc.reentrant"), &keeper, [&](const Notification &) { center.removeObserver(later); });
    later = center.observe(QStringLiteral("nc.reentrant"), &keeper, [&](const Notification &) { ++laterCalls; });
    center.post(QStringLiteral("nc.reentrant"));
    EXPECT_EQ(laterCalls, 0);
}

TEST(NotificationCenter, PostOnMainDeliversOnMainThread)
{
    NotificationCenter &center = NotificationCenter::instance();
    QObject owner;
    QThread *ranOn = nullptr;
    // A non-null marker, never dereferenced, so that null at the end proves the callback stored
    // it.
    QObject *object = reinterpret_cast<QObject *>(1);
    center.observe(QStringLiteral("nc.main"), &owner, [&](const Notification &n) {
        ranOn = QThread::currentThread();
        object = n.object;
    });
    auto *sender = new QObject;
    std::thread poster([&] { center.postOnMain(QStringLiteral("nc.main"), sender); });
    poster.join();
    EXPECT_EQ(ranOn, nullptr);   // queued, not run on the poster
    delete sender;               // gone before delivery: observers get null
    QElapsedTimer timer;
    timer.start();
    // Delivery needs this thread to process events; after two seconds without it the loop gives up
    // and the thread check below fails.
    while (!ranOn && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(object, nullptr);
}
