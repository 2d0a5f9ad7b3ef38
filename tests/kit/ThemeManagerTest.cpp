/*
 * Checks how the chosen theme is stored, restored, switched and passed on to widgets. A
 * ThemeManager takes its starting theme from selectedThemeId in Defaults while it is being
 * constructed, so a test that needs a given start stores the id first. A switch is then observed
 * from outside through the Qt signal, the themeDidChange notification and the stored id. The later
 * tests follow a theme into a QPalette and through a ThemeAwareView to its content. Defaults is
 * shared between tests, so it is reset around each one.
 */
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/ThemePalette.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A Qt message handler is a plain function pointer and cannot capture a local list, so the lines
// go into this function-local static. It outlives a single test, so clear it before capturing.
QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

// Drops type and context and does not forward to the earlier handler, so messages logged while it
// is installed are kept but not printed.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines() << message;
}

class ThemeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    Defaults &defaults() { return Defaults::standard(); }

    // As a member, the home exists before SetUp runs and is destroyed after TearDown, so both
    // resets happen while it is in place.
    TempHome home;
};

TEST_F(ThemeManagerTest, StartsWithTokyoNightAndWritesNothingWhenNothingIsStored)
{
    ThemeManager manager;
    EXPECT_EQ(manager.currentTheme()->id(), QStringLiteral("tokyo-night"));
    ASSERT_EQ(manager.availableThemes().size(), 2);
    EXPECT_EQ(manager.availableThemes().at(0)->name(), QStringLiteral("Tokyo Night"));
    EXPECT_EQ(manager.availableThemes().at(1)->name(), QStringLiteral("Light"));
    // An invalid QVariant means the key is absent: falling back to the default on an empty store
    // must not save it, unlike the fallback from an unknown id.
    EXPECT_FALSE(defaults().value(QStringLiteral("selectedThemeId")).isValid());
}

TEST_F(ThemeManagerTest, RestoresTheStoredTheme)
{
    defaults().setValue(QStringLiteral("selectedThemeId"), QStringLiteral("light"));
    ThemeManager manager;
    EXPECT_EQ(manager.currentTheme()->id(), QStringLiteral("light"));
}

TEST_F(ThemeManagerTest, UnknownStoredIdFallsBackToTokyoNightAndIsRewritten)
{
    // "LIGHT" and "Light" differ from the real id "light" only in case, and "Light" is also that
    // theme's display name; neither may match.
    for (const QVariant &stored : {QVariant(QStringLiteral("LIGHT")), QVariant(QStringLiteral("solarized")),
                                   QVariant(QStringLiteral("Light"))}) {
        defaults().setValue(QStringLiteral("selectedThemeId"), stored);
        ThemeManager manager;
        EXPECT_EQ(manager.currentTheme()->id(), QStringLiteral("tokyo-night")) << stored.toString().toStdString();
        // The unknown id was written just above in the same pass, so reading tokyo-night here
        // proves that the constructor replaced it.
        EXPECT_EQ(defaults().string(QStringLiteral("selectedThemeId")), QStringLiteral("tokyo-night"));
    }
}

TEST_F(ThemeManagerTest, SetThemeStoresAnnouncesOnceAndSurvivesARestart)
{
    ThemeManager manager;
    // The spy and the observer must be in place before setTheme, or its announcements would be
    // missed.
    QSignalSpy changed(&manager, &ThemeManager::currentThemeChanged);
    QObject owner;
    QList<QObject *> posted;
    NotificationCenter::instance().observe(QStringLiteral("themeDidChange"), &owner,
                                           [&](const Notification &n) { posted << n.object; });

    Theme *light = manager.theme(QStringLiteral("light"));
    ASSERT_NE(light, nullptr);
    manager.setTheme(light);

    EXPECT_EQ(manager.currentTheme(), light);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(qobject_cast<Theme *>(posted.first()), light);
    EXPECT_EQ(defaults().string(QStringLiteral("selectedThemeId")), QStringLiteral("light"));

    // Simulates a restart: Defaults is reset and a second manager is built in the same home, so
    // the id has to come through the reset.
    Defaults::resetForTesting();
    ThemeManager restarted;
    EXPECT_EQ(restarted.currentTheme()->id(), QStringLiteral("light"));
}

// Choosing the theme that is already current is not skipped: it signals, posts, stores and logs
// like a real change.
TEST_F(ThemeManagerTest, SettingTheCurrentThemeAgainRepeatsEveryStep)
{
    ThemeManager manager;
    Theme *tokyo = manager.currentTheme();
    QSignalSpy changed(&manager, &ThemeManager::currentThemeChanged);
    QObject owner;
    int posted = 0;
    NotificationCenter::instance().observe(QStringLiteral("themeDidChange"), &owner,
                                           [&](const Notification &) { ++posted; });

    capturedLines().clear();
    // Installed around this one call only, so the count of three covers nothing but setTheme. The
    // previous handler goes back before the checks, because a failing ASSERT returns at once and
    // would leave it replaced.
    QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    manager.setTheme(tokyo);
    qInstallMessageHandler(previous);

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(defaults().string(QStringLiteral("selectedThemeId")), QStringLiteral("tokyo-night"));
    ASSERT_EQ(capturedLines().size(), 3);
    EXPECT_EQ(capturedLines().at(0), QStringLiteral("🎨 [ThemeManager] setTheme() called - Old: tokyo-night, New: tokyo-night"));
    EXPECT_EQ(capturedLines().at(1), QStringLiteral("🎨 [ThemeManager] Theme changed to: Tokyo Night (tokyo-night)"));
    EXPECT_TRUE(capturedLines().at(2).startsWith(QStringLiteral("🎨 [ThemeManager] Background color: ")));
}

TEST_F(ThemeManagerTest, LookupByIdIsExact)
{
    ThemeManager manager;
    EXPECT_EQ(manager.theme(QStringLiteral("Light")), nullptr);
    EXPECT_EQ(manager.theme(QStringLiteral("tokyo-night")), manager.availableThemes().at(0));

    int posted = 0;
    QObject owner;
    NotificationCenter::instance().observe(QStringLiteral("themeDidChange"), &owner,
                                           [&](const Notification &) { ++posted; });
    // A rejected id returns false, posts nothing and keeps the current theme; the same counter
    // then reaches 1 for the valid id.
    EXPECT_FALSE(manager.setThemeById(QStringLiteral("Light")));
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(manager.currentTheme()->id(), QStringLiteral("tokyo-night"));
    EXPECT_TRUE(manager.setThemeById(QStringLiteral("light")));
    EXPECT_EQ(posted, 1);
}

TEST(ThemePaletteTest, RolesComeFromTheTheme)
{
    // This test does not use the fixture, so it makes its own home and does both resets itself,
    // the last one before the home is destroyed.
    TempHome home;
    Defaults::resetForTesting();
    ThemeManager manager;
    for (Theme *theme : manager.availableThemes()) {
        const QPalette p = ThemePalette::build(*theme);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(p.color(group, QPalette::Window), theme->background());
            EXPECT_EQ(p.color(group, QPalette::WindowText), theme->text());
            EXPECT_EQ(p.color(group, QPalette::Text), theme->text());
            EXPECT_EQ(p.color(group, QPalette::ButtonText), theme->text());
            // Placeholders read (4.5:1) in a field on the window and in a
            // filled field (the secondary grey at 15% over the window).
            QColor fill = NamedColor::secondary();
            fill.setAlphaF(0.15f);
            const QColor placeholder = p.color(group, QPalette::PlaceholderText);
            for (const QColor &surface : {theme->background(), p.color(group, QPalette::Base),
                                          Contrast::over(fill, theme->background())})
                EXPECT_GE(Contrast::ratio(placeholder, surface), Contrast::bodyText) << surface.name().toStdString();
            EXPECT_EQ(p.color(group, QPalette::Link), theme->accent());
        }
        // Checked for Active only; the equality check below extends it to Inactive.
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), theme->accent());
        // Activating or leaving a window changes none of its colours, so it
        // does not repaint all of its widgets.
        EXPECT_TRUE(p.isEqual(QPalette::Active, QPalette::Inactive)) << theme->id().toStdString();
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), theme->textTertiary());
        // Text must stand out from the background it is drawn on.
        EXPECT_NE(p.color(QPalette::Base), p.color(QPalette::Text));
        EXPECT_NE(p.color(QPalette::Highlight), p.color(QPalette::HighlightedText));
    }
    Defaults::resetForTesting();
}

TEST_F(ThemeManagerTest, WrapperGivesItsContentTheCurrentThemeAndFollowsChanges)
{
    ThemeManager manager;
    auto *label = new QLabel(QStringLiteral("content"));
    // Declared after the manager, so the view is destroyed first and its manager pointer stays
    // valid for its whole life.
    ThemeAwareView view(label, &manager);
    QSignalSpy followed(&view, &ThemeAwareView::themeChanged);

    EXPECT_EQ(view.content(), label);
    // Compares addresses: the content must get the manager's own Theme object, not an equal copy.
    EXPECT_EQ(&ThemeAwareView::themeFor(label), manager.currentTheme());
    EXPECT_EQ(ThemeAwareView::themeManagerFor(label), &manager);
    EXPECT_EQ(label->palette().color(QPalette::Window), manager.currentTheme()->background());

    Theme *light = manager.theme(QStringLiteral("light"));
    manager.setTheme(light);
    // No event loop runs between the switch and these checks, so the wrapper has to update its
    // content's palette synchronously.
    EXPECT_EQ(followed.count(), 1);
    EXPECT_EQ(&ThemeAwareView::themeFor(label), light);
    EXPECT_EQ(label->palette().color(QPalette::Window), light->background());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), light->text());
}

TEST_F(ThemeManagerTest, WidgetOutsideAnyWrapperSeesTokyoNight)
{
    // With light stored and current, a tokyo-night answer below can only be the fixed fallback,
    // not the live manager's theme.
    defaults().setValue(QStringLiteral("selectedThemeId"), QStringLiteral("light"));
    ThemeManager manager;
    ASSERT_EQ(manager.currentTheme()->id(), QStringLiteral("light"));
    QLabel loose;
    EXPECT_EQ(ThemeAwareView::themeFor(&loose).id(), QStringLiteral("tokyo-night"));
    EXPECT_EQ(ThemeAwareView::themeFor(nullptr).id(), QStringLiteral("tokyo-night"));
    // Without a wrapper there is a fallback theme but no manager, so callers must handle null
    // here.
    EXPECT_EQ(ThemeAwareView::themeManagerFor(&loose), nullptr);
}

} // namespace
