#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

void writeScript(const TempHome &home, const QString &name, const QByteArray &body)
{
    const QString relative = QStringLiteral("res/") + name;
    ASSERT_TRUE(home.writeFile(relative, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(home.filePath(relative),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A child that records its arguments and, when terminated, that it stopped.
// The arguments go to a temporary file renamed into place, so the file
// appears with its whole line. Waiting on the background sleep lets the trap
// run as soon as SIGTERM arrives rather than after the next sleep, which a
// loaded machine can delay past the supervisor's grace period.
QByteArray recordingChild(const QByteArray &tag)
{
    return "trap 'echo " + tag + "-stopped >> \"$HOME/order\"; exit 0' TERM\n"
           "echo \"$*\" > \"$HOME/" + tag + ".args.tmp\"\n"
           "mv \"$HOME/" + tag + ".args.tmp\" \"$HOME/" + tag + ".args\"\n"
           "while :; do sleep 0.1 & wait $!; done";
}

} // namespace

// The program starts both daemons and, asked to end by SIGTERM, runs its quit
// path: halvorn-bridge stops first, then halvornd, no child is left, and the
// snapshot database is written.
TEST(TarselRun, StartsBothDaemonsAndStopsThemInOrderAtQuit)
{
    TempHome home;
    writeScript(home, QStringLiteral("halvornd"), recordingChild("halvornd"));
    writeScript(home, QStringLiteral("halvorn-bridge"), recordingChild("bridge"));
    // Onboarding done: the daemons start with normal operation.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                               R"({"tarsel.onboarding.completedSteps": ["complete"]})"));

    QProcess tarsel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_RESOURCES"), home.filePath(QStringLiteral("res")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tarsel.setProcessEnvironment(env);
    tarsel.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
    ASSERT_TRUE(tarsel.waitForStarted());

    const auto pidOf = [&](const char *file) {
        return home.readFile(QStringLiteral(".cache/halvorn/") + QLatin1String(file)).toLongLong();
    };
    // The stand-ins rename their argument files into place after setting
    // their trap, so both are ready to record their stop once these exist.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pidOf("halvorn-bridge.pid") > 0 && QFile::exists(home.filePath(QStringLiteral("bridge.args")))
               && QFile::exists(home.filePath(QStringLiteral("halvornd.args")));
    }, 60000)) << tarsel.readAllStandardOutput().constData();
    const qint64 halvornd = pidOf("halvornd.pid");
    const qint64 bridge = pidOf("halvorn-bridge.pid");
    EXPECT_EQ(home.readFile(QStringLiteral("halvornd.args")), "--http --reminders\n");
    EXPECT_EQ(home.readFile(QStringLiteral("bridge.args")), "daemon\n");

    tarsel.terminate();
    ASSERT_TRUE(tarsel.waitForFinished(10000));
    EXPECT_EQ(tarsel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tarsel.exitCode(), 0);
    EXPECT_EQ(home.readFile(QStringLiteral("order")), "bridge-stopped\nhalvornd-stopped\n");
    EXPECT_NE(::kill(pid_t(halvornd), 0), 0);
    EXPECT_NE(::kill(pid_t(bridge), 0), 0);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".cache/halvorn/halvornd.pid"))));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".cache/halvorn/halvorn-bridge.pid"))));
    const QByteArray out = tarsel.readAllStandardOutput();
    EXPECT_TRUE(out.contains("[DaemonManager] All daemons stopped")) << out.constData();
    EXPECT_TRUE(out.contains("Shutdown complete")) << out.constData();
    // The quit also wrote the read cache's snapshot; its line (a Qt message)
    // comes through the one log like every other line: once on standard
    // output and once in the log file.
    EXPECT_EQ(out.count("[PersistentCache] Persist complete"), 1) << out.constData();
    const QByteArray err = tarsel.readAllStandardError();
    EXPECT_FALSE(err.contains("[PersistentCache]")) << err.constData();
    const QByteArray logFile = home.readFile(QStringLiteral(".cache/tarsel/tarsel.log"));
    for (const char *line : {"[PersistentCache] Persist complete", "[DaemonManager] All daemons stopped",
                             "Shutdown complete"})
        EXPECT_EQ(logFile.count(line), 1) << line << "\n" << logFile.constData();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral(".cache/Tarsel/cache.sqlite"))));
}
