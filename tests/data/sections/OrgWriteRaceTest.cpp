#include "data/sections/DoneEntryArchiver.h"
#include "data/sections/InboxCapture.h"
#include "data/sections/OrgSectionScanner.h"
#include "platform/SafeFileWriter.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// How often each line occurs among the file's lines that begin with `prefix`.
QHash<QString, int> linesStartingWith(const QByteArray &bytes, const QString &prefix)
{
    QHash<QString, int> seen;
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            seen[line] += 1;
    }
    return seen;
}

// Every line `prefix` + 1..count exactly once; the message lists the rest.
::testing::AssertionResult eachOnce(const QHash<QString, int> &seen, const QString &prefix, int count)
{
    QStringList wrong;
    for (int i = 1; i <= count; ++i) {
        const int times = seen.value(prefix + QString::number(i));
        if (times != 1)
            wrong << QStringLiteral("%1%2 x%3").arg(prefix).arg(i).arg(times);
    }
    if (seen.size() != count)
        wrong << QStringLiteral("%1 distinct lines, %2 expected").arg(seen.size()).arg(count);
    if (wrong.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong.size() << " wrong: " << wrong.join(QStringLiteral(", ")).toStdString();
}

// The errors other than giving up on a file that kept changing: a busy disk
// may make a write retry until it gives up, which is reported and loses
// nothing, so only other errors fail a race.
QStringList unexpected(const QStringList &errors)
{
    QStringList other;
    for (const QString &error : errors) {
        if (!error.contains(QLatin1String("kept changing")))
            other << error;
    }
    return other;
}

// A program that appends `count` headings "* TODO Appended <n>" to `path`,
// one every 1.5 ms, each with its own open and close as a shell's >> does.
void startAppender(QProcess &appender, const QString &path, int count)
{
    appender.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); "
                                   "printf '* TODO Appended %s\\n' $i >> \"$0\"; sleep 0.0015; done")
                        .arg(count),
                    path});
}

// Another program appends a heading to Inbox.org every 1.5 ms while Tarsel
// captures into the same file: nobody's line is lost or doubled.
TEST(OrgWriteRace, CapturesBesideAnAppendingProgramLoseNothing)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "#+TITLE: Inbox\n"));
    const QString inbox = home.filePath(QStringLiteral("Documents/GTD/Inbox.org"));
    const int appended = 300;
    QProcess appender;
    startAppender(appender, inbox, appended);
    ASSERT_TRUE(appender.waitForStarted(10000));
    int captured = 0;
    QStringList errors;
    while (appender.state() != QProcess::NotRunning) {
        const GTDWriteResult result = InboxCapture::append(inbox, QStringLiteral("Captured %1").arg(captured + 1));
        if (result.success())
            ++captured;
        else
            errors << result.errors;
        appender.waitForFinished(3);
    }
    ASSERT_EQ(appender.exitCode(), 0);
    // A line whose open() found the file just before a capture replaced it
    // went into the replaced file and is carried over from there.
    SafeFileWriter::settleLateWrites();
    EXPECT_GT(captured, 10);
    // A capture that gave up is tried again under the same title, so one
    // that was written anyway would stand twice.
    EXPECT_TRUE(unexpected(errors).isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QByteArray bytes = home.readFile(QStringLiteral("Documents/GTD/Inbox.org"));
    EXPECT_TRUE(bytes.startsWith("#+TITLE: Inbox\n"));
    EXPECT_TRUE(eachOnce(linesStartingWith(bytes, QStringLiteral("* TODO Appended ")), QStringLiteral("* TODO Appended "),
                         appended));
    EXPECT_TRUE(eachOnce(linesStartingWith(bytes, QStringLiteral("* TODO Captured ")), QStringLiteral("* TODO Captured "),
                         captured));
}

// halvornd creates 40 inbox entries while Tarsel captures 40 headings into
// the same Inbox.org: both sides report success and all 80 stand in the file.
TEST(OrgWriteRace, CapturesBesideHalvorndsOwnCreatesLoseNothing)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "#+TITLE: Inbox\n"));
    const QString inbox = home.filePath(QStringLiteral("Documents/GTD/Inbox.org"));
    auto daemon = DaemonUnderTest::halvornd(home, {});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    const int count = 40;
    std::atomic<int> created{0};
    QStringList daemonErrors;
    std::thread creates([&] {
        for (int i = 1; i <= count; ++i) {
            const QJsonObject request{
                {"module", "gtd"},
                {"cmd", "create"},
                {"params", QJsonObject{{"title", QStringLiteral("Created %1").arg(i)}, {"state", "TODO"}}}};
            // "conflict" asks the client to try again.
            QJsonObject reply = daemon->query(request);
            for (int retry = 0; retry < 20 && reply.value(QStringLiteral("code")) == QLatin1String("conflict"); ++retry)
                reply = daemon->query(request);
            if (reply.value(QStringLiteral("success")).toBool())
                ++created;
            else
                daemonErrors << QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        }
    });
    QStringList errors;
    for (int i = 1; i <= count; ++i) {
        const GTDWriteResult result = InboxCapture::append(inbox, QStringLiteral("Captured %1").arg(i));
        errors << result.errors;
    }
    creates.join();
    EXPECT_EQ(created.load(), count) << daemonErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QByteArray bytes = home.readFile(QStringLiteral("Documents/GTD/Inbox.org"));
    EXPECT_TRUE(eachOnce(linesStartingWith(bytes, QStringLiteral("* TODO Created ")), QStringLiteral("* TODO Created "),
                         count));
    EXPECT_TRUE(eachOnce(linesStartingWith(bytes, QStringLiteral("* TODO Captured ")), QStringLiteral("* TODO Captured "),
                         count));
}

// Finished entries are archived, two at a time, while another program keeps
// appending to the same file: each archive succeeds while the other program
// writes, every appended line stays, every finished entry lands in
// Archive.org once and leaves its file.
TEST(OrgWriteRace, ArchivingBesideAnAppendingProgramLosesNothing)
{
    TempHome home;
    const int finished = 30;
    QByteArray tasks = "#+TITLE: Home\n";
    for (int i = 1; i <= finished; ++i)
        tasks += "* DONE Finished " + QByteArray::number(i) + "\n  Notes " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Areas/Home/Tasks.org"), tasks));
    const QString root = home.filePath(QStringLiteral("GTD"));
    const QString source = root + QStringLiteral("/Areas/Home/Tasks.org");
    const QList<GTDTask> records = OrgSectionScanner::parseOrgFile(source).finished;
    ASSERT_EQ(records.size(), finished);

    // Enough lines that the appender still writes after the last archive,
    // however slowly this machine starts its sleeps.
    const int appended = 400;
    QProcess appender;
    startAppender(appender, source, appended);
    ASSERT_TRUE(appender.waitForStarted(10000));
    // The race starts once the appender's first line is in.
    const auto appending = [&home] {
        return home.readFile(QStringLiteral("GTD/Areas/Home/Tasks.org")).contains("* TODO Appended ");
    };
    QElapsedTimer waited;
    waited.start();
    while (!appending() && waited.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_TRUE(appending());
    int archived = 0;
    int duringAppends = 0;
    for (int i = 0; i < finished; i += 2) {
        const GTDWriteResult result = DoneEntryArchiver::archive(records.mid(i, 2), root + QStringLiteral("/Archive.org"),
                                                                 root, QStringLiteral("2024-05-01 Wed 14:30"));
        EXPECT_TRUE(result.success()) << "entries " << i + 1 << "-" << i + 2 << ": "
                                      << result.errors.join(QLatin1Char('\n')).toStdString();
        archived += result.archived;
        if (appender.state() != QProcess::NotRunning)
            ++duringAppends;
        QThread::msleep(5);
    }
    EXPECT_EQ(duringAppends, finished / 2) << "the appender ended before the archives did: no race";
    ASSERT_TRUE(appender.waitForFinished(60000));
    ASSERT_EQ(appender.exitCode(), 0);
    SafeFileWriter::settleLateWrites();
    EXPECT_EQ(archived, finished);

    const QByteArray after = home.readFile(QStringLiteral("GTD/Areas/Home/Tasks.org"));
    EXPECT_TRUE(after.startsWith("#+TITLE: Home\n"));
    EXPECT_FALSE(after.contains("DONE")) << after.toStdString();
    EXPECT_TRUE(eachOnce(linesStartingWith(after, QStringLiteral("* TODO Appended ")), QStringLiteral("* TODO Appended "),
                         appended));
    const QByteArray archive = home.readFile(QStringLiteral("GTD/Archive.org"));
    EXPECT_TRUE(eachOnce(linesStartingWith(archive, QStringLiteral("* DONE Finished ")), QStringLiteral("* DONE Finished "),
                         finished));
    EXPECT_TRUE(eachOnce(linesStartingWith(archive, QStringLiteral("  Notes ")), QStringLiteral("  Notes "), finished));
}

} // namespace
