#include "GalleryFixture.h"
#include "PageFitChecks.h"
#include "ScreenSettle.h"
#include "WindowManagerDisplay.h"

#include "home/LayoutMode.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "home/NavigationTabBar.h"
#include "home/NavigationTabButton.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"
#include "shell/WindowSpec.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The main window in each of its layouts as the window manager shows it, on
// the display that openbox runs, over the gallery's tree.

using namespace GalleryFixture;
using namespace PageFitChecks;

namespace MainWindowLayoutsTest {

class MainWindowLayouts : public ScreenGallery
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onTheWindowManagersDisplay) << "needs the window-manager display of the test run";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ScreenGallery::SetUp();
    }
};

// The main window opens at its default size in every layout. In the layouts
// with a row of tabs at the top the tabs that do not fit are not squeezed
// and do not widen the window: the row scrolls, the "»" button lists exactly
// the tabs out of sight, and choosing one there brings its tab into sight.
TEST_F(MainWindowLayouts, TheMainWindowOpensAtItsDefaultSizeInEveryLayout)
{
    for (LayoutMode mode : Layout::allModes()) {
        SCOPED_TRACE(Layout::rawValue(mode).toStdString());
        Layout::store(mode);
        MainView *view = openMain();
        ASSERT_NE(view, nullptr);
        TarselWindow *window = delegate->mainWindow();
        letLoad(window);
        ASSERT_TRUE(QTest::qWaitFor([window] { return !keepsItselfOnScreen(window); }, 10000));
        EXPECT_EQ(window->size(), WindowSpec::main().contentSize);
        EXPECT_LE(window->minimumWidth(), WindowSpec::main().contentSize.width());
        const QStringList cut = cutAtTheEdge(view->currentPage()) + squashed(view->currentPage());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();

        NavigationTabBar *bar = view->tabBar();
        auto *more = bar ? bar->findChild<QToolButton *>(QStringLiteral("tabOverflow")) : nullptr;
        if (more) {
            auto *strip = bar->findChild<QScrollArea *>();
            ASSERT_NE(strip, nullptr);
            const auto outOfSight = [&] {
                QList<NavigationItem> items;
                for (NavigationTabButton *button : bar->buttons()) {
                    const QRect shown(button->mapTo(strip->viewport(), QPoint(0, 0)), button->size());
                    if (!strip->viewport()->rect().contains(shown))
                        items.append(button->item());
                }
                return items;
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible() == !outOfSight().isEmpty(); }, 5000));
            if (mode == LayoutMode::TopTabs) {
                EXPECT_FALSE(outOfSight().isEmpty()) << "the default size is too narrow for every tab";
            }
            EXPECT_EQ(bar->overflowItems(), outOfSight());
            if (outOfSight().isEmpty()) {
                window->close();
                continue;
            }
            QMenu *menu = more->menu();
            Q_EMIT menu->aboutToShow();
            ASSERT_EQ(menu->actions().size(), outOfSight().size());
            const NavigationItem last = outOfSight().constLast();
            menu->actions().constLast()->trigger();
            EXPECT_EQ(view->selectedItem(), last);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !outOfSight().contains(last); }, 5000)) << "the chosen tab is in sight";
            EXPECT_EQ(bar->overflowItems(), outOfSight());
        }
        window->close();
        delegate->closeAllWindows();
        QCoreApplication::processEvents();
    }
}

} // namespace MainWindowLayoutsTest
