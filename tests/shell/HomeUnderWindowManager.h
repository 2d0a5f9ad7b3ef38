#pragma once

#include "GalleryFixture.h"
#include "WindowManagerDisplay.h"
#include "XdoTool.h"

#include "home/HomeContentView.h"
#include "home/HomeRow.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// The application over a fixture tree served by the real daemons, its main
// window on the display that openbox runs, used with real clicks and keys of
// the X server: the main window opened on Home, the texts of Home's rows, and
// a click where a user clicks.
class HomeUnderWindowManager : public GalleryFixture::ScreenGallery
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onTheWindowManagersDisplay) << "needs the window-manager display of the test run";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ScreenGallery::SetUp();
    }

    // The main window at its default size, active, on Home with its first
    // load shown; none when it did not come.
    MainView *openOnHome()
    {
        MainView *view = openMainAtDefaultSize();
        if (!view)
            return nullptr;
        TarselWindow *window = delegate->mainWindow();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 20000))
            return nullptr;
        view->select(NavigationItem::Home);
        if (!QTest::qWaitFor([view] {
                auto *home = qobject_cast<HomeContentView *>(view->currentPage());
                return home && home->viewModel()->loadsPublished() >= 1 && !home->viewModel()->isLoading();
            }, 60000))
            return nullptr;
        return view;
    }

    // The rows of `kind` on the Home page, by their titles.
    static QStringList rowTexts(HomeContentView *page, HomeRow::Kind kind)
    {
        QStringList texts;
        for (const HomeRow &row : page->rowsModel()->rows())
            if (row.kind == kind)
                texts.append(row.task ? row.task->title : row.project ? row.project->title : row.text);
        return texts;
    }

    // A left click of the X server at `widget`'s point `at`.
    static bool clickAt(QWidget *widget, QPoint at)
    {
        const QPoint global = widget->mapToGlobal(at);
        return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }
};
