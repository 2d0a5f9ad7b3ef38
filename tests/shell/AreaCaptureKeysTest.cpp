#include "GalleryFixture.h"
#include "ScreenSettle.h"
#include "WindowManagerDisplay.h"
#include "XdoTool.h"

#include "areas/AreaDashboard.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectModel.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaStandaloneList.h"
#include "areas/AreaTab.h"
#include "areas/AreasView.h"
#include "capture/GTDQuickCapture.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The area dashboard's keys as a user types them: real key presses of the
// X server (xdotool) into the main window on the display that openbox runs,
// over the gallery's tree served by the real daemons.

using namespace GalleryFixture;

namespace AreaCaptureKeysTest {

class AreaCaptureKeys : public ScreenGallery
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onTheWindowManagersDisplay) << "needs the window-manager display of the test run";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ScreenGallery::SetUp();
    }

    // The main window on the Areas page with the Work area's dashboard at
    // `tab`; none when it did not come.
    AreasView *openWorkArea(MainView *view, AreaTab tab)
    {
        TarselWindow *window = delegate->mainWindow();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        view->select(NavigationItem::Areas);
        auto *areas = pageAs<AreasView>(view);
        if (!areas || !QTest::qWaitFor([areas] { return areas->dashboard() != nullptr; }, 10000))
            return nullptr;
        areas->selectArea(QStringLiteral("work"));
        if (!QTest::qWaitFor([areas] { return areas->selectedAreaId() == QLatin1String("work") && areas->dashboard(); },
                             10000))
            return nullptr;
        letAreaFiguresShow(areas);
        areas->dashboard()->selectTab(tab);
        letLoad(areas);
        return areas;
    }
};

// After the "Add task to …" row of a project creates its task and folds
// back, the keys are in the area's list: the next key moves its focus over
// the tasks, the window stays on the Areas page and nothing else is made.
TEST_F(AreaCaptureKeys, AfterTheAddTaskRowCreatesATaskTheKeysAreInTheAreasList)
{
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view->select(NavigationItem::Areas);
    auto *areas = pageAs<AreasView>(view);
    ASSERT_NE(areas, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->dashboard() != nullptr; }, 10000));
    areas->selectArea(QStringLiteral("work"));
    ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->selectedAreaId() == QLatin1String("work") && areas->dashboard(); },
                                10000));
    letAreaFiguresShow(areas);
    areas->dashboard()->selectTab(AreaTab::projects);
    letLoad(areas);
    AreaProjectsPane *pane = areas->dashboard()->projectsPane();
    ASSERT_NE(pane, nullptr);
    AreaProjectList *list = pane->list();
    int row = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<DashboardProject> projects = pane->model()->projects();
        for (int p = 0; p < projects.size(); ++p)
            if (projects.at(p).id == QLatin1String("proj-tax"))
                row = p;
        return row >= 0;
    }, 30000));
    list->setProjectOpen(QStringLiteral("proj-tax"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isAnimating(); }, 10000));
    list->scrollTo(pane->model()->addTaskIndex(row));
    const QRect addRow = list->visualRect(pane->model()->addTaskIndex(row));
    ASSERT_TRUE(addRow.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, addRow.center());
    QPointer<GTDQuickCapture> capture = pane->findChild<GTDQuickCapture *>(QStringLiteral("areaQuickCapture:proj-tax"));
    ASSERT_TRUE(capture);
    auto *field = capture->findChild<QLineEdit *>(QStringLiteral("quickCaptureField"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));

    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Call the accountant")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const auto work = [&] { return home.readFile(QStringLiteral("Documents/GTD/Areas/Work/work.org")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return work().contains("Call the accountant"); }, 30000)) << work().constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture || !capture->isActive(); }, 10000));
    EXPECT_EQ(QApplication::focusWidget(), list) << "the keys are in the area's list";

    // The next keys act in that list: j puts its focus on a task; the
    // sidebar's type-ahead (p for Projects) never sees them.
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("pj")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->selection().focus().has_value(); }, 10000));
    EXPECT_EQ(view->selectedItem(), NavigationItem::Areas);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(work().count("Call the accountant"), 1);
}

// The Tasks tab's "Add task…" row, typed into and confirmed with Return:
// the keys go to the area's task list with the new task current, so an
// arrow key then moves to its neighbour.
TEST_F(AreaCaptureKeys, AfterAddTaskOnTheTasksTabTheKeysAreInTheTaskListOnTheNewTask)
{
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    AreasView *areas = openWorkArea(view, AreaTab::tasks);
    ASSERT_NE(areas, nullptr);
    AreaStandaloneList *list = areas->dashboard()->standaloneList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->tasks().isEmpty(); }, 30000));
    QPointer<GTDQuickCapture> capture = areas->dashboard()->findChild<GTDQuickCapture *>(QStringLiteral("areaStandaloneCapture"));
    ASSERT_TRUE(capture);
    capture->activate();
    auto *field = capture->findChild<QLineEdit *>(QStringLiteral("quickCaptureField"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));

    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Book the venue")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const auto current = [&] {
        const int row = list->currentIndex().row();
        return row >= 0 && row < list->tasks().size() ? list->tasks().at(row).title : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() == QLatin1String("Book the venue"); }, 30000))
        << current().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), list)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");

    // The next arrow key moves from the new task to its neighbour.
    const int newRow = list->currentIndex().row();
    ASSERT_GE(list->tasks().size(), 2);
    const bool up = newRow > 0;
    ASSERT_TRUE(xdotool({QStringLiteral("key"), up ? QStringLiteral("Up") : QStringLiteral("Down")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->currentIndex().row() == newRow + (up ? -1 : 1); }, 10000));
    EXPECT_EQ(view->selectedItem(), NavigationItem::Areas);
    int made = 0;
    for (const DashboardTask &task : list->tasks())
        made += task.title == QLatin1String("Book the venue") ? 1 : 0;
    EXPECT_EQ(made, 1);
}

} // namespace AreaCaptureKeysTest
