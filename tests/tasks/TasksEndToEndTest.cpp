#include "base/L.h"
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/HalvornChangeMonitor.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/WaitingDelegateSheet.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/QueuedCalls.h"
#include "support/TempHome.h"
#include "platform/NotificationCenter.h"
#include "tasks/LoadingSpinner.h"
#include "tasks/TaskListWarmer.h"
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
#include <QClipboard>
#include <QGuiApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QComboBox>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "kit/Contrast.h"
#include "kit/Theme.h"
#include "support/SavedPicture.h"
#include "support/TextInkRecorder.h"
#include "kit/ListRowPaint.h"
#include "kit/SelectionFill.h"
#include "kit/KanbanColumn.h"
#include "kit/GTDStateStyle.h"
#include "tasks/TaskListDelegate.h"
#include "tasks/TasksFilterBar.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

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
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return view->viewModel()->tasks().size() >= 10 && view->controller()->showsLoadedData(); }, 20000));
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

// A page opened on the list makes no board while it opens: the board is
// made once the list is shown, and holds every visible open task in its
// state's column.
TEST_F(TasksEndToEnd, TheBoardIsMadeAfterTheListIsShown)
{
    auto *page = new TasksView;
    ThemeAwareView other(page);
    other.resize(1200, 760);
    other.show();
    EXPECT_EQ(page->findChild<TasksKanbanBoard *>(), nullptr);
    EXPECT_TRUE(page->findChildren<KanbanColumnView *>().isEmpty());
    TasksController *c = page->controller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<TasksKanbanBoard *>() != nullptr; }, 10000));
    EXPECT_GT(c->listsInstalled(), 0u);
    EXPECT_FALSE(page->findChild<TasksKanbanBoard *>()->isVisible());

    c->setViewMode(TasksViewMode::kanban);
    TasksKanbanBoard *board = page->board();
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->cardsInstalled() > 0 && !board->isBuilding(); }, 5000));
    QStringList expected;
    for (const TaskItem &task : c->filteredAndSortedTasks()) {
        if (task.state != QLatin1String("DONE"))
            expected.append(task.taskId);
    }
    QStringList shown;
    for (KanbanColumnView *column : board->board()->columnViews()) {
        for (const KanbanTask &card : column->cards()) {
            EXPECT_EQ(card.state, KanbanColumns::rawValue(column->column())) << card.taskId.toStdString();
            shown.append(card.taskId);
        }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown.size(), 7);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(c->displayedCount(), expected.size());
    c->setViewMode(TasksViewMode::list);
}

// The areas menu is made again only when the areas change: a switch to the
// board and back, a keystroke in the filter and the new lists that follow
// leave it as it is (at 100,000 headings it holds hundreds of areas, made
// again on the window's time at each of them), and it keeps the area chosen.
TEST_F(TasksEndToEnd, TheAreasMenuIsMadeAgainOnlyWhenTheAreasChange)
{
    auto *menu = view->filterBar()->findChild<QComboBox *>(QStringLiteral("areaFilterMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->count(), 1);
    const int entries = menu->count();
    TasksController *c = view->controller();
    QSignalSpy removed(menu->model(), &QAbstractItemModel::rowsRemoved);
    const quint64 installed = c->listsInstalled();
    c->setViewMode(TasksViewMode::kanban);
    QTest::keyClick(view->filterBar()->searchField(), 'r');
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->listsInstalled() > installed && !c->isWorkingOutLists(); }, 10000));
    view->filterBar()->searchField()->clear();
    c->setViewMode(TasksViewMode::list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isWorkingOutLists(); }, 10000));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(menu->count(), entries);
    EXPECT_EQ(view->filterBar()->control(FilterToolbarItem::viewMode)->toolTip(),
              L::text(QStringLiteral("tasks.switchToBoardView")));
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
    // The strip stands under the page's header, above the filter bar.
    EXPECT_EQ(view->layout()->indexOf(view->multiSelectToolbar()), 1);
    EXPECT_EQ(view->layout()->indexOf(view->filterBar()), 2);
    saveShot(QStringLiteral("tasks-list-selection"));
    // The move menu offers the projects when it opens.
    QMenu *move = view->multiSelectToolbar()->moveMenu();
    move->popup(view->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return move->isVisible(); }, 5000));
    QStringList entries;
    for (const QAction *action : move->actions())
        entries.append(action->objectName());
    move->close();
    EXPECT_EQ(entries, (QStringList{"bulkMoveRemove", "", "bulkMove:proj-launch", "bulkMove:proj-tax"}));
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

// The pictures of the list and the board in each theme, judged as well as
// saved: the theme's palette is the one drawn, the open tasks' titles, state
// and deadline badges and the counts are on them, the chosen task is
// marked, and each card stands in its state's column (the board has no DONE).
TEST_F(TasksEndToEnd, ScreenshotsInBothThemes)
{
    TasksController *c = view->controller();
    const QStringList open{"Buy milk",     "Write the landing copy", "Pick a host", "Gather receipts",
                           "Renew passport", "Hear back from the landlord"};
    QColor listBackground[2];
    int shot = 0;
    for (const char *theme : {"tokyo-night", "light"}) {
        SCOPED_TRACE(theme);
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        const Theme &shown = ThemeAwareView::themeFor(view);
        ASSERT_EQ(shown.id(), QLatin1String(theme));
        c->setViewMode(TasksViewMode::list);
        c->setSelectedTaskId(QStringLiteral("task-host"));
        TaskListView *list = view->listView();
        TaskListModel *rows = list->listModel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isWorkingOutLists() && rows->rowOfTaskId("task-host") >= 0 && list->isVisible(); }, 10000));
        QCoreApplication::processEvents();

        const SavedPicture listShot(window.get(), QStringLiteral(TARSEL_SCREENSHOT_DIR),
                                    QStringLiteral("tasks-list-") + QString::fromLatin1(theme));
        EXPECT_TRUE(listShot.saved()) << listShot.path().toStdString();
        const QStringList listTexts = listShot.textsOn(list->viewport());
        const std::string drawn = listTexts.join(" | ").toStdString();
        for (const QString &title : open)
            EXPECT_TRUE(listTexts.contains(title)) << title.toStdString() << " not in " << drawn;
        // The list shows the DONE task too, struck through; the projects are
        // its group headers, not rows.
        EXPECT_TRUE(listTexts.contains(QStringLiteral("File the old invoices"))) << drawn;
        EXPECT_EQ(listTexts.count(QStringLiteral("Launch site")), 3) << drawn;
        for (const char *state : {"NEXT", "TODO", "WAITING", "SOMEDAY", "DONE"})
            EXPECT_TRUE(listTexts.contains(GTDStateStyle::localizedStateName(QString::fromLatin1(state)))) << state;
        EXPECT_TRUE(listTexts.contains(L::Datetime::today())) << drawn;
        EXPECT_TRUE(listShot.textsOn(view->statusBar()).contains(QStringLiteral("8 of 10 tasks")))
            << listShot.textsOn(view->statusBar()).join(" | ").toStdString();

        // The list's empty part is the theme's list colour, light or dark.
        const QRect last = list->visualRect(rows->index(rows->rowCount() - 1, 0));
        ASSERT_LT(last.bottom() + 20, list->viewport()->height());
        const QColor empty = listShot.colorAt(list->viewport(), QPoint(6, list->viewport()->height() - 6));
        const QColor base = ListRowPaint::listBase(list->viewport());
        EXPECT_TRUE(SavedPicture::near(empty, base.isValid() ? base : shown.background()))
            << empty.name().toStdString();
        EXPECT_EQ(empty.lightnessF() > 0.5, shown.colorScheme() == Theme::ColorScheme::Light) << empty.name().toStdString();
        listBackground[shot] = empty;

        // The chosen task's row is filled with the selection colour; another
        // row is not.
        const auto rowFill = [&](const QString &id) {
            const QRect row = list->visualRect(rows->index(rows->rowOfTaskId(id), 0));
            return listShot.colorAt(list->viewport(), QPoint(row.left() + TaskListDelegate::rowIndent + 4, row.center().y()));
        };
        EXPECT_TRUE(SavedPicture::near(rowFill("task-host"), Contrast::over(SelectionFill::of(shown), empty)))
            << rowFill("task-host").name().toStdString();
        EXPECT_TRUE(SavedPicture::near(rowFill("task-milk"), empty)) << rowFill("task-milk").name().toStdString();

        c->setViewMode(TasksViewMode::kanban);
        TasksKanbanBoard *board = view->board();
        ASSERT_TRUE(QTest::qWaitFor([&] { return board->cardsInstalled() > 0 && !board->isBuilding() && board->isVisible(); }, 10000));
        for (KanbanColumnView *column : board->board()->columnViews())
            column->layOutCards();
        QCoreApplication::processEvents();
        const SavedPicture boardShot(window.get(), QStringLiteral(TARSEL_SCREENSHOT_DIR),
                                     QStringLiteral("tasks-board-") + QString::fromLatin1(theme));
        EXPECT_TRUE(boardShot.saved()) << boardShot.path().toStdString();
        int cards = 0;
        for (KanbanColumnView *column : board->board()->columnViews()) {
            const QString inColumn = boardShot.textsOn(column).join(u' ');
            EXPECT_TRUE(inColumn.startsWith(KanbanColumns::displayName(column->column()))) << inColumn.toStdString();
            for (const KanbanTask &card : column->cards()) {
                ++cards;
                EXPECT_TRUE(inColumn.contains(card.title)) << card.title.toStdString() << " not in " << inColumn.toStdString();
            }
        }
        EXPECT_EQ(cards, 7);
        EXPECT_FALSE(boardShot.textsIn().join(u' ').contains(QStringLiteral("File the old invoices")));
        ++shot;
    }
    EXPECT_FALSE(SavedPicture::near(listBackground[0], listBackground[1], 60));
}

// The filter bar's buttons (Focus, Today, Collapse, the view mode) write
// their labels readably on their boxes in both themes, at 4.5:1, on or off.
TEST_F(TasksEndToEnd, TheFilterBarsLabelsReadInBothThemes)
{
    TasksController *c = view->controller();
    for (const char *theme : {"light", "tokyo-night"}) {
        SCOPED_TRACE(theme);
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        const Theme &shown = ThemeAwareView::themeFor(view);
        for (bool on : {false, true}) {
            SCOPED_TRACE(on);
            c->setFocusFilter(on);
            c->setTodayFilter(on);
            QCoreApplication::processEvents();
            int labels = 0;
            for (FilterBarControl *control : view->findChildren<FilterBarControl *>()) {
                if (control->faceText().isEmpty() || !control->isVisible())
                    continue;
                TextInkRecorder recorder;
                control->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
                for (const TextInkRecorder::Text &text : recorder.texts()) {
                    if (text.text != control->faceText())
                        continue;
                    ++labels;
                    // Off, the box is the surface itself; on, a faint tint
                    // of the label's colour lies over it.
                    const QColor box = Contrast::over(control->faceTint(), shown.backgroundSecondary());
                    EXPECT_GE(Contrast::ratio(text.ink, box), Contrast::bodyText)
                        << text.text.toStdString() << " in " << text.ink.name().toStdString();
                }
            }
            EXPECT_GE(labels, 3);
        }
    }
    c->setFocusFilter(false);
    c->setTodayFilter(false);
}

// The keys of the list in the running screen, with the list itself holding
// the focus: moving, yanking, extending the selection and pasting new tasks
// into halvornd.
TEST_F(TasksEndToEnd, ListKeysMoveYankExtendAndPaste)
{
    TasksController *c = view->controller();
    TaskListView *list = view->listView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->listModel()->rowCount() > 0; }, 5000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    auto type = [&](Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Click, list, key, text, modifiers);
    };

    // The rows as the list shows them, group by group.
    const TaskRefList shown = c->displayedTasks();
    ASSERT_GE(shown.size(), 7);
    // The list that takes the keys shows its current row: the first task.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->selectedTaskId() == shown[0].taskId; }, 5000));
    type(Qt::Key_J, "j");
    EXPECT_EQ(c->selectedTaskId(), shown[1].taskId);

    type(Qt::Key_Y, "y");
    type(Qt::Key_Y, "y");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown[1].title);

    // Two Shift+Down presses: the cursor's task and the two after it.
    type(Qt::Key_Down, QString(), Qt::ShiftModifier);
    type(Qt::Key_Down, QString(), Qt::ShiftModifier);
    EXPECT_EQ(c->selectedTaskIds(), (QSet<QString>{shown[1].taskId, shown[2].taskId, shown[3].taskId}));
    EXPECT_EQ(c->selectedTaskId(), shown[1].taskId);
    EXPECT_TRUE(view->multiSelectToolbar()->isVisibleTo(view));
    type(Qt::Key_C, QString(), Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().split('\n').size(), 3);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(c->selectedTaskIds().isEmpty());

    // A count, the arrow keys, K and Shift+Up all count rows on screen.
    type(Qt::Key_3, "3");
    type(Qt::Key_J, "j");
    EXPECT_EQ(c->selectedTaskId(), shown[4].taskId);
    type(Qt::Key_Down, QString());
    EXPECT_EQ(c->selectedTaskId(), shown[5].taskId);
    type(Qt::Key_K, "K", Qt::ShiftModifier);
    EXPECT_EQ(c->selectedTaskIds(), (QSet<QString>{shown[4].taskId, shown[5].taskId}));
    type(Qt::Key_Up, QString(), Qt::ShiftModifier);
    EXPECT_EQ(c->selectedTaskIds(), (QSet<QString>{shown[3].taskId, shown[4].taskId, shown[5].taskId}));
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(c->selectedTaskIds().isEmpty());
    // The first group folded under the cursor: j goes on below its header.
    type(Qt::Key_G, "g");
    type(Qt::Key_G, "g");
    ASSERT_EQ(c->selectedTaskId(), shown[0].taskId);
    const TaskGroup first = c->groupedTasks().first();
    c->toggleGroup(first.key);
    type(Qt::Key_J, "j");
    EXPECT_EQ(c->selectedTaskId(), shown[first.tasks.size()].taskId);
    c->toggleGroup(first.key);

    QGuiApplication::clipboard()->setText(QStringLiteral("Call the plumber\n\nWater the plants"));
    type(Qt::Key_P, "p");
    auto inbox = [&] { return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return inbox().contains("Call the plumber") && inbox().contains("Water the plants"); }, 15000))
        << inbox().toStdString();
    EXPECT_TRUE(inbox().startsWith(inboxOrg)) << inbox().toStdString();
}

// Opening the screen on a task (the tasks window of "open task") selects it
// and scrolls to it once it is loaded, opening its folded group; a request
// to an open screen does the same.
TEST_F(TasksEndToEnd, OpeningOnATaskSelectsAndShowsIt)
{
    window->resize(640, 420);
    TasksController *c = view->controller();
    TaskListView *list = view->listView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->listModel()->rowCount() > 0; }, 5000));
    auto rowShown = [&](TaskListView *l, const QString &taskId) {
        const int row = l->listModel()->rowOfTaskId(taskId);
        return row >= 0 && l->viewport()->rect().contains(l->visualRect(l->listModel()->index(row, 0)));
    };

    // The open screen, every group folded, scrolled to the top.
    c->toggleAllGroups();
    ASSERT_TRUE(c->allGroupsCollapsed());
    const QString last = c->filteredAndSortedTasks().last().taskId;
    NotificationCenter::instance().post(QStringLiteral("selectTaskInTasksView"), nullptr,
                                        {{QStringLiteral("taskId"), last}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->selectedTaskId() == last && rowShown(list, last); }, 10000));
    EXPECT_FALSE(c->allGroupsCollapsed());

    // A new screen opened on a task.
    auto *other = new TasksView;
    other->setInitialTaskId(QStringLiteral("task-landlord"));
    ThemeAwareView otherWindow(other);
    otherWindow.resize(640, 420);
    otherWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return other->controller()->selectedTaskId() == QStringLiteral("task-landlord")
                   && rowShown(other->listView(), QStringLiteral("task-landlord"));
        },
        20000));
}

// While the data loads the status bar turns its spinner beside "Loading...";
// the counts come back after.
TEST_F(TasksEndToEnd, TheStatusBarSpinsWhileLoading)
{
    LoadingSpinner *spinner = view->statusBar()->spinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());
    view->viewModel()->loadData();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isTurning());
    EXPECT_EQ(view->statusBar()->text(), QStringLiteral("Loading..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel()->isLoading(); }, 20000));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isTurning());
    EXPECT_EQ(view->statusBar()->counts().size(), 3);
}

// A page opened on a fresh start shows the loading state, never an empty
// list saying "0 of 0 tasks", until its loaded tasks are counted: also
// after the load, while the lists are still worked out in the background.
TEST_F(TasksEndToEnd, AFreshPageShowsItLoadsUntilItsTasksAreCounted)
{
    auto *fresh = new TasksView;
    ThemeAwareView freshWindow(fresh);
    std::vector<std::function<void()>> jobs;
    fresh->controller()->setBackgroundRunner([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
    // Another order than the open page's, whose lists are kept and would be
    // handed over at once.
    fresh->controller()->setSortBy(TaskSortOption::title);
    freshWindow.resize(1000, 700);
    freshWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&freshWindow));
    const auto expectLoading = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(fresh->showsLoading());
        EXPECT_FALSE(fresh->listView()->isVisible());
        EXPECT_EQ(fresh->statusBar()->text(), QStringLiteral("Loading..."));
        EXPECT_TRUE(fresh->statusBar()->spinner()->isVisible());
        EXPECT_TRUE(fresh->statusBar()->counts().isEmpty());
    };
    expectLoading("while halvornd is asked");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->viewModel()->hasLoaded() && !jobs.empty(); }, 20000));
    EXPECT_FALSE(fresh->viewModel()->isLoading());
    expectLoading("loaded, the lists not yet worked out");
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    for (const char *theme : {"tokyo-night", "light"}) {
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        QueuedCalls::deliver();
        const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/tasks-loading-") + QLatin1String(theme) + ".png";
        EXPECT_TRUE(freshWindow.grab().save(path)) << path.toStdString();
    }
    expectLoading("the themes changed meanwhile");
    for (auto &job : std::exchange(jobs, {}))
        job();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->controller()->showsLoadedData(); }, 20000));
    EXPECT_FALSE(fresh->showsLoading());
    EXPECT_TRUE(fresh->listView()->isVisible());
    EXPECT_EQ(fresh->statusBar()->text(), QStringLiteral("8 of 10 tasks"));
    EXPECT_EQ(fresh->statusBar()->counts(), (QList<int>{1, 2, 1}));
}

// The lists a new page shows are worked out ahead of the click, and again
// after a change: a page opened then shows the changed task at once, though
// nothing is worked out for it.
TEST_F(TasksEndToEnd, APageOpenedAfterTheWarmingShowsItsListsWithoutWorkingThemOut)
{
    window.reset(); // only the warming works the lists out from here on
    TaskListWarmer warmer;
    warmer.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warmer.warmed() >= 1; }, 20000));
    GTDOps::TaskUpdate update;
    update.title = QStringLiteral("Renamed while no page was open");
    ASSERT_TRUE(GTDOps::shared().updateTask(QStringLiteral("task-landlord"), update));
    ASSERT_TRUE(QTest::qWaitFor([&] { return warmer.warmed() >= 2; }, 20000));

    auto *fresh = new TasksView;
    ThemeAwareView freshWindow(fresh);
    std::vector<std::function<void()>> jobs;
    fresh->controller()->setBackgroundRunner([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
    freshWindow.resize(1000, 700);
    freshWindow.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->controller()->showsLoadedData(); }, 20000));
    EXPECT_TRUE(jobs.empty()) << "worked out for the page";
    const TaskRefList shown = fresh->controller()->filteredAndSortedTasks();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const TaskItem &t) { return t.title == QStringLiteral("Renamed while no page was open"); }));
    EXPECT_FALSE(fresh->showsLoading());
}

// With the Focus filter on, a task whose focus is flipped from the selection
// strip joins or leaves the rows (the loaded list changes, then halvornd's
// reload agrees), and a change to another file keeps them as they are.
TEST_F(TasksEndToEnd, FocusFlipsShowInTheFocusRowsAndOutliveAChange)
{
    TasksController *c = view->controller();
    TasksViewModel *model = view->viewModel();
    const auto settled = [&] {
        return model->pendingWrites() == 0 && !model->isApplyingFocus() && !model->reloadScheduled()
            && !model->isLoading() && !c->isWorkingOutLists();
    };
    const auto focusRows = [&] {
        QStringList ids;
        for (const TaskItem &task : c->displayedTasks())
            ids.append(task.taskId);
        ids.sort();
        return ids;
    };
    const auto flip = [&](const QString &id) {
        c->setSelectedTaskIds({id});
        c->toggleFocusForSelected();
        c->setSelectedTaskIds({});
    };
    c->setFocusFilter(true);
    ASSERT_TRUE(QTest::qWaitFor(settled, 20000));
    EXPECT_EQ(focusRows(), QStringList{"task-copy"});

    // Focus given to two tasks at once (the strip acts on the rows shown).
    c->setFocusFilter(false);
    c->setSelectedTaskIds({QStringLiteral("task-host"), QStringLiteral("task-passport")});
    c->toggleFocusForSelected();
    c->setSelectedTaskIds({});
    c->setFocusFilter(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settled() && focusRows() == QStringList{"task-copy", "task-host", "task-passport"}; }, 20000))
        << focusRows().join(u' ').toStdString();

    // Taken from one again while a load started before the write ends: the
    // loaded list never shows the flip undone (a list read before the
    // write, published after it).
    QList<bool> hostFocus;
    const QMetaObject::Connection seen = QObject::connect(model, &TasksViewModel::dataChanged, [&] {
        for (const TaskItem &task : model->tasks())
            if (task.taskId == QLatin1String("task-host"))
                hostFocus.append(task.isFocus);
    });
    flip(QStringLiteral("task-host"));
    model->loadData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && focusRows() == QStringList{"task-copy", "task-passport"}; },
                                20000))
        << focusRows().join(u' ').toStdString();
    QObject::disconnect(seen);
    ASSERT_FALSE(hostFocus.isEmpty());
    EXPECT_FALSE(hostFocus.last());
    EXPECT_FALSE(hostFocus.mid(hostFocus.indexOf(false)).contains(true)) << hostFocus.size();

    // A change to another file: the reload keeps the focus rows.
    model->createTasks({QStringLiteral("Call the plumber")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && model->tasks().size() == 11; }, 20000));
    EXPECT_EQ(focusRows(), (QStringList{"task-copy", "task-passport"}));

    // Taken away under the filter, the row leaves.
    flip(QStringLiteral("task-copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && focusRows() == QStringList{"task-passport"}; }, 20000))
        << focusRows().join(u' ').toStdString();
    // What halvornd holds agrees.
    GTDCache::shared().clear();
    model->loadData();
    ASSERT_TRUE(QTest::qWaitFor(settled, 20000));
    EXPECT_EQ(focusRows(), QStringList{"task-passport"});
}

// Edits another program makes to the org files reach the open page without a
// refresh: halvornd sees them, and its change monitor tells every screen.
TEST_F(TasksEndToEnd, EditsMadeInAnotherEditorReachTheOpenPage)
{
    HalvornChangeMonitor monitor(home.cacheDir());
    monitor.start();
    ASSERT_TRUE(monitor.isWatching());
    TasksViewModel *model = view->viewModel();
    auto stateOf = [model](const QString &id) {
        for (const auto &task : model->tasks()) {
            if (task.taskId == id)
                return task.state;
        }
        return QString();
    };

    // A heading appended to the inbox, as an editor saves it (no id).
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inboxOrg + "* TODO Call the plumber\n"));
    ASSERT_TRUE(QTest::qWaitFor([model] {
        for (const auto &task : model->tasks()) {
            if (task.title == QLatin1String("Call the plumber"))
                return true;
        }
        return false;
    }, 20000));

    // A keyword changed in place.
    QByteArray changed = work();
    changed.replace("** TODO Pick a host", "** WAITING Pick a host");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), changed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stateOf(QStringLiteral("task-host")) == QLatin1String("WAITING"); }, 20000))
        << stateOf(QStringLiteral("task-host")).toStdString();
}
