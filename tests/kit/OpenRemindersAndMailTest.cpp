#include "data/GTDOps.h"
#include "kit/DesktopHandlers.h"
#include "kit/sections/TaskActions.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

// Runs in a process of its own: GIO reads the XDG folders once, at its
// first use, so the temporary home must be in place before that.
namespace {

constexpr int kWait = 20000;

// A desktop entry whose program writes its arguments (or "started") into
// the marker file.
void writeProgram(TempHome &home, const QString &id, const QString &marker, const QString &mime, bool takesPath)
{
    const QString script = home.filePath(QStringLiteral("bin/") + id + QStringLiteral(".sh"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("bin/") + id + QStringLiteral(".sh"),
                               QStringLiteral("#!/bin/sh\necho \"${1:-started}\" >> '%1'\n").arg(marker).toUtf8()));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/applications/") + id + QStringLiteral(".desktop"),
                               QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2%3\nMimeType=%4;\n")
                                   .arg(id, script, takesPath ? QStringLiteral(" %f") : QString(), mime)
                                   .toUtf8()));
}

} // namespace

TEST(OpenRemindersAndMail, SquaresOpenTheListsAndTheMailProgramOrSayWhatToSetUp)
{
    TempHome home;
    const QByteArray emptySystem = home.filePath(QStringLiteral("system-share")).toUtf8();
    QDir().mkpath(QString::fromUtf8(emptySystem));
    qputenv("XDG_DATA_DIRS", emptySystem); // no program of the machine answers
    qputenv("XDG_CONFIG_DIRS", emptySystem);
    // The folders GIO watches for new programs and defaults exist from the
    // start.
    QDir().mkpath(home.filePath(QStringLiteral(".local/share/applications")));
    QDir().mkpath(home.filePath(QStringLiteral(".config")));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Ann\n"));
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    QObject context;
    QStringList reports;
    const auto report = [&](const QString &message) { reports << message; };
    const QString reminders = home.filePath(QStringLiteral("Documents/GTD/Reminders"));

    // Nothing set up: each says what to do.
    QDir(reminders).removeRecursively();
    TaskActions::openReminders(&context, report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, kWait));
    EXPECT_TRUE(reports.last().startsWith("No reminder list is mirrored yet")) << reports.last().toStdString();
    EXPECT_TRUE(reports.last().contains(reminders));
    TaskActions::openMail(report);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.last().startsWith("No mail program is set")) << reports.last().toStdString();

    // One mirrored list: its file opens in the terminal editor.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Errands.org"), "* TODO Stamps\n"));
    QStringList edited;
    GTDOps::setEditorOpener([&](const QString &file, qint64 line) { edited << file + ":" + QString::number(line); });
    TaskActions::openReminders(&context, report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edited.isEmpty(); }, kWait));
    EXPECT_EQ(edited, QStringList{reminders + "/Errands.org:1"});

    // Several lists, without a file manager: the message names the folder.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Work.org"), "* TODO Report\n"));
    TaskActions::openReminders(&context, report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 3; }, kWait));
    EXPECT_TRUE(reports.last().startsWith("The reminder lists are in " + reminders + ", but no program opened"))
        << reports.last().toStdString();

    // The desktop's defaults set: the folder and the mail program open.
    const QString opened = home.filePath(QStringLiteral("opened.txt"));
    writeProgram(home, QStringLiteral("files"), opened, QStringLiteral("inode/directory"), true);
    writeProgram(home, QStringLiteral("mail"), opened, QStringLiteral("x-scheme-handler/mailto"), false);
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/mimeapps.list"),
                               "[Default Applications]\ninode/directory=files.desktop\n"
                               "x-scheme-handler/mailto=mail.desktop\n"));
    // GIO notices the new entries through its file monitors.
    ASSERT_TRUE(QTest::qWaitFor([] { return DesktopHandlers::mailProgramId() == QLatin1String("mail.desktop"); }, kWait));
    TaskActions::openMail(report);
    TaskActions::openReminders(&context, report);
    const auto lines = [&] { return QString::fromUtf8(home.readFile(QStringLiteral("opened.txt"))).split('\n', Qt::SkipEmptyParts); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 2; }, kWait)) << lines().join('|').toStdString();
    EXPECT_TRUE(lines().contains("started"));
    EXPECT_TRUE(lines().contains(reminders)) << lines().join('|').toStdString();
    EXPECT_EQ(reports.size(), 3);
    GTDOps::setEditorOpener({});
    daemon->stop();
}

// A square stands for one list: that list's mirror opens in the editor even
// when other lists are mirrored beside it (found by the title halvornd gives
// the file, whatever the file's name).
TEST(OpenRemindersAndMail, AListsSquareOpensThatListAmongSeveral)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Ann\n"));
    const QByteArray mirror = "#+TITLE: %1\n#+HALVORN_MIRROR: reminders\n* PROJECT %1\n** TODO Something\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Errands.org"),
                               QByteArray(mirror).replace("%1", "Errands")));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Work-Office.org"),
                               QByteArray(mirror).replace("%1", "Work/Office")));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Home.org"),
                               QByteArray(mirror).replace("%1", "Home")));
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    const QString reminders = home.filePath(QStringLiteral("Documents/GTD/Reminders"));
    QObject context;
    QStringList reports;
    QStringList edited;
    GTDOps::setEditorOpener([&](const QString &file, qint64 line) { edited << file + ":" + QString::number(line); });
    const auto report = [&](const QString &message) { reports << message; };

    const struct
    {
        const char *list;
        const char *file;
    } cases[] = {{"Work/Office", "Work-Office.org"}, {"Home", "Home.org"}, {"Errands", "Errands.org"}};
    for (const auto &c : cases) {
        edited.clear();
        TaskActions::openReminders(&context, report, QString::fromUtf8(c.list));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !edited.isEmpty(); }, kWait)) << c.list;
        EXPECT_EQ(edited, QStringList{reminders + "/" + c.file + ":1"}) << c.list;
    }
    EXPECT_TRUE(reports.isEmpty());
    GTDOps::setEditorOpener({});
    daemon->stop();
}
