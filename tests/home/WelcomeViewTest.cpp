#include "home/NavigationCard.h"
#include "home/WelcomeStatBox.h"
#include "home/WelcomeView.h"
#include "home/WelcomeViewModel.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/NotificationCenter.h"
#include "support/TempHome.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(WelcomeWindow, SplashThenCountsCardsAndSettings)
{
    TempHome home; // halvornd is not running: every count stays 0
    int settingsOpened = 0;
    WelcomeView view([&] { ++settingsOpened; });
    view.resize(700, 560);
    view.show();
    EXPECT_TRUE(view.isShowingSplash());
    EXPECT_FALSE(view.mainContent()->isVisible());
    // The content appears at once when the splash ends, after two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isShowingSplash(); }, 5000));
    EXPECT_TRUE(view.mainContent()->isVisible());

    ASSERT_EQ(view.statBoxes().size(), 5);
    EXPECT_EQ(view.statBoxes().at(0)->subtitle(), QStringLiteral("Zero! 🎉"));
    EXPECT_EQ(view.statBoxes().at(0)->color(), NamedColor::green());
    EXPECT_EQ(view.statBoxes().at(3)->subtitle(), QStringLiteral("none"));
    ASSERT_EQ(view.cards().size(), 6);
    for (NavigationCard *card : view.cards())
        EXPECT_FALSE(card->badge().has_value());

    QStringList posted;
    QObject owner;
    for (const char *name : {"openInbox", "openTasks", "openProjects", "openCapture", "openFocus", "openToday"})
        NotificationCenter::instance().observe(QString::fromLatin1(name), &owner,
                                               [&posted](const Notification &n) { posted.append(n.name); });
    for (NavigationCard *card : view.cards())
        card->click();
    EXPECT_EQ(posted, (QStringList{"openInbox", "openTasks", "openProjects", "openCapture", "openFocus", "openToday"}));
    view.findChild<QAbstractButton *>("settingsButton")->click();
    EXPECT_EQ(settingsOpened, 1);

    view.skipSplash();
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    view.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/welcome.png"));
}

// A card's subtitle takes a second line where one does not hold it, at the
// welcome window's default width, and is elided only where two lines do not
// hold it either; whatever the width, it is never drawn past its room.
TEST(WelcomeWindow, CardSubtitlesWrapBeforeTheyAreCut)
{
    TempHome home;
    WelcomeView view([] {});
    view.skipSplash();
    const QFontMetrics metrics(HomeStyle::font(12));
    for (const int width : {650, 1600}) {
        SCOPED_TRACE(width);
        view.resize(width, 600);
        view.show();
        QCoreApplication::processEvents();
        for (NavigationCard *card : view.cards()) {
            const QStringList lines = card->shownSubtitle();
            SCOPED_TRACE(lines.join(u'|').toStdString());
            EXPECT_EQ(lines.join(u' '), card->toolTip().section(u'\n', 1)) << "the whole subtitle shows at this width";
            EXPECT_LE(lines.size(), width == 1600 ? 1 : 2);
        }
    }
    // Far too narrow for two lines: the second is elided, nothing is drawn
    // wider than the room.
    NavigationCard narrow(QStringLiteral("star.fill"), QStringLiteral("Focus"),
                          QStringLiteral("Focused tasks and projects for this week"), QStringLiteral("Ctrl+F"),
                          NamedColor::yellow());
    narrow.resize(240, narrow.sizeHint().height());
    const QStringList lines = narrow.shownSubtitle();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith(QChar(0x2026)));
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 240 - 88);
}

// A change of theme recolours the welcome texts: the greeting takes the
// new theme's secondary colour and the name its primary one.
TEST(WelcomeWindow, TextsTakeTheNewThemesColours)
{
    TempHome home;
    ThemeManager themes;
    themes.setTheme(themes.theme(QStringLiteral("tokyo-night")));
    auto *view = new WelcomeView;
    ThemeAwareView window(view, &themes);
    window.resize(700, 600);
    window.show();
    view->skipSplash();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel *greeting = view->findChild<QLabel *>(QStringLiteral("greeting"));
    ASSERT_NE(greeting, nullptr);
    const QColor darkGreeting = greeting->palette().color(QPalette::WindowText);

    themes.setTheme(themes.theme(QStringLiteral("light")));
    QCoreApplication::processEvents();
    const QColor lightGreeting = greeting->palette().color(QPalette::WindowText);
    EXPECT_NE(lightGreeting, darkGreeting);
    EXPECT_EQ(lightGreeting, HomeStyle::secondary(view));
    bool nameInPrimary = false;
    for (QLabel *label : view->mainContent()->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Tarsel"))
            nameInPrimary = label->palette().color(QPalette::WindowText) == HomeStyle::primary(view);
    }
    EXPECT_TRUE(nameInPrimary);
}

// The footer names the global capture keys that are grabbed, and no key
// that nothing binds.
TEST(WelcomeWindow, FooterNamesTheGrabbedCaptureKeysOnly)
{
    TempHome home;
    WelcomeView view;
    view.skipSplash();
    const auto footerTexts = [&] {
        QStringList texts;
        for (const QLabel *label : view.mainContent()->findChildren<QLabel *>())
            if (!label->isHidden())
                texts << label->text();
        return texts.join('\n');
    };
    // Before any grab (or on a session without global keys): no capture hint.
    EXPECT_TRUE(view.globalCaptureHint().isEmpty());
    EXPECT_FALSE(footerTexts().contains("Global Capture"));
    EXPECT_FALSE(footerTexts().contains("Ctrl+Shift+G"));
    EXPECT_TRUE(footerTexts().contains("Ctrl+,  Settings"));

    view.setGlobalCaptureKeys({"Super+Shift+G", "Ctrl+Alt+C"});
    EXPECT_EQ(view.globalCaptureHint(), QStringLiteral("Super+Shift+G / Ctrl+Alt+C  Global Capture"));
    view.setGlobalCaptureKeys({"Super+Shift+G"});
    EXPECT_EQ(view.globalCaptureHint(), QStringLiteral("Super+Shift+G  Global Capture"));
    EXPECT_FALSE(footerTexts().contains("Ctrl+Shift+G"));
    view.resize(700, 560);
    view.show();
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    view.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/welcome-capture-keys.png"));
    view.setGlobalCaptureKeys({});
    EXPECT_TRUE(view.globalCaptureHint().isEmpty());
}

} // namespace
