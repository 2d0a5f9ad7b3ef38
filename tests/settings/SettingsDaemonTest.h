#pragma once

#include "platform/Defaults.h"
#include "settings/SettingsTabRegistry.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// The settings tests against the real daemons in a temporary home: the
// stored defaults and the tab registry start empty, and halvornd must stop
// cleanly at the end.
class SettingsDaemonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        SettingsTabRegistry::clear();
    }
    void TearDown() override
    {
        if (halvornd) {
            EXPECT_EQ(halvornd->stop(), 0);
        }
        halvornd.reset();
        bridge.reset();
        Defaults::resetForTesting();
    }

    // Writes halvornd's configuration and starts it.
    void startHalvornd(const QByteArray &config, const QStringList &arguments = {})
    {
        home.writeFile(".config/halvorn/config.yaml", config);
        halvornd = DaemonUnderTest::halvornd(home, arguments);
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    }

    TempHome home;
    std::unique_ptr<DaemonUnderTest> bridge;
    std::unique_ptr<DaemonUnderTest> halvornd;
};
