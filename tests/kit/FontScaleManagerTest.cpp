/*
 * Checks the font scale as it is loaded from the stored defaults, stepped, saved and announced,
 * and how it maps to size categories. Managers share nothing but the stored key, so a test seeds
 * that key before it builds a manager, and a second manager sees what the first one wrote.
 */
#include "kit/FontScaleManager.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Category = FontScaleManager::ContentSizeCategory;

class FontScaleTest : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    void store(double scale) { Defaults::standard().setValue(QStringLiteral("globalFontScale"), scale); }
    double stored() { return Defaults::standard().value(QStringLiteral("globalFontScale")).toDouble(); }

    TempHome home;
};

TEST_F(FontScaleTest, DefaultsToOneWithoutAStoredValue)
{
    FontScaleManager manager;
    EXPECT_DOUBLE_EQ(manager.scale(), 1.0);
    EXPECT_DOUBLE_EQ(manager.scaled(11), 11.0);
}

TEST_F(FontScaleTest, StepsStayWithinTheBoundsAndArePersisted)
{
    struct Case {
        double start;
        void (FontScaleManager::*op)();
        double expected;
    };
    // Steps are 0.1 and stop at 0.7 and 1.5: from 1.45 the sum 1.55 is cut to 1.5, and from 0.75
    // the result 0.65 is raised to 0.7.
    const Case cases[] = {
        {1.45, &FontScaleManager::increase, 1.5},
        {1.5, &FontScaleManager::increase, 1.5},
        {1.0, &FontScaleManager::increase, 1.1},
        {0.75, &FontScaleManager::decrease, 0.7},
        {0.7, &FontScaleManager::decrease, 0.7},
        {1.0, &FontScaleManager::decrease, 0.9},
        {1.3, &FontScaleManager::reset, 1.0},
    };
    for (const Case &c : cases) {
        store(c.start);
        FontScaleManager manager;
        ASSERT_DOUBLE_EQ(manager.scale(), c.start);
        QSignalSpy announced(&manager, &FontScaleManager::scaleChanged);
        (manager.*c.op)();
        EXPECT_NEAR(manager.scale(), c.expected, 1e-9) << c.start;
        EXPECT_NEAR(stored(), c.expected, 1e-9) << c.start;
        // One signal is expected even where the value stays put, as when increasing from 1.5.
        EXPECT_EQ(announced.count(), 1) << c.start;
    }
}

TEST_F(FontScaleTest, ValueStoredOutsideTheBoundsIsUsedUnchanged)
{
    store(2.0);
    FontScaleManager manager;
    EXPECT_DOUBLE_EQ(manager.scale(), 2.0);
    EXPECT_DOUBLE_EQ(manager.scaled(10), 20.0);
    // Limits apply to steps, not to loading, so the first step brings 2.0 back to 1.5.
    manager.increase();
    EXPECT_DOUBLE_EQ(manager.scale(), 1.5);
}

TEST_F(FontScaleTest, ResetStoresOneAndANewManagerReadsIt)
{
    store(1.3);
    FontScaleManager manager;
    manager.reset();
    Defaults::resetForTesting();
    // A missing key would read as 0, so 1.0 shows that the reset wrote a value instead of removing
    // it.
    EXPECT_DOUBLE_EQ(stored(), 1.0);
    FontScaleManager restarted;
    EXPECT_DOUBLE_EQ(restarted.scale(), 1.0);
}

TEST_F(FontScaleTest, FollowsAnotherWriterOfTheKey)
{
    FontScaleManager reader;
    FontScaleManager writer;
    QSignalSpy announced(&reader, &FontScaleManager::scaleChanged);
    writer.increase();
    EXPECT_NEAR(reader.scale(), 1.1, 1e-9);
    EXPECT_EQ(announced.count(), 1);
}

TEST(FontScaleCategory, MapsTheScaleToSizeCategories)
{
    // Each category starts at its lower bound, so 0.79 is still ExtraSmall and 0.8 is Small. NaN
    // falls back to Large, the category of the default scale.
    const std::pair<double, Category> cases[] = {
        {0.7, Category::ExtraSmall},
        {0.79, Category::ExtraSmall},
        {0.8, Category::Small},
        {0.9, Category::Medium},
        {1.0, Category::Large},
        {1.1, Category::ExtraLarge},
        {1.2, Category::ExtraExtraLarge},
        {1.3, Category::ExtraExtraExtraLarge},
        {1.5, Category::ExtraExtraExtraLarge},
        {std::numeric_limits<double>::quiet_NaN(), Category::Large},
    };
    for (const auto &[scale, category] : cases)
        EXPECT_EQ(FontScaleManager::contentSizeCategory(scale), category) << scale;
}

} // namespace
