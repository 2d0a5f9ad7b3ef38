/*
 * Exercises the action menus from the row lists up to the live overlay. Plain tests check the rows
 * built for each kind of record and the target objects that carry out menu commands. The overlay
 * tests put an ActionMenuOverlay on a shown widget and steer it through an ActionMenuController,
 * which keeps the record, the callbacks and the showing flag. A row click first hides the menu
 * through the controller and then runs the matching callback, which the tests log in a string
 * list.
 */
#include "kit/ActionMenuController.h"
#include "kit/ActionMenuItem.h"
#include "kit/ActionMenuOverlay.h"
#include "kit/ActionMenuRows.h"
#include "kit/ContextMenuState.h"
#include "kit/GTDActionMenuView.h"
#include "kit/GTDMenuBuilder.h"
#include "kit/ProjectMenuActions.h"
#include "kit/TaskMenuActions.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The same string goes into id and taskId, so a check may read either one. The focus flag decides
// whether the sixth task row reads Focus or Unfocus.
TaskItem taskNamed(const QString &id, const QString &title, bool focus = false)
{
    TaskItem task;
    task.id = id;
    task.taskId = id;
    task.title = title;
    task.isFocus = focus;
    return task;
}

// Flattens each row to title|icon|shortcut and adds |red for a destructive one, so a single list
// comparison covers order, wording, keys and danger marking. A plain row gives "Edit|pencil|e".
QStringList titles(const QList<ActionMenuEntry> &rows)
{
    QStringList list;
    for (const ActionMenuEntry &row : rows)
        list.append(row.title + QLatin1Char('|') + row.icon + QLatin1Char('|') + row.shortcut
                    + (row.isDestructive ? QStringLiteral("|red") : QString()));
    return list;
}

TEST(ActionMenuRows, TheFourMenusInOrder)
{
    // Empty callbacks still yield the full list: a row is present whether or not something is
    // bound to it.
    EXPECT_EQ(titles(ActionMenuRows::task(taskNamed("t", "T"), {})),
              (QStringList{"Edit|pencil|e", "Complete|checkmark.circle|x", "Schedule|calendar|s",
                           "Deadline|calendar.badge.exclamationmark|d", "Refile|folder|r", "Focus|star|F",
                           "Archive|archivebox|A", QString::fromUtf8("Delete|trash|⌫|red"),
                           "Open in Editor|terminal|Ctrl+O"}));
    // Index 5 is the Focus row. A focused task changes its title and icon but keeps the key F, and
    // the row keeps its place.
    EXPECT_EQ(titles(ActionMenuRows::task(taskNamed("t", "T", true), {})).at(5), "Unfocus|star.slash|F");
    ProjectItem project = ProjectItem::fromJson({{"task_id", "p"}, {"title", "P"}});
    EXPECT_EQ(titles(ActionMenuRows::project(project, {})),
              (QStringList{"Edit|pencil|e", "Add Task|plus|o", "Focus|star|F", "Move to Area|folder|r",
                           "Archive|archivebox|A", QString::fromUtf8("Delete|trash|⌫|red"),
                           "Open in Editor|terminal|Ctrl+O"}));
    EXPECT_EQ(titles(ActionMenuRows::area(AreaInfo{}, {})),
              (QStringList{"Edit Area|pencil|e", "Add Project|folder.badge.plus|p", "Add Task|plus|o",
                           "Open in Editor|terminal|Ctrl+O"}));
    EXPECT_EQ(titles(ActionMenuRows::inbox(taskNamed("t", "T"), {})),
              (QStringList{QString::fromUtf8("Clarify & Organize|arrow.right.circle|↵"),
                           QString::fromUtf8("→ NEXT Action|bolt|n"), QString::fromUtf8("→ TODO|circle|t"),
                           QString::fromUtf8("→ Someday/Maybe|cloud|m"), QString::fromUtf8("Delete|trash|⌫|red")}));

    QStringList states;
    InboxMenuCallbacks inbox;
    // Only the quick-state callback is set. Rows 1 and 3 must hand over the state keyword, not the
    // label shown, so "→ Someday/Maybe" arrives as SOMEDAY.
    inbox.onQuickState = [&](const QString &state) { states.append(state); };
    const QList<ActionMenuEntry> rows = ActionMenuRows::inbox(taskNamed("t", "T"), inbox);
    rows.at(1).action();
    rows.at(3).action();
    rows.at(0).action(); // no callback given: nothing happens
    EXPECT_EQ(states, (QStringList{"NEXT", "SOMEDAY"}));
}

// Member order matters here. The overlay takes the addresses of screen and controller, so it is
// declared after both. It is a child of screen, which deletes it, and screen is destroyed before
// controller because members go in reverse order; the overlay therefore never outlives the
// controller it was given.
class ActionMenuOverlayTest : public ::testing::Test
{
protected:
    ActionMenuController controller;
    QWidget screen;
    ActionMenuOverlay *overlay = new ActionMenuOverlay(&screen, &controller);
    QStringList calls;

    void SetUp() override
    {
        screen.resize(500, 500);
        screen.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no click is sent to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }

    // Each callback asks isShowing() at the moment it runs. Were the menu hidden only after the
    // call, the log would hold "delete while shown" and the comparison with "delete" would fail.
    TaskMenuCallbacks recording()
    {
        TaskMenuCallbacks c;
        c.onEdit = [this] { calls.append(controller.isShowing() ? "edit while shown" : "edit"); };
        c.onDelete = [this] { calls.append(controller.isShowing() ? "delete while shown" : "delete"); };
        return c;
    }
};

TEST_F(ActionMenuOverlayTest, ClickingARowHidesTheMenuThenCallsIt)
{
    // A child widget normally appears along with its parent, so this shows that the overlay keeps
    // itself hidden until a menu is asked for.
    EXPECT_FALSE(overlay->isVisible());
    controller.showTaskMenu(taskNamed("t1", "Write report"), recording());
    ASSERT_TRUE(overlay->isVisible());
    GTDActionMenuView *menu = overlay->menuView();
    EXPECT_EQ(menu->headerTitle(), "Write report");
    EXPECT_EQ(menu->width(), GTDActionMenuView::menuWidth);
    ASSERT_EQ(menu->rows().size(), 9);
    EXPECT_TRUE(menu->rows().at(0)->isSelected());
    // Row 7 is Delete in the nine-row task menu. The destructive flag is checked before the click,
    // so a changed row order fails here and not as a puzzling call log.
    ActionMenuItem *remove = menu->rows().at(7);
    EXPECT_TRUE(remove->entry().isDestructive);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"delete"}));
    EXPECT_FALSE(controller.isShowing());
    EXPECT_FALSE(overlay->isVisible());
    // The record and callbacks stay after hiding.
    ASSERT_TRUE(controller.currentTask().has_value());
    EXPECT_EQ(controller.currentTask()->id, "t1");
    EXPECT_TRUE(controller.taskCallbacks().has_value());
}

TEST_F(ActionMenuOverlayTest, TheBackdropHidesWithoutACallAndTheFirstRowIsHighlightedEachTime)
{
    controller.showTaskMenu(taskNamed("t1", "One"), recording());
    // The click goes to the overlay near its corner, away from the panel, so it counts as one on
    // the backdrop.
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(controller.isShowing());
    EXPECT_TRUE(calls.isEmpty());

    controller.showTaskMenu(taskNamed("t2", "Two"), recording());
    QTest::mouseClick(overlay->menuView()->rows().at(0), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"edit"}));
    controller.showTaskMenu(taskNamed("t3", "Three"), recording());
    EXPECT_EQ(overlay->menuView()->selectedIndex(), 0);
    EXPECT_TRUE(overlay->menuView()->rows().at(0)->isSelected());
    EXPECT_EQ(controller.currentTask()->id, "t3");
    // A click inside the panel but on no row leaves it up.
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, overlay->menuView()->geometry().center());
    EXPECT_TRUE(controller.isShowing());
}

TEST_F(ActionMenuOverlayTest, MissingRecordOrCallbacksShowAnEmptyFrame)
{
    ActionMenuController fresh;
    // This second overlay lives on the stack and is declared after its controller, so it is
    // destroyed first and detaches itself from screen, which would otherwise try to delete it.
    ActionMenuOverlay emptyOverlay(&screen, &fresh);
    fresh.setShowing(true); // task menu without a task
    EXPECT_TRUE(emptyOverlay.isVisible());
    EXPECT_TRUE(emptyOverlay.menuView()->rows().isEmpty());
    QTest::mouseClick(&emptyOverlay, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(fresh.isShowing());

    AreaInfo area = AreaInfo::fromConfigEntry({{"id", "home"}, {"name", "Home"}});
    controller.showAreaMenu(area, AreaMenuCallbacks{});
    EXPECT_EQ(overlay->menuView()->headerTitle(), "Home");
    for (ActionMenuItem *row : overlay->menuView()->rows())
        EXPECT_FALSE(row->entry().isDestructive) << row->entry().title.toStdString();
}

// The menu is never on screen with the keys elsewhere: Tab and Shift+Tab
// stay in it, and the keys moved to a control beside the dimmed screen (a
// click in the sidebar) take the menu away, undimmed, without a call.
TEST(ActionMenuKeys, TheMenuHoldsTabAndGoesWhenTheKeysLeaveIt)
{
    ActionMenuController controller;
    QWidget window;
    auto *side = new QLineEdit(&window);
    auto *screen = new QWidget(&window);
    auto *list = new QLineEdit(screen);
    side->setGeometry(0, 0, 100, 30);
    screen->setGeometry(100, 0, 400, 400);
    auto *overlay = new ActionMenuOverlay(screen, &controller);
    window.resize(500, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The list gets the keys before the menu opens, so that Escape has a known widget to give them
    // back to.
    list->setFocus();
    QStringList calls;
    TaskMenuCallbacks callbacks;
    callbacks.onEdit = [&] { calls.append(QStringLiteral("edit")); };

    controller.showTaskMenu(taskNamed("t1", "One"), callbacks);
    ASSERT_TRUE(overlay->menuView()->hasFocus());
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}) {
        // Keys go to the native window, not to a chosen widget, so Qt routes them by focus as it
        // does real typing. Sent straight to the menu, they would prove less about where the focus
        // is.
        QTest::keyClick(window.windowHandle(), key);
        EXPECT_TRUE(overlay->menuView()->hasFocus()) << key;
        EXPECT_TRUE(controller.isShowing());
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    // Down from row 0 gives 1, which also shows that Tab left the selection alone: if it moved the
    // highlight, Tab, Backtab, Tab would end on row 1 and Down would give 2.
    EXPECT_EQ(overlay->menuView()->selectedIndex(), 1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(list->hasFocus());

    controller.showTaskMenu(taskNamed("t2", "Two"), callbacks);
    ASSERT_TRUE(overlay->isVisible());
    // Unlike Escape, this way of closing must not return the focus to the list, since the user has
    // already chosen another control.
    side->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(controller.isShowing());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(side->hasFocus()) << "the keys stay where the user put them";
    EXPECT_TRUE(calls.isEmpty());
}

TEST(ContextMenuBuilders, StateAndTargetObjects)
{
    ContextMenuState state;
    EXPECT_FALSE(state.isShowing());
    state.show(GTDContextMenuType{GTDContextMenuType::Task{taskNamed("t", "T")}}, MenuPosition{10, 20});
    EXPECT_TRUE(state.isShowing());
    EXPECT_EQ(state.position(), (MenuPosition{10, 20}));
    state.hide();
    EXPECT_FALSE(state.isShowing());
    // Hiding clears only the showing flag; the menu type with its task payload can still be read
    // afterwards.
    EXPECT_TRUE(std::holds_alternative<GTDContextMenuType::Task>(state.menuType()->payload));
    GTDMenuBuilder builder;
    Q_UNUSED(builder);

    QStringList changed;
    int edits = 0;
    // The callbacks are positional: the first after the task is edit and the third is the state
    // change. The others are left empty.
    TaskMenuActions actions(
        taskNamed("t", "T"), [&] { ++edits; }, {}, [&](const QString &s) { changed.append(s); }, {}, {}, {}, {}, {},
        {}, {});
    QAction next;
    next.setData(QStringLiteral("NEXT"));
    QAction none;
    QAction number;
    // Only string data may reach the callback. A QVariant holding 7 converts to "7", so a bare
    // toString() would let this action through and log a second entry.
    number.setData(7);
    for (QAction *item : {&next, &none, &number})
        QObject::connect(item, &QAction::triggered, &actions, &TaskMenuActions::changeState);
    next.trigger();
    none.trigger();
    number.trigger();
    EXPECT_EQ(changed, (QStringList{"NEXT"}));
    actions.editTask();
    actions.archiveTask(); // no callback: nothing
    EXPECT_EQ(edits, 1);

    int reviewed = 0;
    // The fourth callback after the project is the one markReviewed() runs; the project itself
    // needs no more than its task_id here.
    ProjectMenuActions projectActions(ProjectItem::fromJson({{"task_id", "p"}}), {}, {}, {}, [&] { ++reviewed; }, {},
                                      {}, {});
    projectActions.markReviewed();
    EXPECT_EQ(reviewed, 1);
    EXPECT_EQ(projectActions.project().taskId, "p");
}

} // namespace
