#include "shell/ProcessEntry.h"
#include "shell/SingleInstance.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

TEST(SingleInstance, ASecondStartAsksTheFirstToReopen)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"));
    SingleInstance first(path);
    EXPECT_FALSE(first.askRunningInstanceToReopen(std::chrono::milliseconds(200)));
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());
    QSignalSpy reopen(&first, &SingleInstance::reopenRequested);

    // The asker blocks, so it runs on its own thread while this one serves.
    auto asked = std::async(std::launch::async, [path] {
        return SingleInstance(path).askRunningInstanceToReopen(std::chrono::seconds(3));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                5000));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(reopen.count(), 1);
}

TEST(SingleInstance, AStaleSocketIsReplaced)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"));
    {
        SingleInstance gone(path);
        ASSERT_TRUE(gone.listen());
    }
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/tarsel/keep"), ""));
    SingleInstance next(path);
    EXPECT_TRUE(next.listen());
}

// The program itself: a second tarsel asks the running one to reopen and
// exits with status 0 at once.
TEST(SingleInstance, SecondProgramExitsZero)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("res/VERSION"), "1.0.0\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_RESOURCES"), home.filePath(QStringLiteral("res")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.filePath(QStringLiteral(".cache/tarsel/tarsel.sock"))); },
                                8000));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
    ASSERT_TRUE(second.waitForFinished(8000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    const QByteArray out = first.readAllStandardOutput();
    EXPECT_TRUE(out.contains("Shutdown complete")) << out.constData();
}

// "system" after Danish removes the override, so the system's language applies.
TEST(ProcessEntry, LanguageOverrideIsSetAndRemoved)
{
    TempHome home;
    Defaults &d = Defaults::standard();
    d.setValue(QStringLiteral("app.language"), QStringLiteral("da"));
    const QString first = ProcessEntry::applyLanguageOverride();
    EXPECT_EQ(d.stringList(QStringLiteral("AppleLanguages")), QStringList{QStringLiteral("da")});
    EXPECT_TRUE(first.contains(QStringLiteral("\nSET AppleLanguages to: [da]\nAppleLanguages AFTER: [\"da\"]\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("app.language BEFORE: da\nAppleLanguages BEFORE: []\n")));

    d.setValue(QStringLiteral("app.language"), QStringLiteral("system"));
    const QString second = ProcessEntry::applyLanguageOverride();
    EXPECT_FALSE(d.contains(QStringLiteral("AppleLanguages")));
    EXPECT_TRUE(second.contains(QStringLiteral("Did NOT set AppleLanguages (lang was nil/empty/system)")));

    d.remove(QStringLiteral("app.language"));
    EXPECT_TRUE(ProcessEntry::applyLanguageOverride().contains(QStringLiteral("app.language BEFORE: nil\n")));
    QFile log(ProcessEntry::debugLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("=== "), 3);
    EXPECT_TRUE(text.endsWith("\n\n"));
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}
