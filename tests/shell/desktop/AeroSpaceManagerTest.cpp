/*
 * Drives AeroSpaceManager against a fake aerospace tool and a fake window manager, then compares
 * the recorded command lines with the expected ones. Text files such as focused.out and status.out
 * decide what the fake tool answers. configureWindow does its work in the background, so tests
 * wait for a number of calls before reading them, while execute, reload and moving all windows are
 * read straight after they return. Stored defaults are shared state, so they are reset around each
 * test.
 */
#include "support/FakePrograms.h"

#include "platform/Defaults.h"
#include "shell/desktop/AeroSpaceManager.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kTool = QStringLiteral("aerospace");

// The query the manager is expected to send to learn which window has the focus; its answer comes
// from focused.out.
QStringList focusedQuery()
{
    return {QStringLiteral("list-windows"), QStringLiteral("--focused"), QStringLiteral("--format"), QStringLiteral("%{window-id}")};
}

// Every test starts with the tool in place, window 42 focused and the window manager running. The
// reset comes first because managers read the stored switches when they are constructed.
class AeroSpaceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        fakes.addAeroSpaceTool();
        fakes.writeFile(QStringLiteral("focused.out"), "42\n");
        fakes.startWindowManager();
    }
    void TearDown() override { Defaults::resetForTesting(); }

    // A manager that has seen the window manager running.
    std::unique_ptr<AeroSpaceManager> runningManager()
    {
        // Status results arrive through the event loop, so the loop keeps asking and waiting 20 ms
        // at a time. After 3 seconds it gives up and returns the manager anyway, which is why
        // callers that depend on detection assert isAeroSpaceRunning themselves.
        auto manager = std::make_unique<AeroSpaceManager>();
        QElapsedTimer timer;
        timer.start();
        while (!manager->isAeroSpaceRunning() && timer.elapsed() < 3000) {
            QCoreApplication::processEvents();
            manager->checkAeroSpaceStatus();
            QTest::qWait(20);
        }
        return manager;
    }

    // Declared before the fakes, so the home is created first and destroyed last.
    TempHome home;
    FakePrograms fakes;
};

} // namespace

TEST_F(AeroSpaceManagerTest, FirstLaunchWritesTheSwitchesAndStoredValuesWin)
{
    {
        // Scoped so that this manager is gone before the stored values change; the second one then
        // has to read them afresh.
        AeroSpaceManager manager;
        EXPECT_TRUE(manager.isEnabled());
        EXPECT_TRUE(manager.mainWindowTiling());
        EXPECT_TRUE(manager.captureWindowFloating());
        EXPECT_EQ(manager.preferredWorkspace(), QStringLiteral("3"));
        EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("aeroSpaceEnabled")), true);
        EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("aeroSpaceMainTiling")), true);
        EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("aeroSpaceCaptureFloating")), true);
        // The three switches are written at first launch, but the workspace is not: "3" is a
        // fallback that applies while the key is absent.
        EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("aeroSpaceWorkspace")));
    }
    Defaults::standard().setValue(QStringLiteral("aeroSpaceEnabled"), false);
    Defaults::standard().setValue(QStringLiteral("aeroSpaceWorkspace"), QString());
    AeroSpaceManager manager;
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_EQ(manager.preferredWorkspace(), QString());
    manager.setCaptureWindowFloating(false);
    manager.saveSettings();
    EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("aeroSpaceCaptureFloating")), false);
}

TEST_F(AeroSpaceManagerTest, OpeningTheMainWindowTilesMovesAndBalances)
{
    auto manager = runningManager();
    ASSERT_TRUE(manager->isAeroSpaceRunning());
    // No window pointer is needed here, since the commands address whichever window the tool
    // reports as focused.
    manager->configureWindow(nullptr, HalvornWindowType::main);
    // The balance is planned last, on the same thread as the placing, so
    // once it has run every call the opening makes has been made.
    ASSERT_TRUE(fakes.waitForCalls(kTool, 5));
    // The focus is queried anew before each command that names a window, so tiling and moving take
    // two calls each and the balance makes five.
    const QList<QStringList> expected{
        focusedQuery(),
        {QStringLiteral("layout"), QStringLiteral("--window-id"), QStringLiteral("42"), QStringLiteral("tiling")},
        focusedQuery(),
        {QStringLiteral("move-node-to-workspace"), QStringLiteral("--window-id"), QStringLiteral("42"), QStringLiteral("3")},
        {QStringLiteral("balance-sizes")},
    };
    EXPECT_EQ(fakes.calls(kTool), expected);
}

TEST_F(AeroSpaceManagerTest, OpeningTheCaptureWindowFloatsOrTilesIt)
{
    auto manager = runningManager();
    ASSERT_TRUE(manager->isAeroSpaceRunning());
    manager->configureWindow(nullptr, HalvornWindowType::capture);
    // The first placing must be finished before the switch and focused.out change, or its query
    // could read the answer meant for the second one.
    ASSERT_TRUE(fakes.waitForCalls(kTool, 3));
    manager->setCaptureWindowFloating(false);
    // Without a focused window the command goes without a window id.
    fakes.writeFile(QStringLiteral("focused.out"), "\n");
    manager->configureWindow(nullptr, HalvornWindowType::universal);
    // Calls accumulate over the test, so six means the three from the capture window plus three
    // more.
    ASSERT_TRUE(fakes.waitForCalls(kTool, 6));
    const QList<QStringList> expected{
        focusedQuery(),
        {QStringLiteral("layout"), QStringLiteral("--window-id"), QStringLiteral("42"), QStringLiteral("floating")},
        {QStringLiteral("balance-sizes")},
        focusedQuery(),
        {QStringLiteral("layout"), QStringLiteral("tiling")},
        {QStringLiteral("balance-sizes")},
    };
    EXPECT_EQ(fakes.calls(kTool), expected);
}

TEST_F(AeroSpaceManagerTest, MainWindowWithoutTilingOnlyBalances)
{
    // Set before the manager exists, because it reads the switch on construction.
    Defaults::standard().setValue(QStringLiteral("aeroSpaceMainTiling"), false);
    auto manager = runningManager();
    manager->configureWindow(nullptr, HalvornWindowType::tasks);
    // A placing would come before the balance, which is planned later.
    ASSERT_TRUE(fakes.waitForCalls(kTool, 1));
    // Not even the focus query is made: with main tiling off, a tasks window is neither tiled nor
    // moved to the workspace.
    EXPECT_EQ(fakes.calls(kTool), (QList<QStringList>{{QStringLiteral("balance-sizes")}}));
}

TEST_F(AeroSpaceManagerTest, NothingRunsWhileTheIntegrationIsDisabled)
{
    Defaults::standard().setValue(QStringLiteral("aeroSpaceEnabled"), false);
    auto manager = runningManager();
    // Detection goes on while the integration is disabled, so the silence checked below comes from
    // the switch and not from a window manager that was not found.
    ASSERT_TRUE(manager->isAeroSpaceRunning());
    manager->configureWindow(nullptr, HalvornWindowType::main);
    manager->configureWindow(nullptr, HalvornWindowType::settings);
    EXPECT_FALSE(manager->execute(QStringLiteral("balance-sizes")));
    EXPECT_TRUE(fakes.calls(kTool).isEmpty());
    // Enabled again, a window opened after them is placed: its calls, planned
    // after anything the disabled ones could have planned, are the only ones.
    manager->setEnabled(true);
    manager->configureWindow(nullptr, HalvornWindowType::settings);
    // Three calls and no move: a settings window floats and stays on its workspace.
    ASSERT_TRUE(fakes.waitForCalls(kTool, 3));
    const QList<QStringList> expected{
        focusedQuery(),
        {QStringLiteral("layout"), QStringLiteral("--window-id"), QStringLiteral("42"), QStringLiteral("floating")},
        {QStringLiteral("balance-sizes")},
    };
    EXPECT_EQ(fakes.calls(kTool), expected);
}

TEST_F(AeroSpaceManagerTest, WindowListKeepsTarselWindowsAndMoveAllMovesEach)
{
    // Rows hold a window id and an app id split by a bar. Rows 7 and 11 are kept, the latter
    // despite its third field; 8 belongs to another app, 9 has an empty app id, 10 has no bar and
    // the blank row is skipped.
    fakes.writeFile(QStringLiteral("windows.out"),
                    "7|org.tarsel.Tarsel\n8|com.other.App\n9|\n10\n\n11|org.tarsel.Tarsel|extra\n");
    auto manager = runningManager();
    EXPECT_EQ(manager->getAllTarselWindowIds(), (QStringList{QStringLiteral("7"), QStringLiteral("11")}));
    manager->moveAllTarselWindowsToWorkspace(QStringLiteral("5"));
    // Calls 0 and 1 are the listings, one for the direct request above and one made by the move
    // itself; the moves follow in list order.
    const QList<QStringList> calls = fakes.calls(kTool);
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls.at(2), (QStringList{QStringLiteral("move-node-to-workspace"), QStringLiteral("--window-id"),
                                        QStringLiteral("7"), QStringLiteral("5")}));
    EXPECT_EQ(calls.at(3), (QStringList{QStringLiteral("move-node-to-workspace"), QStringLiteral("--window-id"),
                                        QStringLiteral("11"), QStringLiteral("5")}));
}

TEST_F(AeroSpaceManagerTest, ExecuteReportsTheExitStatusAndReloadItsStatusText)
{
    auto manager = runningManager();
    // The command is split at whitespace with empty pieces dropped, and the window id goes in
    // after the first word, ahead of the remaining arguments.
    EXPECT_TRUE(manager->execute(QStringLiteral("  layout   floating "), QStringLiteral("12")));
    EXPECT_EQ(fakes.calls(kTool).last(),
              (QStringList{QStringLiteral("layout"), QStringLiteral("--window-id"), QStringLiteral("12"), QStringLiteral("floating")}));
    EXPECT_EQ(manager->reloadAeroSpace(), QStringLiteral("AeroSpace reloaded!"));
    EXPECT_EQ(fakes.calls(kTool).last(), QStringList{QStringLiteral("reload-config")});

    // Makes the fake tool exit with 3, which execute reports as false and reload repeats in its
    // text.
    fakes.writeFile(QStringLiteral("status.out"), "3");
    EXPECT_FALSE(manager->execute(QStringLiteral("balance-sizes")));
    EXPECT_EQ(manager->reloadAeroSpace(), QStringLiteral("Reload failed (exit 3)"));
}

TEST_F(AeroSpaceManagerTest, WithoutTheToolTheIntegrationIsInert)
{
    // Replaces PATH after SetUp, so the fake tool is no longer found. A tool at the fixed path
    // would still be, hence the skip.
    qputenv("PATH", "/nonexistent");
    if (!AeroSpaceManager::toolPath().isEmpty())
        GTEST_SKIP() << "a real aerospace is installed at the fixed path";
    AeroSpaceManager manager;
    // Published on the main thread: the start's check and this one.
    QSignalSpy published(&manager, &AeroSpaceManager::stateChanged);
    manager.checkAeroSpaceStatus();
    // Waiting for both results makes the checks below see the outcome of a finished check rather
    // than the manager's initial state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() >= 2; }, 5000));
    EXPECT_FALSE(manager.isAeroSpaceRunning());
    EXPECT_FALSE(manager.getFocusedWindowId());
    EXPECT_TRUE(manager.getAllTarselWindowIds().isEmpty());
    EXPECT_TRUE(manager.reloadAeroSpace().startsWith(QStringLiteral("Error: ")));
}
