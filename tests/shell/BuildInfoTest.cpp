/*
 * Runs the built tarsel program, the build-number script and the install step as child processes
 * and compares their output, exit codes and files with what is expected. The option tests go
 * through runTarsel, which turns a run into an exit code and a list of lines, and take the version
 * from the VERSION file through expectedVersion, so a version change needs no edit here. One test
 * calls BuildInfo::handleCommandLine in this process instead, to see that near-miss arguments are
 * refused without output. The paths of the program, the sources, the resources and cmake are
 * macros that the build has to define as string literals.
 */
#include "platform/Defaults.h"
#include "base/BuildInfo.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TarselRun
{
    // Stays -1 when the run times out, cannot start or crashes, so a check for 0 fails in each of
    // those cases.
    int exitCode = -1;
    // Standard output split at newlines. A run that finishes without printing gives one empty
    // string, while a timed-out run leaves the list empty.
    QStringList lines;
};

// Runs the built tarsel with the arguments, without any display, in the
// current (temporary) home.
TarselRun runTarsel(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the display variables and the platform choice gone, the options have to be answered
    // without a window system, even when the tests themselves run on a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), arguments);
    TarselRun run;
    // This is also false when the program could not be started. The second wait after kill() reaps
    // the child before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Only one final newline is dropped: "a\nb\n" gives the two lines a and b, while a further
    // blank line at the end stays in the list and makes an exact comparison fail.
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    run.lines = out.split(QLatin1Char('\n'));
    return run;
}

QString expectedVersion()
{
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a QString. If the file cannot be opened, the test is marked failed and goes on.
    QFile file(QStringLiteral(TARSEL_RESOURCES_DIR "/VERSION"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

TEST(TarselOptions, VersionAndHelpPrintExactLinesAndExitZero)
{
    TempHome home;
    const QString version = expectedVersion();
    const QStringList help = {
        QStringLiteral("Tarsel - Getting Things Done with your org-mode files"),
        QString(),
        QStringLiteral("Usage: tarsel [options]"),
        QString(),
        QStringLiteral("Options:"),
        QStringLiteral("  --version        Show version number"),
        QStringLiteral("  --build-info     Show detailed build information"),
        QStringLiteral("  --reset-toolbar  Reset TasksView toolbar to default order"),
        QStringLiteral("  --help           Show this help message"),
        QString(),
        QStringLiteral("Starting tarsel while it runs brings its window forward."),
        QStringLiteral("Global hotkeys (Super+Shift+G and Ctrl+Alt+C: Quick Capture; Super+Shift+U: Universal"),
        QStringLiteral("Window) need an X11 session; under Wayland they are off. A hotkey another program"),
        QStringLiteral("already uses is left out and named in the log."),
        QStringLiteral("Log: ~/.cache/tarsel/tarsel.log and the system log (journalctl -t tarsel);"),
        QStringLiteral("the daemons log to ~/.cache/halvorn/."),
    };
    // Each case pairs the arguments with the whole expected output. The last one shows that an
    // unknown option before --help does not stop the help from being printed.
    const struct
    {
        QStringList arguments;
        QStringList lines;
    } cases[] = {
        {{QStringLiteral("--version")}, {QStringLiteral("Tarsel ") + version}},
        // --version is tested first, whatever the order on the command line.
        {{QStringLiteral("--help"), QStringLiteral("--version")}, {QStringLiteral("Tarsel ") + version}},
        {{QStringLiteral("--help")}, help},
        {{QStringLiteral("--verbose"), QStringLiteral("--help")}, help},
    };
    for (const auto &c : cases) {
        const TarselRun run = runTarsel(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.lines, c.lines) << c.arguments.join(' ').toStdString();
    }
}

TEST(TarselOptions, BuildInfoPrintsTheBuildNumberTakenAtBuildTime)
{
    TempHome home;
    const TarselRun run = runTarsel({QStringLiteral("--build-info")});
    ASSERT_EQ(run.exitCode, 0);
    // This has to be an ASSERT, since the checks below index the list up to 4.
    ASSERT_EQ(run.lines.size(), 5) << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("Tarsel Build Information"));
    EXPECT_EQ(run.lines[1], QStringLiteral("Version: ") + expectedVersion());

    // The number is either plain digits or eight digits, a dot and two digits. The group captures
    // it without the "Build: " prefix, for the Full line and the commit count below.
    const QRegularExpression buildLine(QStringLiteral("^Build: (\\d+|\\d{8}\\.\\d{2})$"));
    const QRegularExpressionMatch build = buildLine.match(run.lines[2]);
    ASSERT_TRUE(build.hasMatch()) << run.lines[2].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Built: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(run.lines[3])
                    .hasMatch())
        << run.lines[3].toStdString();
    EXPECT_EQ(run.lines[4], QStringLiteral("Full: ") + expectedVersion() + QStringLiteral(" (Build ")
                                + build.captured(1) + QLatin1Char(')'));

    // The number is the source tree's commit count when git can count them
    // (unless a commit was made after tarsel was built).
    auto git = [](const QStringList &arguments) {
        // Gives an empty string when git is missing, times out or fails, for example when the
        // sources are not in a repository.
        QProcess process;
        process.setWorkingDirectory(QStringLiteral(TARSEL_SOURCE_DIR));
        process.start(QStringLiteral("git"), arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString count = git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")});
    const qint64 committed = git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%ct")}).toLongLong();
    const qint64 built = QFileInfo(QStringLiteral(TARSEL_BIN_DIR "/tarsel")).lastModified().toSecsSinceEpoch();
    // Both times are in seconds since the epoch. With a commit at 1000 and the program written at
    // 1500 the count is compared; with a commit at 2000 the program still carries the older count,
    // so the check is skipped.
    if (!count.isEmpty() && committed <= built) {
        EXPECT_EQ(build.captured(1), count);
    }
}

TEST(TarselOptions, ResetToolbarRemovesOnlyTheToolbarOrder)
{
    TempHome home;
    Defaults::resetForTesting();
    Defaults::standard().setValue(QStringLiteral("taskToolbarOrder"), QStringList{QStringLiteral("a")});
    // A second setting that has to survive the reset, which shows that the option does not clear
    // the whole store.
    Defaults::standard().setValue(QStringLiteral("layoutMode"), QStringLiteral("split"));
    // Another process is about to work on these settings, so they are written out before it
    // starts.
    Defaults::standard().sync();

    const QStringList lines = {
        QStringLiteral("\U0001F527 Resetting TasksView toolbar order..."),
        QStringLiteral("\u2705 Toolbar order reset complete!"),
        QStringLiteral("\U0001F4A1 Launch Tarsel normally to see the default toolbar order"),
    };
    for (int i = 0; i < 2; ++i) { // the second time the key is already gone
        const TarselRun run = runTarsel({QStringLiteral("--reset-toolbar")});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lines, lines);
    }

    Defaults::resetForTesting();
    EXPECT_FALSE(Defaults::standard().value(QStringLiteral("taskToolbarOrder")).isValid());
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("layoutMode")), QStringLiteral("split"));
}

TEST(TarselOptions, OnlyExactOptionsAreRecognised)
{
    // Near misses of real options: a value attached, an unknown name, one dash, no dash and upper
    // case.
    for (const char *argument : {"--version=1", "--verbose", "-version", "version", "--HELP"}) {
        FILE *out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(BuildInfo::handleCommandLine({QStringLiteral("tarsel"), QString::fromUtf8(argument)}, out))
            << argument;
        // The position in a fresh temporary file moves with every write, so 0 means that nothing
        // was printed.
        EXPECT_EQ(std::ftell(out), 0) << argument;
        std::fclose(out);
    }
}

TEST(BuildNumberStep, CountsCommitsOrFallsBackToTheDateAndRewritesOnlyOnChange)
{
    QTemporaryDir scratch(QStringLiteral("/tmp/tbn-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString header = scratch.filePath(QStringLiteral("BuildNumber.h"));
    // Runs the script in cmake's script mode and returns its exit code. The -D definitions have to
    // stand before -P, or the script does not see them.
    const auto runStep = [&](const QString &sourceDir) {
        return QProcess::execute(QStringLiteral(TARSEL_CMAKE_COMMAND),
                                 {QStringLiteral("-DSOURCE_DIR=") + sourceDir,
                                  QStringLiteral("-DOUTPUT=") + header,
                                  QStringLiteral("-DGIT_EXECUTABLE=git"),
                                  QStringLiteral("-P"),
                                  QStringLiteral(TARSEL_SOURCE_DIR "/src/base/BuildNumber.cmake")});
    };
    // Reads the quoted number back from the generated header. Without a match it is empty, which
    // the patterns below reject.
    const auto number = [&] {
        QFile file(header);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("TARSEL_BUILD_NUMBER \"([^\"]*)\""))
                                              .match(QString::fromUtf8(file.readAll()));
        return m.captured(1);
    };

    // Outside any repository: the build's date and hour.
    const QString notARepo = scratch.filePath(QStringLiteral("plain"));
    QDir().mkpath(notARepo);
    ASSERT_EQ(runStep(notARepo), 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}\\.\\d{2}$")).match(number()).hasMatch()) << number().toStdString();

    // In the source tree: a commit count; an unchanged count leaves the file alone.
    ASSERT_EQ(runStep(QStringLiteral(TARSEL_SOURCE_DIR)), 0);
    const QString counted = number();
    // The fallback holds the hour and could change between two runs, so the unchanged-file check
    // is made only for a plain count.
    if (QRegularExpression(QStringLiteral("^\\d+$")).match(counted).hasMatch()) {
        // The header is dated a day back because times are compared in whole seconds: a rewrite
        // right after the first run could otherwise carry the same time and go unnoticed.
        const QDateTime past = QDateTime::currentDateTime().addDays(-1);
        {
            // The inner scope closes the file before the step runs again.
            QFile file(header);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(runStep(QStringLiteral(TARSEL_SOURCE_DIR)), 0);
        EXPECT_EQ(number(), counted);
        EXPECT_EQ(QFileInfo(header).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    }
}

// Installing the build puts the program, its resources, a link in bin, the
// desktop entry and the icon where desktops look; the entry names the
// program as the prefix given at install time has it, with the icon and the
// window class the program sets, and the installed link runs.
TEST(TarselInstall, InstallsTheProgramDesktopEntryAndIcon)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(TARSEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TARSEL_BIN_DIR "/.."), QStringLiteral("--prefix"),
                   prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().constData();

    const QString link = prefix.filePath(QStringLiteral("bin/tarsel"));
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    // Resolves the link to the real program. The result is empty when the target does not exist,
    // and the executable check then fails.
    const QString program = QFileInfo(link).canonicalFilePath();
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_TRUE(QFileInfo(QFileInfo(program).path() + QStringLiteral("/resources/halvornd")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/tarsel.svg"))));

    QFile entry(prefix.filePath(QStringLiteral("share/applications/tarsel.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // Whole lines are compared, in any order, so "Icon=tarsel.svg" would not pass for
    // "Icon=tarsel". Exec has to name the link inside the temporary prefix, not the program it
    // points to.
    for (const QString &line : {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                                QStringLiteral("Name=Tarsel"), QStringLiteral("Icon=tarsel"),
                                QStringLiteral("StartupWMClass=tarsel"), QStringLiteral("Exec=") + link})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();

    QProcess version;
    // Started through the link rather than the resolved path, since the link is what the desktop
    // entry runs.
    version.start(link, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(version.readAllStandardOutput()).trimmed(), QStringLiteral("Tarsel ") + expectedVersion());
}
