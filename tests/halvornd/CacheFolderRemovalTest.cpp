// The cache folder removed while the daemons serve (what a cache cleaner
// does): each notices its socket gone, makes the folder, its lock and its
// socket again and serves on; two halvornd never serve the same tree.
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace std::chrono_literals;

// A namespace of its own: test files are compiled together in batches.
namespace cache_folder_removal_test {

namespace {

const QByteArray kMetrics = R"({"module":"gtd","cmd":"metrics"})" "\n";
const QByteArray kPing = R"({"module":"bridge","cmd":"ping"})" "\n";

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds within)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > within.count())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool answers(const QString &socketPath, const QByteArray &request)
{
    const UnixSocketResult result = UnixSocketClient::exchange(socketPath, request, 10s);
    return result.ok && QJsonDocument::fromJson(result.reply).object().value("success").toBool();
}

mode_t modeOf(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// Both daemons serve again after the folder went: the folder is private,
// the sockets are the owner's alone and halvornd holds its lock anew.
TEST(CacheFolderRemoval, BothDaemonsMakeTheirSocketsAgainAndServeOn)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    const auto halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << qPrintable(halvornd->error());
    const auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
    const QString cache = home.cacheDir();
    ASSERT_EQ(QFileInfo(halvornd->socketPath()).absolutePath(), cache);
    ASSERT_EQ(QFileInfo(bridge->socketPath()).absolutePath(), cache);

    ASSERT_TRUE(QDir(cache).removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return answers(halvornd->socketPath(), kMetrics); }, 30s)) << halvornd->log().right(1500).constData();
    EXPECT_TRUE(waitUntil([&] { return answers(bridge->socketPath(), kPing); }, 30s)) << bridge->log().right(1500).constData();
    EXPECT_EQ(modeOf(cache) & 0777, 0700u);
    EXPECT_EQ(modeOf(halvornd->socketPath()) & 0777, 0600u);
    EXPECT_EQ(modeOf(bridge->socketPath()) & 0777, 0600u);
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvornd.lock")).trimmed(),
              QByteArray::number(halvornd->process().pid()));
    EXPECT_TRUE(halvornd->process().isRunning());
    EXPECT_TRUE(bridge->process().isRunning());
}

// A halvornd started while the first one could not notice the loss (held
// stopped here) takes the new lock and serves; the first, resumed, finds the
// lock held and ends as a second instance does, with status 0, leaving the
// new one's socket in place.
TEST(CacheFolderRemoval, TheFirstHalvorndEndsWhenAnotherTookTheNewLock)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    const auto first = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(first->isReady()) << qPrintable(first->error());
    const pid_t firstPid = pid_t(first->process().pid());

    ASSERT_TRUE(ProcessStop::stop(firstPid));
    const bool removed = QDir(home.cacheDir()).removeRecursively();
    const auto second = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ::kill(firstPid, SIGCONT);
    ASSERT_TRUE(removed);
    ASSERT_TRUE(second->isReady()) << qPrintable(second->error());

    const std::optional<ChildExit> ended = first->process().waitForFinished(30s);
    ASSERT_TRUE(ended.has_value()) << "the first halvornd kept running beside the second";
    EXPECT_TRUE(ended->exitedWith(0));
    EXPECT_TRUE(first->log().contains("another halvornd is running (pid " + QByteArray::number(second->process().pid())))
        << first->log().right(1500).constData();
    EXPECT_TRUE(answers(second->socketPath(), kMetrics));
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/halvornd.lock")).trimmed(),
              QByteArray::number(second->process().pid()));
}

} // namespace cache_folder_removal_test
