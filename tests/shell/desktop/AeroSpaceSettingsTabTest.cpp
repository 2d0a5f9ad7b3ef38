/*
 * Presses the buttons of the AeroSpace settings tab and checks what it shows, stores and runs.
 * Each test first brings a manager into a state (running, not detected or disabled) and then
 * builds the tab on it, so the tab opens with that state known. Effects are read from the labels,
 * the stored defaults, the clipboard and the calls recorded by the fake tool.
 */
#include "support/FakePrograms.h"

#include "platform/Defaults.h"
#include "shell/desktop/AeroSpaceConfigFile.h"
#include "shell/desktop/AeroSpaceManager.h"
#include "shell/desktop/AeroSpaceSettingsTab.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Does not install the fake tool in SetUp, since just one of the tests wants a running window
// manager.
class AeroSpaceSettingsTabTest : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    // Returns after 3 seconds even without success, so the caller has to assert the state. The
    // wait between checks also runs the event loop that delivers the result.
    void waitUntilRunning(AeroSpaceManager &manager)
    {
        QElapsedTimer timer;
        timer.start();
        while (!manager.isAeroSpaceRunning() && timer.elapsed() < 3000) {
            manager.checkAeroSpaceStatus();
            QTest::qWait(20);
        }
    }

    // Finds a button by its exact label, for those the tab has no accessor for; null when none
    // matches, so check before clicking.
    QPushButton *button(QWidget &tab, const QString &text)
    {
        for (QPushButton *b : tab.findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    TempHome home;
    FakePrograms fakes;
};

} // namespace

TEST_F(AeroSpaceSettingsTabTest, RunningAndEnabledShowsEverySectionAndActions)
{
    fakes.addAeroSpaceTool();
    fakes.writeFile(QStringLiteral("focused.out"), "42\n");
    fakes.startWindowManager();
    AeroSpaceManager manager;
    waitUntilRunning(manager);
    ASSERT_TRUE(manager.isAeroSpaceRunning());
    AeroSpaceSettingsTab tab(manager);
    // Needed for the visibility checks: a child widget does not count as visible until its window
    // is shown.
    tab.show();

    EXPECT_EQ(tab.statusLabel()->text(), QStringLiteral("AeroSpace is running"));
    EXPECT_FALSE(tab.checkAgainButton()->isVisible());
    EXPECT_FALSE(tab.warningLabel()->isVisible());
    EXPECT_TRUE(tab.quickActionsSection()->isVisible());
    EXPECT_TRUE(tab.quickActionsSection()->isEnabled());
    // The 3 is the fallback workspace, as nothing is stored yet.
    EXPECT_EQ(tab.moveAllButton()->text(), QStringLiteral("Move All to WS 3"));
    EXPECT_TRUE(tab.reloadButton()->isEnabled());
    EXPECT_EQ(tab.findChildren<QGroupBox *>().size(), 7);

    QPushButton *floatCurrent = button(tab, QStringLiteral("Float Current"));
    ASSERT_NE(floatCurrent, nullptr);
    floatCurrent->click();
    // Read without waiting, so the click has to run the command before it returns.
    EXPECT_EQ(fakes.calls(QStringLiteral("aerospace")).last(),
              (QStringList{QStringLiteral("layout"), QStringLiteral("--window-id"), QStringLiteral("42"), QStringLiteral("floating")}));

    // The workspace picker saves at once; "Current" disables moving all.
    auto *picker = tab.findChild<QComboBox *>();
    ASSERT_NE(picker, nullptr);
    // Entry 0 leaves windows where they are and entries 1 to 7 stand for the workspaces, so index
    // and workspace number agree.
    ASSERT_EQ(picker->count(), 8);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Current (don't move)"));
    EXPECT_EQ(picker->itemText(7), QStringLiteral("Workspace 7"));
    // Changing the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand.
    picker->setCurrentIndex(0);
    Q_EMIT picker->activated(0);
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("aeroSpaceWorkspace")), QString());
    EXPECT_EQ(tab.moveAllButton()->text(), QStringLiteral("Move All to WS "));
    EXPECT_FALSE(tab.moveAllButton()->isEnabled());
}

TEST_F(AeroSpaceSettingsTabTest, EnabledButNotDetectedLocksTheOptionsButNotTheSwitch)
{
    qputenv("PATH", "/nonexistent");
    AeroSpaceManager manager;
    // The start's check is published on the main thread.
    QSignalSpy published(&manager, &AeroSpaceManager::stateChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() >= 1; }, 5000));
    AeroSpaceSettingsTab tab(manager);
    tab.show();
    EXPECT_EQ(tab.statusLabel()->text(), QStringLiteral("AeroSpace not detected"));
    EXPECT_TRUE(tab.checkAgainButton()->isVisible());
    EXPECT_TRUE(tab.warningLabel()->isVisible());
    EXPECT_FALSE(tab.quickActionsSection()->isVisible());
    // Enabled but undetected locks this button; switching the integration off below unlocks it,
    // while reload stays locked.
    EXPECT_FALSE(tab.addToConfigButton()->isEnabled());

    auto *enable = tab.findChild<QCheckBox *>();
    ASSERT_NE(enable, nullptr);
    ASSERT_TRUE(enable->isEnabled());
    enable->click();
    EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("aeroSpaceEnabled")), false);
    EXPECT_FALSE(tab.warningLabel()->isVisible());
    EXPECT_TRUE(tab.addToConfigButton()->isEnabled());
    EXPECT_FALSE(tab.reloadButton()->isEnabled());
}

TEST_F(AeroSpaceSettingsTabTest, CopyAndAddToConfigReportInTheStatusLine)
{
    // With the integration off the add button is usable although no window manager was detected;
    // click() on a disabled button would do nothing.
    Defaults::standard().setValue(QStringLiteral("aeroSpaceEnabled"), false);
    AeroSpaceManager manager;
    AeroSpaceSettingsTab tab(manager);

    tab.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AeroSpaceConfigFile::configBlock());
    EXPECT_EQ(tab.configStatus(), QStringLiteral("Copied!"));
    // The presses come at 0 and about 1000 ms and the check at about 2200 ms. The text is gone by
    // then, so the second press does not extend the first one's two seconds, which would have kept
    // it until 3000.
    QTest::qWait(1000);
    tab.copyButton()->click();
    // Cleared two seconds after the first press.
    QTest::qWait(1200);
    EXPECT_EQ(tab.configStatus(), QString());

    tab.addToConfigButton()->click();
    // The config folder does not exist yet, and the tab passes the error on instead of creating
    // it.
    EXPECT_TRUE(tab.configStatus().startsWith(QStringLiteral("Error: ")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/aerospace"))));
    tab.addToConfigButton()->click();
    EXPECT_EQ(tab.configStatus(), QStringLiteral("Added! Reload AeroSpace to apply"));
    tab.addToConfigButton()->click();
    EXPECT_EQ(tab.configStatus(), QStringLiteral("Tarsel rules already in config"));
}
