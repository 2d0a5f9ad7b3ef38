#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "home/MainView.h"
#include "home/NavigationSidebar.h"
#include "kit/ActionMenuController.h"
#include "kit/ActionMenuOverlay.h"
#include "kit/FocusRing.h"
#include "kit/Contrast.h"
#include "kit/GTDActionMenuView.h"
#include "kit/ListRowPaint.h"
#include "kit/SelectionFill.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "shell/RootViews.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "tasks/TaskListModel.h"
#include "tasks/TaskListView.h"
#include "tasks/TasksController.h"
#include "tasks/TasksFilterBar.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

// The main window's Tasks page driven by keys alone, each key going through
// the window to whatever has the focus, as a user's keys do; the org files
// are checked after every step that could write them.

namespace KeyboardWalkTest {

const QByteArray inboxOrg = "* TODO Ask invoice\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-invoice\n"
                            "  :END:\n"
                            "* TODO Buy milk\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-milk\n"
                            "  :END:\n"
                            "* TODO Call the plumber\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-plumber\n"
                            "  :END:\n";

const QByteArray workOrg = "#+TITLE: Work\n"
                           "* PROJECT Launch site\n"
                           "  :PROPERTIES:\n"
                           "  :ID: proj-launch\n"
                           "  :END:\n"
                           "** TODO Write the landing copy\n"
                           "   :PROPERTIES:\n"
                           "   :ID: task-copy\n"
                           "   :END:\n";

// The headings' titles, without their state keyword, in file order.
QStringList titles(const QByteArray &org)
{
    QStringList result;
    static const QRegularExpression heading(QStringLiteral("^\\*+ (?:[A-Z]+ )?(.*)$"),
                                            QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(QString::fromUtf8(org)); it.hasNext();)
        result.append(it.next().captured(1));
    return result;
}

class KeyboardWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inboxOrg));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), workOrg));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        RootViews::registerMainPages();
        main = new MainView;
        window = std::make_unique<ThemeAwareView>(main);
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        titlesBefore = allTitles();
    }

    void TearDown() override
    {
        ActionMenuController::shared().dismiss();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != window.get() && w->isVisible())
                w->close();
        }
        window.reset();
        halvornd.reset();
        GTDOps::setEditorOpener({});
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    QByteArray inbox() const { return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")); }
    QStringList allTitles() const
    {
        return titles(inbox()) + titles(home.readFile(QStringLiteral("Documents/GTD/Areas/Work/work.org")));
    }

    // One key as the user types it: into the window in front (a modal
    // sheet over the main window, else the main window).
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(frontWindow(), Qt::Key(key), modifiers);
    }
    void type(char c) { QTest::keyClick(frontWindow(), c); }
    QWindow *frontWindow() const
    {
        QWidget *front = QApplication::activeModalWidget();
        if (!front)
            front = QApplication::activePopupWidget();
        return (front ? front : window.get())->windowHandle();
    }

    TasksView *tasksPage() const { return qobject_cast<TasksView *>(main->currentPage()); }

    // From a fresh window the keys are in the sidebar: Down until the Tasks
    // page is chosen, then Return.
    void enterTasksFromTheSidebar()
    {
        QListView *sidebar = main->sidebar()->list();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->hasFocus(); }, 5000)) << "a fresh window starts in the sidebar";
        for (int i = 0; i < 12 && main->selectedItem() != NavigationItem::Tasks; ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(main->selectedItem(), NavigationItem::Tasks);
        ASSERT_NE(tasksPage(), nullptr);
        press(Qt::Key_Return);
        // The keys act on the rows shown: the page shows its loading state
        // until the lists of its loaded tasks are worked out.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return tasksPage()->viewModel()->tasks().size() >= 4 && tasksPage()->controller()->showsLoadedData(); },
            20000));
    }

    template<typename T>
    T *shown(const QString &name = {}) const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            for (T *candidate : w->findChildren<T *>(name)) {
                if (candidate->isVisible())
                    return candidate;
            }
            if (auto *self = qobject_cast<T *>(w); self && self->isVisible() && (name.isEmpty() || w->objectName() == name))
                return self;
        }
        return nullptr;
    }

    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    MainView *main = nullptr;
    std::unique_ptr<ThemeAwareView> window;
    QStringList titlesBefore;
};

// The README's way to the list and its keys, from the sidebar to a completed
// task: the list gets the keys when the page is entered, Down in the search
// field enters the list, Tab there moves the focus and edits only from the
// list, the action menu takes its keys and leaves nothing dimmed. No title
// changes on the way.
TEST_F(KeyboardWalk, FromTheSidebarToACompletedTaskByKeysAlone)
{
    enterTasksFromTheSidebar();
    TasksView *page = tasksPage();
    TasksController *c = page->controller();
    ASSERT_EQ(QApplication::focusWidget(), page->listView()) << "entering the page puts the keys in its list";

    // The list shows it has the keys: the first task shown is its current row.
    const TaskRefList rows = c->displayedTasks();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(c->selectedTaskId(), rows[0].taskId);

    // With no task chosen Tab has nothing to edit: it moves the focus on,
    // ringed, and Shift+Tab brings it back, to the first task again.
    c->setSelectedTaskId(std::nullopt);
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), page->listView());
    EXPECT_NE(FocusRing::ringedWidget(), nullptr);
    EXPECT_EQ(FocusRing::ringedWidget(), QApplication::focusWidget());
    EXPECT_EQ(shown<UniversalTaskEditSheet>(), nullptr);
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), page->listView());
    EXPECT_EQ(c->selectedTaskId(), rows[0].taskId);

    // j: the second task shown.
    type('j');
    ASSERT_EQ(c->selectedTaskId(), rows[1].taskId);

    // Return opens the action menu on that task; Down moves in the menu, not
    // in the list; Escape leaves no dimming and gives the keys back.
    auto *overlay = page->findChild<ActionMenuOverlay *>();
    ASSERT_NE(overlay, nullptr);
    press(Qt::Key_Return);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(ActionMenuController::shared().currentTask()->taskId, rows[1].taskId);
    press(Qt::Key_Down);
    EXPECT_EQ(overlay->menuView()->selectedIndex(), 1);
    EXPECT_EQ(c->selectedTaskId(), rows[1].taskId) << "the list underneath keeps its task";
    press(Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), page->listView());

    // Return, Down, Return runs the highlighted entry (Complete).
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(overlay->isVisible());
    const QString done = rows[1].title;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return allTitles().size() == titlesBefore.size()
               && (inbox() + home.readFile(QStringLiteral("Documents/GTD/Areas/Work/work.org")))
                      .contains("DONE " + done.toUtf8());
    }, 15000)) << inbox().constData();

    // Down from the search field enters the list at the first task.
    QLineEdit *search = page->filterBar()->searchField();
    search->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, 5000));
    c->setSelectedTaskId(std::nullopt);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page->listView());
    ASSERT_FALSE(c->displayedTasks().isEmpty());
    EXPECT_EQ(c->selectedTaskId(), c->displayedTasks().first().taskId);

    // Tab in the search field moves the focus and opens no editor.
    search->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, 5000));
    press(Qt::Key_Tab);
    EXPECT_FALSE(search->hasFocus());
    EXPECT_EQ(shown<UniversalTaskEditSheet>(), nullptr);

    // Tab in the list edits; Escape closes the editor unsaved.
    page->listView()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->listView()->hasFocus(); }, 5000));
    press(Qt::Key_Tab);
    UniversalTaskEditSheet *editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = shown<UniversalTaskEditSheet>()) != nullptr; }, 5000));
    QPointer<UniversalTaskEditSheet> guard(editor);
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 5000));

    EXPECT_EQ(allTitles(), titlesBefore);
}

// The page's controls as a user reads them: line by line from the top (two
// controls share a line when they overlap in height), left to right.
QList<QWidget *> inReadingOrder(QList<QWidget *> widgets, QWidget *page)
{
    const auto rectOf = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    std::stable_sort(widgets.begin(), widgets.end(), [&](QWidget *a, QWidget *b) {
        const QRect ra = rectOf(a);
        const QRect rb = rectOf(b);
        const bool sameLine = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
        return sameLine ? ra.left() < rb.left() : ra.top() < rb.top();
    });
    return widgets;
}

QString nameOf(const QWidget *w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("none");
}

// Tab walks the Tasks page at the main window's default size as it reads,
// from the sidebar: the workspace picker, the search field, the State, Area and Sort boxes, the
// Focus, Today, Collapse and List/Board buttons (on two lines there), the
// refresh button at the end of their first line, then the list; each
// control with a ring. The list shows it has the keys by its current row
// (the first task, drawn chosen) and no ring; Shift+Tab walks back the same
// way; Space on a button does what its click does.
TEST_F(KeyboardWalk, TabWalksTheTasksPageInReadingOrder)
{
    window->resize(1000, 700);
    enterTasksFromTheSidebar();
    TasksView *page = tasksPage();
    TasksController *c = page->controller();
    TaskListView *list = page->listView();
    QListView *sidebar = main->sidebar()->list();
    sidebar->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->hasFocus(); }, 5000));
    c->setSelectedTaskId(std::nullopt);
    QCoreApplication::processEvents();

    QList<QWidget *> controls;
    for (const char *name : {"tasksSearch", "stateFilterMenu", "areaFilterMenu", "sortMenu", "filter:focus",
                             "filter:today", "filter:expand", "filter:viewMode", "tasksRefresh"}) {
        auto *control = page->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        controls.append(control);
    }
    // The header's workspace picker, where it shows.
    if (auto *picker = page->findChild<QWidget *>(QStringLiteral("workspacePicker")); picker && picker->isVisible())
        controls.append(picker);
    QList<QWidget *> expected = inReadingOrder(controls, page);
    expected.append(list);
    QStringList expectedNames;
    for (QWidget *w : expected)
        expectedNames.append(nameOf(w));

    // Tab from the sidebar, past what lies between it and the page.
    for (int i = 0; i < 8 && !page->isAncestorOf(QApplication::focusWidget()); ++i)
        press(Qt::Key_Tab);
    QStringList walked{nameOf(QApplication::focusWidget())};
    while (walked.size() < expectedNames.size()) {
        EXPECT_EQ(FocusRing::ringedWidget(), QApplication::focusWidget()) << walked.constLast().toStdString();
        press(Qt::Key_Tab);
        walked.append(nameOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(walked, expectedNames);

    // The list has the keys: its first task is the current row, drawn in the
    // selection's fill, and no ring is drawn around the list.
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_FALSE(c->displayedTasks().isEmpty());
    EXPECT_EQ(c->selectedTaskId(), c->displayedTasks().first().taskId);
    EXPECT_EQ(FocusRing::ringedWidget(), nullptr);
    const QModelIndex current = list->listModel()->index(list->listModel()->rowOfTaskId(c->displayedTasks().first().taskId));
    const QRect row = list->visualRect(current);
    ASSERT_FALSE(row.isEmpty());
    const QImage drawn = window->grab(QRect(list->viewport()->mapTo(window.get(), row.topLeft()), row.size())).toImage();
    const QColor fill = Contrast::over(SelectionFill::of(ThemeAwareView::themeFor(list)), ListRowPaint::listBase(list));
    int filled = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor got = drawn.pixelColor(x, y);
            filled += std::abs(got.red() - fill.red()) <= 2 && std::abs(got.green() - fill.green()) <= 2
                      && std::abs(got.blue() - fill.blue()) <= 2;
        }
    }
    EXPECT_GT(filled, row.width() * row.height() / 3) << "the current row is drawn chosen";

    // Shift+Tab walks back through the same controls.
    QStringList back;
    for (int i = 1; i < expectedNames.size(); ++i) {
        press(Qt::Key_Backtab);
        back.prepend(nameOf(QApplication::focusWidget()));
    }
    back.append(nameOf(list));
    EXPECT_EQ(back, expectedNames);

    // Space on the Focus button turns the focus filter on, as a click does.
    auto *focus = page->findChild<QWidget *>(QStringLiteral("filter:focus"));
    while (QApplication::focusWidget() != focus && page->isAncestorOf(QApplication::focusWidget()))
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), focus);
    const bool focused = c->filter().focusFilter;
    press(Qt::Key_Space);
    EXPECT_EQ(c->filter().focusFilter, !focused);
    EXPECT_EQ(allTitles(), titlesBefore);
}

// A click on a row opens the editor; the list keys typed right after it
// (j j Return) must not land in the title.
TEST_F(KeyboardWalk, AClickThenListKeysRenameNothing)
{
    enterTasksFromTheSidebar();
    TaskListView *list = tasksPage()->listView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->listModel()->rowOfTaskId(QStringLiteral("task-invoice")) >= 0; },
                                10000));
    const QRect row = list->visualRect(list->listModel()->index(list->listModel()->rowOfTaskId(QStringLiteral("task-invoice"))));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    UniversalTaskEditSheet *editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = shown<UniversalTaskEditSheet>()) != nullptr; }, 5000));
    QPointer<UniversalTaskEditSheet> guard(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard && guard->task().has_value(); }, 15000));
    type('j');
    type('j');
    press(Qt::Key_Return);
    // Return takes the sheet's default button; whatever it does, it ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 15000));
    // A save sent by Return was written before the sheet closed.
    EXPECT_EQ(allTitles(), titlesBefore) << inbox().constData();
}

// After a click on a row, the editor's first Tab reaches the title, with a
// ring around it and the cursor at its end (a key typed next adds to the
// title), not the Focus toggle of the header, which Space would flip.
TEST_F(KeyboardWalk, AClickThenTabReachesTheTitleWithARing)
{
    enterTasksFromTheSidebar();
    TaskListView *list = tasksPage()->listView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->listModel()->rowOfTaskId(QStringLiteral("task-invoice")) >= 0; },
                                10000));
    const QRect row = list->visualRect(list->listModel()->index(list->listModel()->rowOfTaskId(QStringLiteral("task-invoice"))));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    UniversalTaskEditSheet *editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = shown<UniversalTaskEditSheet>()) != nullptr; }, 5000));
    QPointer<UniversalTaskEditSheet> guard(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard && guard->task().has_value(); }, 15000));
    auto *title = editor->findChild<QLineEdit *>(QStringLiteral("editorTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->hasFocus());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), title);
    EXPECT_EQ(FocusRing::ringedWidget(), title);
    EXPECT_FALSE(title->hasSelectedText());
    EXPECT_EQ(title->cursorPosition(), title->text().size());
    // Tab goes on through the description, as everywhere else: into it with
    // a ring, and out of it again without writing a tab into the text.
    auto *description = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorDescription"));
    ASSERT_NE(description, nullptr);
    const QString descriptionBefore = description->toPlainText();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), description);
    EXPECT_EQ(FocusRing::ringedWidget(), description);
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), description);
    EXPECT_EQ(description->toPlainText(), descriptionBefore);
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), title);
    auto *focus = editor->findChild<QAbstractButton *>(QStringLiteral("editorFocus"));
    ASSERT_NE(focus, nullptr);
    const bool focused = focus->isChecked();
    press(Qt::Key_Space);
    EXPECT_EQ(focus->isChecked(), focused);
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 15000));
    EXPECT_EQ(allTitles(), titlesBefore);
}

// The action menu's shown keys act: s and d open the scheduling popover on
// the start and on the deadline, r the move choice, Ctrl+O the editor; no
// way out leaves the page dimmed.
TEST_F(KeyboardWalk, TheActionMenuKeysDoWhatTheyShow)
{
    QStringList opened;
    GTDOps::setEditorOpener([&](const QString &file, qint64 line) {
        opened.append(QFileInfo(file).fileName() + QLatin1Char(':') + QString::number(line));
    });
    enterTasksFromTheSidebar();
    TasksView *page = tasksPage();
    auto *overlay = page->findChild<ActionMenuOverlay *>();
    ASSERT_NE(overlay, nullptr);
    page->controller()->setSelectedTaskId(QStringLiteral("task-milk"));

    const struct
    {
        char key;
        const char *calendar;
    } schedules[] = {{'s', "schedulerDeferCalendar"}, {'d', "schedulerDueCalendar"}};
    for (const auto &s : schedules) {
        SCOPED_TRACE(s.key);
        press(Qt::Key_Return);
        ASSERT_TRUE(overlay->isVisible());
        type(s.key);
        EXPECT_FALSE(overlay->isVisible());
        UniversalScheduler *popover = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (popover = shown<UniversalScheduler>()) != nullptr; }, 5000));
        QPointer<UniversalScheduler> guard(popover);
        auto *calendar = popover->findChild<QCalendarWidget *>(QLatin1String(s.calendar));
        ASSERT_NE(calendar, nullptr);
        QWidget *keys = popover->focusWidget();
        EXPECT_TRUE(keys == calendar || calendar->isAncestorOf(keys)) << (keys ? keys->objectName().toStdString() : "none");
        // Escape closes the popover as its Cancel does.
        QTest::keyClick(popover->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 5000));
        EXPECT_FALSE(overlay->isVisible());
        // The window manager's part: the main window is in front again.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    press(Qt::Key_Return);
    type('r');
    EXPECT_FALSE(overlay->isVisible());
    QMenu *move = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (move = shown<QMenu>(QStringLiteral("taskMoveMenu"))) != nullptr; }, 15000));
    EXPECT_NE(move->findChild<QMenu *>(QStringLiteral("taskMenu.moveToProject")), nullptr);
    move->close();

    page->listView()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Return);
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(opened, QStringList{QStringLiteral("Inbox.org:5")});
    EXPECT_EQ(QApplication::focusWidget(), page->listView());
    EXPECT_EQ(allTitles(), titlesBefore);
}

} // namespace KeyboardWalkTest
