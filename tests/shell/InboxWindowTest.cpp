/*
 * Runs the application's delegate over a temporary home whose two org files a real halvornd
 * serves, then compares the panel's rows with those files and saves a picture per theme. The files
 * are written before the daemon starts, and the window is asked for only once the store holds the
 * inbox's tasks, so the rows are read from loaded data.
 */
#include "data/sections/GTDStore.h"
#include "kit/ThemeManager.h"
#include "kit/sections/GTDPopoverView.h"
#include "kit/sections/SectionsPanelModel.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "base/AppNotifications.h"
#include "shell/TarselWindow.h"
#include "support/DaemonUnderTest.h"
#include "support/QueuedCalls.h"
#include "support/TempHome.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

AppCoordinator::Onboarding completeOnboarding()
{
    return {[] { return true; }, [] { return QStringLiteral("complete"); }};
}

} // namespace

// The application's Inbox window, opened through its notification on an X
// display, shows the fixture tree's items from our real halvornd; pictures
// of it in both themes go to the build's screenshots folder.
TEST(InboxWindow, OpensFromTheApplicationAndShowsTheFixturesItems)
{
    // Declared first and so destroyed last: the daemon and the delegate below both go before the
    // directory they work in.
    TempHome home;
    Defaults::resetForTesting();
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                               "* TODO Call the plumber\n* TODO Book train tickets\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Move.org"),
                               "* PROJECT Move house\n** NEXT Pack the books\n** WAITING Offer from the agent\n"
                               "** DONE Measure the sofa\n"));
    auto halvornd = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();

    AppCoordinator coordinator{completeOnboarding()};
    AppDelegate delegate(coordinator, nullptr);
    // An hour in milliseconds, far beyond the 30-second wait below, to keep deferred work out of
    // the test.
    delegate.setDeferredDelay(3600 * 1000);
    delegate.finishStartup();
    ASSERT_NE(delegate.gtdStore(), nullptr);
    delegate.closeAllWindows();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (delegate.gtdStore()->tasks(SectionType::inbox).size() == 2)
            return true;
        delegate.gtdStore()->refresh();
        QTest::qWait(100);
        return false;
    }, 30000));

    NotificationCenter::instance().post(AppNotifications::openInbox);
    TarselWindow *window = delegate.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Inbox - Tarsel"));
    auto *panel = qobject_cast<GTDPopoverView *>(window->rootView());
    ASSERT_NE(panel, nullptr);
    // This flips the section's state, so a second call would undo it; the inbox's task titles are
    // expected among the rows below.
    delegate.gtdStore()->toggleSection(SectionType::inbox);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const SectionsPanelModel &model = *panel->model();
    QStringList shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown << model.data(model.index(i), Qt::DisplayRole).toString();
    for (const char *item : {"Call the plumber", "Book train tickets", "Pack the books", "Inbox (2)", "Projects (1)",
                             "Waiting For (1)"})
        EXPECT_TRUE(shown.contains(QLatin1String(item))) << item << "\n" << shown.join('\n').toStdString();

    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    for (const char *id : {"tokyo-night", "light"}) {
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(id)));
        // Delivers calls the theme change queued, before the window is grabbed.
        QueuedCalls::deliver();
        EXPECT_TRUE(window->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/inbox-window-%1.png").arg(QLatin1String(id))));
    }
    // The theme manager is shared by the whole process, so the loop's last theme, light, must not
    // stay set.
    ThemeManager::shared().setTheme(ThemeManager::shared().theme(QStringLiteral("tokyo-night")));
    delegate.closeAllWindows();
    delegate.applicationWillTerminate();
    Defaults::resetForTesting();
}
