#include "areas/AreaProjectDelegate.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectModel.h"
#include "areas/AreaProjectsPane.h"
#include "capture/GTDQuickCapture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace area_pane {

DashboardTask paneTask(const char *id, const char *state)
{
    DashboardTask task;
    task.id = QString::fromLatin1(id);
    task.title = QStringLiteral("Task ") + task.id;
    task.state = QString::fromLatin1(state);
    task.areaId = QStringLiteral("work");
    return task;
}

QList<DashboardProject> paneProjects()
{
    DashboardProject launch;
    launch.id = QStringLiteral("p1");
    launch.title = QStringLiteral("Launch");
    launch.areaId = QStringLiteral("work");
    launch.tasks = {paneTask("t1", "NEXT"), paneTask("t2", "TODO"), paneTask("t3", "SOMEDAY")};
    launch.doneTasks = {paneTask("d1", "DONE")};
    launch.taskCount = 4;
    launch.doneCount = 1;
    DashboardProject taxes;
    taxes.id = QStringLiteral("p2");
    taxes.title = QStringLiteral("Taxes");
    taxes.areaId = QStringLiteral("work");
    taxes.tasks = {paneTask("t4", "NEXT"), paneTask("t5", "WAITING")};
    taxes.taskCount = 2;
    return {launch, taxes};
}

QStringList sortedIds(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

class AreaProjectsPaneTest : public ::testing::Test
{
protected:
    std::unique_ptr<AreaProjectsPane> pane;
    QList<QStringList> confirmed;
    bool answer = false;

    void SetUp() override
    {
        AreaProjectsPane::setConfirmForTesting([this](const QStringList &titles, QWidget *) {
            confirmed.append(titles);
            return answer;
        });
        pane = std::make_unique<AreaProjectsPane>(QStringLiteral("work"));
        pane->resize(700, 700);
        pane->setProjects(paneProjects());
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        pane->list()->setFocus();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        pane.reset();
        AreaProjectsPane::setConfirmForTesting({});
    }

    AreaProjectList *list() const { return pane->list(); }
    QStringList selected() const { return sortedIds(pane->selection().selected()); }
    std::optional<QString> focus() const { return pane->selection().focus(); }

    void key(const char *text)
    {
        const QString keys = QString::fromLatin1(text);
        for (QChar c : keys)
            QTest::keyClick(list(), c.toLatin1());
    }

    void click(const char *taskId, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool onMark = false)
    {
        const QRect row = list()->taskRect(QString::fromLatin1(taskId));
        ASSERT_TRUE(row.isValid()) << taskId;
        const QPoint at = onMark ? AreaProjectDelegate::selectionMarkRect(row.adjusted(4, 1, -4, -1)).center()
                                 : QPoint(row.center().x(), row.center().y());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, at);
    }
};

TEST_F(AreaProjectsPaneTest, KeysMoveTheFocusAndSelect)
{
    struct Step {
        const char *keys;
        Qt::Key special;
        Qt::KeyboardModifiers modifiers;
        const char *focus;
        QStringList selected;
    };
    const Qt::Key none = Qt::Key_unknown;
    const QList<Step> steps{
        {"j", none, {}, "t1", {}},                    // down without a focus: the first task, its project opens
        {"jj", none, {}, "t3", {}},
        {"j", none, {}, "t4", {}},                    // on into the next project, which opens
        {"k", none, {}, "t3", {}},
        {"G", none, {}, "t5", {}},                    // the last project's last task
        {"gg", none, {}, "t1", {}},                   // the first project's first task
        {"9j", none, {}, "t5", {}},                   // held at the end
        {nullptr, Qt::Key_Up, {}, "t4", {}},
        {nullptr, Qt::Key_Space, {}, "t4", {"t4"}},   // select
        {"kk", none, {}, "t2", {"t4"}},
        {nullptr, Qt::Key_Space, Qt::ShiftModifier, "t2", {"t2", "t3", "t4"}}, // extend from the anchor
        {nullptr, Qt::Key_A, Qt::ControlModifier, "t2", {"t1", "t2", "t3", "t4", "t5"}}, // select all shown
        {nullptr, Qt::Key_Escape, {}, nullptr, {}},   // clears selection and focus
        {"k", none, {}, "t5", {}},                    // up without a focus: the last task
    };
    int n = 0;
    for (const Step &step : steps) {
        if (step.keys)
            key(step.keys);
        else
            QTest::keyClick(list(), step.special, step.modifiers);
        const std::optional<QString> expected =
            step.focus ? std::optional<QString>(QString::fromLatin1(step.focus)) : std::nullopt;
        EXPECT_EQ(focus(), expected) << "step " << n;
        EXPECT_EQ(selected(), step.selected) << "step " << n;
        ++n;
    }
    EXPECT_TRUE(list()->isProjectOpen(QStringLiteral("p1")));
    EXPECT_TRUE(list()->isProjectOpen(QStringLiteral("p2")));
}

TEST_F(AreaProjectsPaneTest, AFilterChangeOrAClosedProjectPrunesTheSelection)
{
    list()->setProjectOpen(QStringLiteral("p1"), true);
    list()->setProjectOpen(QStringLiteral("p2"), true);
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"t1", "t2", "t3", "t4", "t5"}));
    EXPECT_TRUE(pane->selectionBar()->isVisible());

    // Only the NEXT tasks of the first project stay.
    list()->setFilter(QStringLiteral("p1"), AreaTaskFilter::next);
    EXPECT_EQ(selected(), (QStringList{"t1", "t4", "t5"}));
    EXPECT_EQ(pane->visibleTaskIds(), (QStringList{"t1", "t4", "t5"}));

    // Closing a project by its header drops its tasks from the selection.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->projectRect(QStringLiteral("p2")).center());
    EXPECT_FALSE(list()->isProjectOpen(QStringLiteral("p2")));
    EXPECT_EQ(selected(), (QStringList{"t1"}));

    // The "Done" filter shows the done task.
    list()->setFilter(QStringLiteral("p1"), AreaTaskFilter::done);
    EXPECT_EQ(pane->visibleTaskIds(), (QStringList{"d1"}));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(pane->selectionBar()->isVisible());

    // A reload that no longer lists a task drops it too.
    list()->setFilter(QStringLiteral("p1"), AreaTaskFilter::all);
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    QList<DashboardProject> reloaded = paneProjects();
    reloaded[0].tasks.removeFirst();
    pane->setProjects(reloaded);
    EXPECT_EQ(selected(), (QStringList{"d1", "t2", "t3"}));
}

TEST_F(AreaProjectsPaneTest, ClicksSelectByTheirModifiers)
{
    list()->setProjectOpen(QStringLiteral("p1"), true);
    list()->setProjectOpen(QStringLiteral("p2"), true);
    click("t2"); // nothing is selected: a plain click selects nothing
    EXPECT_TRUE(selected().isEmpty());
    click("t2", Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"t2"}));
    click("t4", Qt::ShiftModifier); // across projects, in list order
    EXPECT_EQ(selected(), (QStringList{"t2", "t3", "t4"}));
    click("t5"); // with a selection a plain click keeps only that task
    EXPECT_EQ(selected(), (QStringList{"t5"}));
    click("t5");
    EXPECT_EQ(selected(), (QStringList{"t5"}));
    pane->clearSelection(false);
    click("t1", Qt::NoModifier, true); // the mark always selects
    EXPECT_EQ(selected(), (QStringList{"t1"}));
    EXPECT_FALSE(focus()); // clicks never move the focus
}

TEST_F(AreaProjectsPaneTest, DeletesAskFirstAndCopiesGoToTheClipboard)
{
    list()->setProjectOpen(QStringLiteral("p1"), true);
    key("j");
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.last(), (QStringList{"Task t1"}));
    EXPECT_EQ(focus(), std::optional<QString>(QStringLiteral("t1"))); // refused: nothing changed

    click("t1", Qt::ControlModifier);
    click("t3", Qt::ControlModifier);
    pane->deleteTargets(5); // a selection wins over the count
    ASSERT_EQ(confirmed.size(), 2);
    EXPECT_EQ(confirmed.last(), (QStringList{"Task t1", "Task t3"}));
    EXPECT_EQ(selected(), (QStringList{"t1", "t3"}));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Task t1\nTask t3"));
    pane->clearSelection(true);
    pane->copyTargets(3); // neither selection nor focus: the clipboard stays
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Task t1\nTask t3"));
}

TEST_F(AreaProjectsPaneTest, MenusForOneTaskAndForASelection)
{
    AreaOption work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    AreaOption home;
    home.id = QStringLiteral("home");
    home.name = QStringLiteral("Home");
    ProjectOption fence;
    fence.id = fence.taskId = QStringLiteral("proj-fence");
    fence.title = QStringLiteral("Paint the fence");
    pane->setMoveTargets({work, home}, {fence});
    list()->setProjectOpen(QStringLiteral("p1"), true);

    auto moveTargets = [](QMenu *menu) {
        QStringList names;
        for (QMenu *sub : menu->findChildren<QMenu *>(QStringLiteral("areaMoveMenu")))
            for (QAction *action : sub->actions())
                if (!action->objectName().isEmpty())
                    names.append(action->objectName());
        return names;
    };
    std::unique_ptr<QMenu> single(pane->taskMenu(paneProjects().first().tasks.first(), pane.get()));
    EXPECT_EQ(moveTargets(single.get()), (QStringList{"moveToArea:home", "moveToProject:proj-fence"}));

    click("t1", Qt::ControlModifier);
    click("t2", Qt::ControlModifier);
    std::unique_ptr<QMenu> batch(pane->taskMenu(paneProjects().first().tasks.first(), pane.get()));
    ASSERT_FALSE(batch->actions().isEmpty());
    EXPECT_EQ(batch->actions().first()->text(), QStringLiteral("2 selected"));
    EXPECT_EQ(moveTargets(batch.get()), (QStringList{"moveToArea:home", "moveToProject:proj-fence"}));
    // An unselected row while others are selected gets the menu of one task.
    std::unique_ptr<QMenu> other(pane->taskMenu(paneProjects().first().tasks.at(2), pane.get()));
    EXPECT_NE(other->actions().first()->text(), QStringLiteral("2 selected"));
}

TEST_F(AreaProjectsPaneTest, AProjectsRowsUnfoldAndFoldAway)
{
    const QString p1 = QStringLiteral("p1");
    // Opening: the tasks count as visible at once, their rows start with no
    // height and grow to their whole height.
    list()->toggleProject(p1);
    EXPECT_TRUE(list()->isProjectOpen(p1));
    EXPECT_TRUE(list()->isAnimating());
    EXPECT_EQ(pane->visibleTaskIds(), (QStringList{"t1", "t2", "t3"}));
    EXPECT_EQ(list()->taskRect(QStringLiteral("t1")).height(), 0);
    // The tree lays its rows out at the next turn of the event loop after
    // the last step: wait for that too, not only for the animation's end.
    const auto height = [&](const char *task) { return list()->taskRect(QString::fromLatin1(task)).height(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list()->isAnimating() && height("t1") >= 30 && height("t3") == height("t1"); },
                                10000))
        << height("t1") << " " << height("t3");
    const int whole = height("t1");

    // Closing by the header: the selection loses the tasks at once, the
    // rows fold away and then the project is closed in the tree.
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"t1", "t2", "t3"}));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->projectRect(p1).center());
    EXPECT_FALSE(list()->isProjectOpen(p1));
    EXPECT_TRUE(selected().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list()->isAnimating(); }, 10000));
    EXPECT_FALSE(list()->isExpanded(list()->projectModel()->projectIndex(0)));

    // A reload in the middle of an unfolding shows the rows whole.
    list()->toggleProject(p1);
    pane->setProjects(paneProjects());
    EXPECT_FALSE(list()->isAnimating());
    EXPECT_EQ(list()->taskRect(QStringLiteral("t1")).height(), whole);
}

// "Quick Add Task" unfolds the project as a click on its header does, with
// its capture field active and held to the unfolding rows' share.
TEST_F(AreaProjectsPaneTest, QuickAddUnfoldsAClosedProjectWithItsCaptureField)
{
    EXPECT_FALSE(list()->isProjectOpen(QStringLiteral("p2")));
    std::unique_ptr<QMenu> menu(pane->projectMenu(paneProjects().at(1), pane.get()));
    QAction *quickAdd = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == u"Quick Add Task")
            quickAdd = action;
    ASSERT_TRUE(quickAdd);
    quickAdd->trigger();
    EXPECT_TRUE(list()->isProjectOpen(QStringLiteral("p2")));
    EXPECT_TRUE(list()->isAnimating());
    auto *capture = pane->findChild<GTDQuickCapture *>(QStringLiteral("areaQuickCapture:p2"));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->isActive());
    EXPECT_LT(capture->maximumHeight(), 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list()->isAnimating(); }, 10000));
    EXPECT_EQ(capture->maximumHeight(), QWIDGETSIZE_MAX);
    // A reload keeps what is being typed.
    capture->findChild<QLineEdit *>()->setText(QStringLiteral("Call the accountant"));
    pane->setProjects(paneProjects());
    capture = pane->findChild<GTDQuickCapture *>(QStringLiteral("areaQuickCapture:p2"));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->isActive());
    EXPECT_EQ(capture->findChild<QLineEdit *>()->text(), QStringLiteral("Call the accountant"));
}

// Open projects paint their add-task line; a click on it makes the capture
// field of that project alone, which outlives a reload only while it is
// being typed into.
TEST_F(AreaProjectsPaneTest, OnlyTheProjectBeingTypedIntoHasACaptureField)
{
    list()->setProjectOpen(QStringLiteral("p1"), true);
    list()->setProjectOpen(QStringLiteral("p2"), true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->findChildren<GTDQuickCapture *>().isEmpty());

    const QRect addRow = list()->visualRect(list()->projectModel()->addTaskIndex(1));
    ASSERT_TRUE(addRow.isValid());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, addRow.center());
    auto *capture = pane->findChild<GTDQuickCapture *>(QStringLiteral("areaQuickCapture:p2"));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->isActive());
    EXPECT_EQ(pane->findChildren<GTDQuickCapture *>().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->findChild<QLineEdit *>()->hasFocus(); }, 5000));

    pane->setProjects(paneProjects());
    // The field of the model before the reload goes (later, in the event loop).
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->findChildren<GTDQuickCapture *>().size() == 1; }, 5000));
    capture = pane->findChild<GTDQuickCapture *>(QStringLiteral("areaQuickCapture:p2"));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->isActive());

    // Escape puts it back at rest; the next reload leaves no field.
    QTest::keyClick(capture->findChild<QLineEdit *>(), Qt::Key_Escape);
    EXPECT_FALSE(capture->isActive());
    pane->setProjects(paneProjects());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->findChildren<GTDQuickCapture *>().isEmpty(); }, 5000));
}

} // namespace area_pane
