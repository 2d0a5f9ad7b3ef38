#include "onboarding/views/GTDSetupStepView.h"
#include "platform/Defaults.h"
#include "settings/HalvornConfig.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/DaemonManager.h"
#include "shell/GTDFolderApplier.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

DaemonManager::Settings realDaemons(const TempHome &home)
{
    DaemonManager::Settings s;
    s.resourcesDir = DaemonUnderTest::resourcesDir();
    s.cacheDir = home.cacheDir();
    s.launchGap = std::chrono::milliseconds(20);
    return s;
}

QString halvorndRoot()
{
    const auto config = HalvornConfig::get();
    return config ? config->value(QStringLiteral("paths")).toObject().value(QStringLiteral("gtd_root_expanded")).toString()
                  : QString();
}

struct FolderCase
{
    const char *name;
    bool demo;
    QString typed;    // under the home, when the demo switch is off
    QString expected; // halvornd's root afterwards, under the home
};

} // namespace

// Onboarding's folder, chosen by the demo switch or typed, is missing when
// onboarding completes: halvornd (started by the completion) takes it as its
// root and creates it with its files.
TEST(OnboardingFolder, CompletionMakesTheChosenFolderHalvorndsRoot)
{
    const FolderCase cases[] = {
        {"demo switch", true, {}, QStringLiteral("Documents/GTD-Demo")},
        {"typed folder", false, QStringLiteral("Notes/My GTD"), QStringLiteral("Notes/My GTD")},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        {
            GTDSetupStepView step;
            step.show();
            step.demoSwitch()->setChecked(c.demo);
            if (!c.demo)
                step.directoryField()->setText(home.filePath(c.typed));
        }
        DaemonManager daemons(realDaemons(home));
        bool complete = false;
        AppCoordinator coordinator({[&] { return complete; }, [] { return QStringLiteral("complete"); }});
        coordinator.setDaemonManager(&daemons);
        QSignalSpy applied(coordinator.folderApplier(), &GTDFolderApplier::applied);
        QSignalSpy refused(coordinator.folderApplier(), &GTDFolderApplier::refused);
        coordinator.checkOnboardingStatus();
        complete = true;
        coordinator.onboardingCompleted();

        ASSERT_TRUE(QTest::qWaitFor([&] { return applied.count() + refused.count() > 0; }, 40000));
        ASSERT_EQ(refused.count(), 0) << refused.at(0).at(1).toString().toStdString();
        const QString expected = home.filePath(c.expected);
        EXPECT_EQ(halvorndRoot(), expected);
        // The rescan after the change creates the folder with its files.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(expected + QStringLiteral("/Inbox.org")); }, 10000));
        EXPECT_TRUE(QFileInfo(expected).isDir());
        daemons.stopAll();
    }
}

// A folder halvornd cannot create (its parent is a regular file) is refused:
// the notice names the folder and halvornd's reason, halvornd keeps its
// root, and the choice stays stored for Settings.
TEST(OnboardingFolder, RefusedFolderShowsHalvorndsReason)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("notes.txt"), "plain text\n"));
    const QString folder = home.filePath(QStringLiteral("notes.txt/GTD"));
    {
        GTDSetupStepView step;
        step.show();
        step.demoSwitch()->setChecked(false);
        step.directoryField()->setText(folder);
    }
    DaemonManager daemons(realDaemons(home));
    bool complete = false;
    AppCoordinator coordinator({[&] { return complete; }, [] { return QStringLiteral("complete"); }});
    AppDelegate delegate(coordinator, &daemons);
    coordinator.setDaemonManager(&daemons);
    QSignalSpy refused(coordinator.folderApplier(), &GTDFolderApplier::refused);
    coordinator.checkOnboardingStatus();
    complete = true;
    coordinator.onboardingCompleted();

    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.count() > 0; }, 40000));
    const QString reason = refused.at(0).at(1).toString();
    EXPECT_TRUE(reason.contains(QStringLiteral("is not a folder"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(home.filePath(QStringLiteral("notes.txt")))) << reason.toStdString();
    QMessageBox *notice = delegate.folderRefusedNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(folder)) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(reason)) << notice->text().toStdString();
    EXPECT_EQ(halvorndRoot(), home.filePath(QStringLiteral("Documents/GTD")));
    EXPECT_EQ(Defaults::standard().string(QLatin1String(GTDSetupStepView::gtdDirectoryKey)), folder);
    delegate.applicationWillTerminate();
}
