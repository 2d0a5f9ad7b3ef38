#include "data/HalvornChangeMonitor.h"
#include "data/SharedTaskItems.h"
#include "home/HomeViewModel.h"
#include "platform/Defaults.h"
#include "shell/DaemonManager.h"
#include "support/DaemonUnderTest.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kStartWaitMs = 60000;

QByteArray orgDay(int offset)
{
    const QDate day = QDate::currentDate().addDays(offset);
    return (day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"))).toLatin1();
}

QStringList taskTitles(const QList<TaskItem> &tasks)
{
    QStringList out;
    for (const TaskItem &task : tasks)
        out.append(task.title);
    return out;
}

} // namespace

// The home page at the application's start: the supervisor launches the real
// daemons and the page asks at once, while halvornd is still starting. It
// gets its rows from halvornd's first answer, and halvornd's own writes at
// its start (the index made and filled, the metrics file, the checkpoint)
// are no change of data: the page loads once. An edit another program saves
// afterwards still reaches it.
TEST(HomeAtStart, LoadsOnceWhileTheDaemonStartsAndFollowsAnOutsideEdit)
{
    TempHome home;
    Defaults::resetForTesting();
    SharedTaskItems::clear();
    const QByteArray inbox = "* TODO Call the dentist\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"),
                               "* PROJECT Launch site\n"
                               "** NEXT Write the copy\n"
                               "   DEADLINE: <" + orgDay(1) + ">\n"));
    DaemonManager::Settings settings;
    settings.resourcesDir = DaemonUnderTest::resourcesDir();
    settings.cacheDir = home.cacheDir();
    settings.startGrace = DaemonManager::Settings::standard().startGrace;
    DaemonManager daemons(settings);
    HalvornChangeMonitor monitor(home.cacheDir());
    int announced = 0;
    QObject::connect(&monitor, &HalvornChangeMonitor::changeAnnounced, [&] { ++announced; });
    monitor.start();
    daemons.startAll();
    HomeViewModel model;
    model.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loadsPublished() >= 1; }, kStartWaitMs));
    EXPECT_EQ(taskTitles(model.snapshot().todayTasks), QStringList{QStringLiteral("Write the copy")});
    EXPECT_EQ(model.snapshot().gtdInboxCount, 1);
    // halvornd's start-up writes asked about; then one more event of the
    // index as its own checkpoint makes, after all of them.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return monitor.checksDone() >= 1 && monitor.isSettled()
            && QFile::exists(home.cacheDir() + QStringLiteral("/gtd.json"));
    }, kStartWaitMs));
    const quint64 checks = monitor.checksDone();
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home.cacheDir() + QStringLiteral("/halvorn.db")).constData(),
                          nullptr, 0),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.checksDone() > checks && monitor.isSettled(); }, kStartWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(model.isReloadScheduled());
    EXPECT_EQ(model.loadsStarted(), 1u);

    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox + "* TODO Water the plants\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.snapshot().gtdInboxCount == 2; }, kStartWaitMs));
    EXPECT_GE(announced, 1);
    daemons.stopAll();
    Defaults::resetForTesting();
}
