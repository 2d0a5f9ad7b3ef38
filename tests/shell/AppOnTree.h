#pragma once

#include "data/GTDCache.h"
#include "home/MainView.h"
#include "platform/Defaults.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowHost.h"
#include "shell/TarselWindow.h"
#include "support/RealDaemons.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The application as the screen tests start it: a fixture tree of the test
// in a temporary home, our real daemons serving it, and the application
// delegate started on it with onboarding done and the deferred start-up work
// held back. Each test closes every window and ends the application, the
// daemons and the shared cache and defaults after itself.
class AppOnTree : public ::testing::Test
{
protected:
    // Writes the test's GTD tree into `home`; false when a file could not
    // be written.
    virtual bool writeFixtureTree(TempHome &home) = 0;
    // Which daemons serve the tree, and how.
    virtual RealDaemons::Options daemonOptions() const { return {}; }

    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(writeFixtureTree(home));
        ASSERT_TRUE(daemons.start(home, daemonOptions())) << daemons.error().toStdString();
        delegate = std::make_unique<AppDelegate>(coordinator, nullptr);
        delegate->setDeferredDelay(3600 * 1000);
        delegate->finishStartup();
    }

    void TearDown() override
    {
        if (delegate) {
            delegate->closeAllWindows();
            delegate->applicationWillTerminate();
        }
        delegate.reset();
        daemons.stop();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    // The main window with its main view on screen; none when it did not
    // come.
    MainView *openMain()
    {
        delegate->openMainWindow();
        TarselWindow *window = delegate->mainWindow();
        if (!window)
            return nullptr;
        auto *host = qobject_cast<MainWindowHost *>(window->rootView());
        if (!host || !QTest::qWaitFor([host] { return host->currentPageName() == QLatin1String("MainView"); }, 30000))
            return nullptr;
        return host->findChild<MainView *>();
    }

    DaemonUnderTest *halvornd() const { return daemons.halvornd(); }

    TempHome home;
    RealDaemons daemons;
    AppCoordinator coordinator{{[] { return true; }, [] { return QStringLiteral("complete"); }}};
    std::unique_ptr<AppDelegate> delegate;
};
