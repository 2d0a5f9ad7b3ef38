#include "data/DaemonExchange.h"
#include "data/HalvornChangeMonitor.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kMonitorWaitMs = 60000;

const char kInbox[] = "* TODO Call the dentist\n";

// Moves a file's modification time to now, as a write would.
bool touch(const QString &path)
{
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0) == 0;
}

// halvornd's change monitor on a temporary home, counting its announcements.
class ChangeMonitorOnHalvornd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), kInbox));
        // The supervisor makes the cache folder when it is created.
        ASSERT_TRUE(QDir().mkpath(home.cacheDir()));
        QObject::connect(&monitor, &HalvornChangeMonitor::changeAnnounced, [this] { ++announced; });
    }

    // Waits until the monitor has asked halvornd after an event of the
    // index made now (as halvornd's own checkpoint makes), and is settled.
    bool settleAfterIndexEvent()
    {
        if (!QTest::qWaitFor([this] { return monitor.isSettled(); }, kMonitorWaitMs))
            return false;
        const quint64 checks = monitor.checksDone();
        if (!touch(home.cacheDir() + QStringLiteral("/halvorn.db")))
            return false;
        return QTest::qWaitFor([this, checks] { return monitor.checksDone() > checks && monitor.isSettled(); },
                               kMonitorWaitMs);
    }

    TempHome home;
    HalvornChangeMonitor monitor{home.cacheDir()};
    int announced = 0;
};

} // namespace

// halvornd's own writes at its start (the index made and filled, the metrics
// file, the checkpoint) change no data a screen could have loaded: nothing is
// announced. A heading another program saves into a file is announced.
TEST_F(ChangeMonitorOnHalvornd, HalvorndsStartIsNoChangeAnOutsideEditIs)
{
    monitor.start(); // before halvornd, as at the application's start
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(home.cacheDir() + QStringLiteral("/gtd.json")); }, kMonitorWaitMs));
    // The start's own writes are looked at in a check of their own, before
    // the later index event below (on a slow machine the monitor may not
    // have read their events yet when the files are there).
    ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.checksDone() >= 1 && monitor.isSettled(); }, kMonitorWaitMs));
    EXPECT_EQ(announced, 0);
    ASSERT_TRUE(settleAfterIndexEvent());
    EXPECT_GE(monitor.checksDone(), 2u);
    EXPECT_EQ(announced, 0);

    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), QByteArray(kInbox) + "* TODO Water the plants\n"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return announced >= 1; }, kMonitorWaitMs)) << daemon->log().toStdString();
}

// A halvornd started again counts its changes from 0 again: an edit made
// while it was down is announced once the new run answers, although its
// count equals the one last seen.
TEST_F(ChangeMonitorOnHalvornd, ANewRunOfHalvorndIsAChange)
{
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    monitor.start();
    ASSERT_TRUE(settleAfterIndexEvent());
    ASSERT_EQ(announced, 0);

    // Ended at once, as by a crash: it writes nothing on its way out.
    ASSERT_TRUE(daemon->process().sendSignal(SIGKILL));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daemon->process().isRunning(); }, kMonitorWaitMs));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), QByteArray(kInbox) + "* TODO Water the plants\n"));
    // As the supervisor does: questions wait for the relaunched daemon's
    // socket instead of finding nobody there.
    const QString socket = home.cacheDir() + QStringLiteral("/halvorn.sock");
    DaemonExchange::expectServer(socket, std::chrono::seconds(60));
    daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return announced >= 1; }, kMonitorWaitMs));
    DaemonExchange::expectServer(socket, {});
}

// Data halvornd serves but does not index is announced too: a reference filed
// through its socket, References.org saved by an editor, a delegate added to
// its configuration.
TEST_F(ChangeMonitorOnHalvornd, ReferencesAndTheConfigurationAreAnnounced)
{
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    monitor.start();
    ASSERT_TRUE(settleAfterIndexEvent());
    ASSERT_EQ(announced, 0);

    const QJsonObject filed = daemon->query(QJsonObject{
        {"module", "gtd"}, {"cmd", "create_reference"}, {"params", QJsonObject{{"type", "note"}, {"title", "Ferry timetable"}}}});
    ASSERT_TRUE(filed.value("success").toBool());
    ASSERT_TRUE(QTest::qWaitFor([this] { return announced >= 1 && monitor.isSettled(); }, kMonitorWaitMs))
        << daemon->log().toStdString();

    const int before = announced;
    const QByteArray saved = home.readFile(QStringLiteral("Documents/GTD/References.org")) + "* Bus timetable\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/References.org"), saved));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced > before && monitor.isSettled(); }, kMonitorWaitMs))
        << daemon->log().toStdString();

    const int beforeConfig = announced;
    const QJsonObject added = daemon->query(QJsonObject{
        {"module", "config"}, {"cmd", "delegates"}, {"params", QJsonObject{{"action", "add"}, {"name", "Birgit"}}}});
    ASSERT_TRUE(added.value("success").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced > beforeConfig; }, kMonitorWaitMs)) << daemon->log().toStdString();
}
