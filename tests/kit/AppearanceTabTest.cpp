/*
 * Checks that a choice in the theme settings tab reaches the manager, the stored setting and the
 * open windows, and that swatches and option dots show the right colours. Each test builds its own
 * ThemeManager and hands it to the tab and to any ThemeAwareView, which ties them together.
 * Results are read from palettes and from pixels of grabbed widgets.
 */
#include "kit/ColorSwatch.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/ThemePreview.h"
#include "kit/ThemeSettingsTab.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AppearanceTabTest : public ::testing::Test
{
protected:
    // The stored choice has to be written before the manager is constructed, because the tests
    // count on it starting out in the light theme.
    void SetUp() override
    {
        Defaults::resetForTesting();
        Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QStringLiteral("light"));
        manager = std::make_unique<ThemeManager>();
    }
    void TearDown() override
    {
        // The manager goes first, so none is alive while the settings under it are cleared.
        manager.reset();
        Defaults::resetForTesting();
    }

    TempHome home;
    std::unique_ptr<ThemeManager> manager;
};

// The point is in logical pixels while the grabbed image is in device pixels, hence the scaling:
// at a ratio of 2, point (10, 4) reads image pixel (20, 8).
QColor pixelAt(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point * widget->devicePixelRatioF());
}

TEST_F(AppearanceTabTest, PickingAThemeRestylesEveryOpenWindowAtOnce)
{
    auto *tab = new ThemeSettingsTab(manager.get());
    ThemeAwareView settings(tab, manager.get());
    auto *otherContent = new QLabel("Another window");
    ThemeAwareView other(otherContent, manager.get());
    settings.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));

    auto *light = tab->findChild<QRadioButton *>("theme.light");
    auto *tokyo = tab->findChild<QRadioButton *>("theme.tokyo-night");
    ASSERT_TRUE(light && tokyo);
    EXPECT_TRUE(light->isChecked());
    EXPECT_EQ(tab->selectedThemeId(), "light");
    EXPECT_EQ(otherContent->palette().color(QPalette::Window), manager->theme("light")->background());

    QTest::mouseClick(tokyo, Qt::LeftButton, Qt::NoModifier, QPoint(8, tokyo->height() / 2)); // on its dot
    EXPECT_EQ(manager->currentTheme()->id(), "tokyo-night");
    EXPECT_EQ(Defaults::standard().string(ThemeManager::selectedThemeIdKey), QStringLiteral("tokyo-night"));
    const Theme *dark = manager->theme("tokyo-night");
    EXPECT_EQ(otherContent->palette().color(QPalette::Window), dark->background());
    EXPECT_EQ(tab->palette().color(QPalette::Window), dark->background());
    // The preview paints the new theme's background.
    auto *preview = tab->findChild<ThemePreview *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(pixelAt(preview, QPoint(preview->width() / 2, 4)), dark->background());

    // A change made elsewhere moves the selection too.
    manager->setThemeById("light");
    EXPECT_TRUE(light->isChecked());
    tab->pick("solarized"); // unknown: nothing changes
    EXPECT_EQ(manager->currentTheme()->id(), "light");
}

TEST_F(AppearanceTabTest, OptionDotsShowEachThemesOwnAccent)
{
    ThemeSettingsTab tab(manager.get());
    for (const char *id : {"tokyo-night", "light"}) {
        auto *choice = tab.findChild<QRadioButton *>(QStringLiteral("theme.") + id);
        ASSERT_NE(choice, nullptr);
        const QImage dot = choice->icon().pixmap(12, 12).toImage();
        // The centre is taken from the image's own size, as the pixmap may be larger than 12 by 12
        // on a high-density screen. It also stays clear of the dot's blended edge.
        EXPECT_EQ(dot.pixelColor(dot.width() / 2, dot.height() / 2), manager->theme(id)->accent()) << id;
    }
    // The loop only compares the dots with the themes, so it would still pass if an accent
    // changed; these literal values pin the accents themselves.
    EXPECT_EQ(manager->theme("tokyo-night")->accent(), QColor("#7aa2f7"));
    EXPECT_EQ(manager->theme("light")->accent(), QColor("#006edb"));
}

TEST_F(AppearanceTabTest, TheLightPrimarySwatchIsWhiteWithItsDividerBorder)
{
    auto *tab = new ThemeSettingsTab(manager.get());
    ThemeAwareView view(tab, manager.get());
    view.resize(520, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ColorSwatch *primary = nullptr;
    for (ColorSwatch *swatch : tab->findChildren<ColorSwatch *>()) {
        if (swatch->accessibleName() == "Primary")
            primary = swatch;
    }
    ASSERT_NE(primary, nullptr);
    // Row 20 lies in the fill and row 0 on the border, so two samples from the same column tell
    // the two colours apart. Half the width keeps both away from the corners.
    EXPECT_EQ(pixelAt(primary, QPoint(primary->width() / 2, 20)), QColor(Qt::white));
    EXPECT_EQ(pixelAt(primary, QPoint(primary->width() / 2, 0)), QColor("#d1d1d6"));
}

} // namespace
