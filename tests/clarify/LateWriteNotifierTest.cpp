// A save another program made while ours replaced a file, kept beside the
// file because it is found nowhere else, is told to the user with a desktop
// notification naming the file; one already in the file makes no copy and
// no notification.
#include "NotificationRecorder.h"

#include "kit/DesktopNotification.h"
#include "kit/LateWriteNotifier.h"
#include "platform/LateWriteGuard.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(LateWriteNotifier, AKeptSaveIsToldNamingTheFileAndOneAlreadyInTheFileIsNot)
{
    TempHome home;
    NotificationRecorder notifications;
    ASSERT_TRUE(notifications.start()) << "needs a session bus (run under dbus-run-session)";
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO One\n* TODO Two\n"));
    const QByteArray inbox = QFile::encodeName(home.filePath("Documents/GTD/Inbox.org"));
    LateWriteNotifier notifier;
    notifier.start();
    QSignalSpy told(&notifier, &LateWriteNotifier::told);

    // Already in the file: no copy, nothing to tell.
    EXPECT_TRUE(LateWriteGuard::keepBeside(inbox, "* TODO Two\n", QStringLiteral("a test save")).isEmpty());
    // Found nowhere else: kept, and told.
    const QString kept = LateWriteGuard::keepBeside(inbox, "* TODO Three\n", QStringLiteral("a test save"));
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 1; }, 30000));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].toString(), kept);
    const QString title = QStringLiteral("A save of Inbox.org was kept beside it");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const NotificationRecorder::Note &note : notifications.notes())
                if (note.summary == title && note.body.contains(QFileInfo(kept).fileName()))
                    return true;
            return false;
        },
        30000));
    EXPECT_EQ(QDir(home.filePath("Documents/GTD")).entryList({"Inbox.org.late-write-*"}, QDir::Files).size(), 1);
}
