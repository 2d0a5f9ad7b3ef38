#include "data/GTDCache.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/WaitingDelegateSheet.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "tasks/MultiSelectToolbar.h"
#include "tasks/TaskListModel.h"
#include "tasks/TaskListView.h"
#include "tasks/TasksController.h"
#include "tasks/TasksFilterBar.h"
#include "tasks/TasksKanbanBoard.h"
#include "tasks/TasksStatusBar.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"
#include "tasks/ToolbarOrder.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString orgDay(int offset)
{
    const QDate day = QDate::currentDate().addDays(offset);
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"));
}

const QByteArray inboxOrg = "* TODO Buy milk\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-milk\n"
                            "  :END:\n";

QByteArray workOrg()
{
    return "#+TITLE: Work\n"
           "* PROJECT Launch site [0/2]\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-launch\n"
           "  :END:\n"
           "** NEXT Write the landing copy\n"
           "   DEADLINE: <" + orgDay(0).toLatin1() + ">\n"
           "   :PROPERTIES:\n"
           "   :ID: task-copy\n"
           "   :FOCUS: t\n"
           "   :END:\n"
           "** TODO Pick a host\n"
           "   DEADLINE: <" + orgDay(3).toLatin1() + ">\n"
           "   :PROPERTIES:\n"
           "   :ID: task-host\n"
           "   :END:\n"
           "* PROJECT Tax return\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-tax\n"
           "  :END:\n"
           "** TODO Gather receipts\n"
           "   :PROPERTIES:\n"
           "   :ID: task-receipts\n"
           "   :END:\n"
           "* NEXT Renew passport\n"
           "  DEADLINE: <" + orgDay(-1).toLatin1() + ">\n"
           "  :PROPERTIES:\n"
           "  :ID: task-passport\n"
           "  :END:\n"
           "* WAITING Hear back from the landlord\n"
           "  :PROPERTIES:\n"
           "  :ID: task-landlord\n"
           "  :END:\n"
           "* SOMEDAY Learn to sail\n"
           "  :PROPERTIES:\n"
           "  :ID: task-sail\n"
           "  :END:\n"
           "* DONE File the old invoices\n"
           "  :PROPERTIES:\n"
           "  :ID: task-invoices\n"
           "  :END:\n";
}

class TasksEndToEnd : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    TasksView *view = nullptr;
    std::unique_ptr<ThemeAwareView> window;

    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inboxOrg));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), workOrg()));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        view = new TasksView;
        window = std::make_unique<ThemeAwareView>(view);
        window->resize(1200, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->viewModel()->tasks().size() >= 10; }, 20000));
    }

    void TearDown() override
    {
        window.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
        Defaults::resetForTesting();
    }

    QByteArray work() const { return home.readFile(QStringLiteral("Documents/GTD/Areas/Work/work.org")); }

    bool waitForWork(const QByteArray &needle)
    {
        return QTest::qWaitFor([&] { return work().contains(needle); }, 15000);
    }

    void saveShot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
};

} // namespace

// Moving cards on the board changes the org file through halvornd: NEXT
// gets today's scheduled date, WAITING takes the sheet's answers as
// properties, and the completion circle marks the task DONE.
TEST_F(TasksEndToEnd, BoardMovesChangeTheOrgFile)
{
    TasksController *c = view->controller();
    c->setViewMode(TasksViewMode::kanban);
    TasksKanbanBoard *board = view->board();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board->board()->cards().isEmpty(); }, 5000));
    // DONE and PROJECT entries are on no column.
    for (const KanbanTask &card : board->board()->cards()) {
        EXPECT_NE(card.state, QStringLiteral("DONE"));
        EXPECT_NE(card.state, QStringLiteral("PROJECT"));
    }
    const QByteArray inboxBefore = home.readFile(QStringLiteral("Documents/GTD/Inbox.org"));

    board->handleStateDrop(QStringLiteral("task-host"), QStringLiteral("NEXT"));
    ASSERT_TRUE(waitForWork("** NEXT Pick a host")) << work().toStdString();
    EXPECT_TRUE(work().contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1()));

    // A task dropped on a column that holds it, or an id the board does not
    // show, sends nothing.
    KanbanColumnView *next = board->board()->columnView(KanbanColumn::next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return next->acceptedTaskId(QStringLiteral("task-host|proj-launch")) == std::nullopt; }, 10000));
    board->handleStateDrop(QStringLiteral("no-such-task"), QStringLiteral("WAITING"));
    EXPECT_EQ(board->waitingSheet(), nullptr);

    board->handleStateDrop(QStringLiteral("task-receipts"), QStringLiteral("WAITING"));
    WaitingDelegateSheet *sheet = board->waitingSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->assignButton()->isEnabled());
    sheet->whoField()->setText(QStringLiteral("  Anna Berg "));
    sheet->whatField()->setText(QStringLiteral("Signed form"));
    ASSERT_TRUE(sheet->assignButton()->isEnabled());
    sheet->assignButton()->click();
    ASSERT_TRUE(waitForWork("** WAITING Gather receipts")) << work().toStdString();
    ASSERT_TRUE(waitForWork(":WAITING_FOR: Anna Berg\n")) << work().toStdString();
    EXPECT_TRUE(work().contains(":WAITING_REASON: Signed form"));

    // Skip moves the task and stores no property.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->waitingSheet() == nullptr; }, 5000));
    board->handleStateDrop(QStringLiteral("task-sail"), QStringLiteral("WAITING"));
    ASSERT_NE(board->waitingSheet(), nullptr);
    board->waitingSheet()->skipButton()->click();
    ASSERT_TRUE(waitForWork("* WAITING Learn to sail")) << work().toStdString();

    // The completion circle of a card.
    KanbanTask passport;
    for (const KanbanTask &card : board->board()->cards()) {
        if (card.taskId == QLatin1String("task-passport"))
            passport = card;
    }
    ASSERT_EQ(passport.taskId, QStringLiteral("task-passport"));
    Q_EMIT board->board()->completeClicked(passport);
    ASSERT_TRUE(waitForWork("* DONE Renew passport")) << work().toStdString();
    EXPECT_EQ(home.readFile(QStringLiteral("Documents/GTD/Inbox.org")), inboxBefore);
    EXPECT_TRUE(work().startsWith("#+TITLE: Work\n* PROJECT Launch site [0/2]\n"));
}

// A drop that does not come from a drag of this process is refused.
TEST_F(TasksEndToEnd, ForeignDropsAreRefused)
{
    view->controller()->setViewMode(TasksViewMode::kanban);
    // The board has no DONE column.
    EXPECT_EQ(view->board()->board()->columnView(KanbanColumn::done), nullptr);
    KanbanCardList *list = view->board()->board()->columnView(KanbanColumn::next)->list();
    QMimeData data;
    data.setText(QStringLiteral("task-host|proj-launch"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
}

// The list in the running screen: folding, Select All with the toolbar, the
// status bar, and the filter bar's order stored after each drag step.
TEST_F(TasksEndToEnd, ListSelectionToolbarAndFilterOrder)
{
    TasksController *c = view->controller();
    TaskListView *list = view->listView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->listModel()->rowCount() > 0; }, 5000));
    EXPECT_EQ(view->statusBar()->text(), QStringLiteral("8 of 10 tasks"));
    EXPECT_EQ(view->statusBar()->counts(), (QList<int>{1, 2, 1}));

    // Clicking the first header folds its group.
    const QModelIndex header = list->listModel()->index(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(header).height() > 0; }, 5000));
    const QString key = list->listModel()->group(0).key;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(header).center());
    EXPECT_TRUE(c->collapsedGroups().contains(key));
    c->toggleAllGroups();
    EXPECT_TRUE(c->allGroupsCollapsed());
    c->toggleAllGroups();
    EXPECT_TRUE(c->collapsedGroups().isEmpty());

    EXPECT_FALSE(view->multiSelectToolbar()->isVisibleTo(view));
    view->findChild<QAction *>(QStringLiteral("selectAllAction"))->trigger();
    EXPECT_EQ(c->selectedTaskIds().size(), 8);
    EXPECT_TRUE(view->multiSelectToolbar()->isVisibleTo(view));
    saveShot(QStringLiteral("tasks-list-selection"));
    view->findChild<QAction *>(QStringLiteral("clearSelectionAction"))->trigger();
    EXPECT_FALSE(view->multiSelectToolbar()->isVisibleTo(view));

    TasksFilterBar *bar = view->filterBar();
    bar->setDraggedItem(FilterToolbarItem::focus);
    bar->dragEntered(FilterToolbarItem::sort);
    ASSERT_TRUE(ToolbarOrder::stored().has_value());
    EXPECT_EQ(*ToolbarOrder::stored(), QByteArray(R"(["state","area","today","sort","focus","expand","viewMode"])"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bar->control(FilterToolbarItem::sort)->x() < bar->control(FilterToolbarItem::focus)->x(); }, 5000));
    bar->setDraggedItem(std::nullopt);
    // The view mode control switches the board on and stores the choice.
    c->setViewMode(TasksViewMode::kanban);
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("tasksViewMode")), QStringLiteral("kanban"));
}

TEST_F(TasksEndToEnd, ScreenshotsInBothThemes)
{
    TasksController *c = view->controller();
    for (const char *theme : {"tokyo-night", "light"}) {
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        c->setViewMode(TasksViewMode::list);
        c->setSelectedTaskId(QStringLiteral("task-host"));
        QTest::qWait(100);
        saveShot(QStringLiteral("tasks-list-") + QString::fromLatin1(theme));
        c->setViewMode(TasksViewMode::kanban);
        QTest::qWait(100);
        saveShot(QStringLiteral("tasks-board-") + QString::fromLatin1(theme));
    }
}
