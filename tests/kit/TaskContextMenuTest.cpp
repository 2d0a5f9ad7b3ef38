/*
 * Checks the context menu of a task: which entries it offers, what each sends to the daemon, and
 * what the row is told afterwards. A typical test builds a menu from TaskMenuData and callbacks,
 * triggers an entry by object name, waits for the refresh callback, then compares the request
 * FakeDaemon recorded with the expected JSON. Successful writes must also raise gtdDataDidChange.
 * Editor, project sheet and scheduler come from factories shared by the process, so each test that
 * sets one relies on it being cleared again. The quick dates are checked apart, without a daemon.
 */
#include "KitTestSupport.h"

#include "data/GTDChangeInfo.h"
#include "data/TimeZoneScope.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/TaskItem.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TaskContextMenu.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/RequestIds.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The reply to each request unless a test sets another one.
const QByteArray ok = R"({"success":true,"data":{"task_id":"t1"}})";
const QByteArray refused = R"({"success":false,"error":"not_found"})";

// A request line as an object, less the id a write carries.
QJsonObject requestLine(const QByteArray &line)
{
    // Parsing makes the comparison blind to key order and spacing, and dropping the id leaves only
    // what the test can know beforehand.
    return withoutRequestId(QJsonDocument::fromJson(line.trimmed()).object());
}

// The data is picked for its edge cases: the task sits in p2, the area "empty" has no projects,
// and p4 belongs to an area "gone" that is not offered.
TaskMenuData sampleTask()
{
    TaskMenuData data;
    data.id = QStringLiteral("t1");
    data.title = QStringLiteral("Call Anna");
    data.state = QStringLiteral("NEXT");
    data.areaId = QStringLiteral("work");
    data.projectId = QStringLiteral("p2");
    data.file = QStringLiteral("/gtd/Work.org");
    data.line = 42;
    data.availableAreas = {{QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("💼")},
                           {QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("🏠")},
                           {QStringLiteral("empty"), QStringLiteral("Empty"), QStringLiteral("📁")}};
    data.availableProjects = {{QStringLiteral("p1"), QStringLiteral("Launch"), QStringLiteral("work")},
                              {QStringLiteral("p2"), QStringLiteral("Hire"), QStringLiteral("work")},
                              {QStringLiteral("p3"), QStringLiteral("Garden"), QStringLiteral("home")},
                              {QStringLiteral("p4"), QStringLiteral("Loose"), QStringLiteral("gone")}};
    return data;
}

// Gives each test its own daemon, row and counters. Members are constructed in the order they are
// declared, so home exists before the daemon asks for the socket path; keep home above daemon.
class TaskContextMenuTest : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    QWidget row;
    int refreshes = 0;
    int announcements = 0;
    QObject observer;

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so a daemon that cannot
        // listen is reported once instead of as a string of timeouts.
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setDefaultReply(ok);
        NotificationCenter::instance().observe(gtdDataDidChange, &observer,
                                               [this](const Notification &) { ++announcements; });
        row.resize(200, 40);
        row.show();
        // The factory is shared by the process. Without one the menu has no "Edit Task", which the
        // tests of entries start from.
        TaskContextMenu::setEditorFactory({});
    }
    void TearDown() override
    {
        // Factories set by the tests capture local variables by reference, so they must not
        // outlive the test.
        TaskContextMenu::setEditorFactory({});
        // The failed-write message is left open by its test. Closing it here keeps a later search
        // for a visible box from finding the old one.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
        }
    }

    // Sets the refresh callback alone. Entries that depend on the other callbacks are therefore
    // absent until a test adds them.
    TaskContextMenuCallbacks callbacks()
    {
        TaskContextMenuCallbacks c;
        c.onRefresh = [this] { ++refreshes; };
        return c;
    }

    // Chooses an entry and waits until the row was refreshed.
    void choose(QMenu *menu, const QString &entry)
    {
        QAction *action = findMenuAction(menu, entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        // Read before the trigger, so a refresh that comes at once is counted too.
        const int before = refreshes;
        action->trigger();
        // Waiting runs the event loop, which the reply needs to arrive. An ASSERT here leaves only
        // this helper; the calling test goes on and its own checks run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes > before; }, 10000)) << entry.toStdString();
    }
};

TEST_F(TaskContextMenuTest, EveryWritingEntrySendsItsExactRequestThenRefreshesAndAnnounces)
{
    // The dates are worked out as ISO text, the form in which they are sent.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString inWeek = QDate::currentDate().addDays(7).toString(Qt::ISODate);
    struct Case {
        const char *entry;
        const char *request;
    };
    // Moving to a project or an area has a command of its own, while state, focus and dates go
    // through "update". Choosing the current project p2 or the current area still sends its
    // request. Clearing the schedule sends "-" for both dates.
    const Case cases[] = {
        {"taskMenu.state.NEXT", R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"NEXT"}})"},
        {"taskMenu.state.TODO", R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"TODO"}})"},
        {"taskMenu.state.WAITING", R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"WAITING"}})"},
        {"taskMenu.state.SOMEDAY", R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"SOMEDAY"}})"},
        {"taskMenu.state.DONE", R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"DONE"}})"},
        {"taskMenu.project.p2", R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"t1","project_id":"p2"}})"},
        {"taskMenu.project.p4", R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"t1","project_id":"p4"}})"},
        {"taskMenu.area.home", R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"t1","area_id":"home"}})"},
        {"taskMenu.area.work", R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"t1","area_id":"work"}})"},
        {"taskMenu.focus", R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","props":{"FOCUS":"t"}}})"},
        {"taskMenu.clearSchedule",
         R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","scheduled":"-","deadline":"-"}})"},
        {"taskMenu.archive", R"({"module":"gtd","cmd":"archive","params":{"task_id":"t1"}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Emptied for each entry, so that request 0 below belongs to this one.
        daemon.clearRequests();
        const int announcedBefore = announcements;
        QMenu *menu = TaskContextMenu::build(sampleTask(), callbacks(), &row);
        choose(menu, QLatin1String(c.entry));
        // Exactly one: a second request for the same choice would be a failure, even if the first
        // is right.
        ASSERT_EQ(daemon.requests().size(), 1);
        EXPECT_EQ(requestLine(daemon.requests().at(0)), requestLine(QByteArray(c.request)));
        // Waited for separately, because the refresh that choose() waits for may come before the
        // announcement.
        ASSERT_TRUE(QTest::qWaitFor([&] { return announcements > announcedBefore; }, 5000));
        delete menu;
    }

    struct DateCase {
        const char *entry;
        const char *field;
        QString day;
    };
    // Two pairs share a day and differ only in the field: one week ahead is "scheduled" for
    // plusOneWeek and "deadline" for dueInOneWeek.
    const DateCase dates[] = {
        {"taskMenu.date.today", "scheduled", today},
        {"taskMenu.date.plusOneWeek", "scheduled", inWeek},
        {"taskMenu.date.dueToday", "deadline", today},
        {"taskMenu.date.dueInOneWeek", "deadline", inWeek},
    };
    for (const DateCase &c : dates) {
        SCOPED_TRACE(c.entry);
        daemon.clearRequests();
        QMenu *menu = TaskContextMenu::build(sampleTask(), callbacks(), &row);
        choose(menu, QLatin1String(c.entry));
        ASSERT_EQ(daemon.requests().size(), 1);
        const QJsonObject request = requestLine(daemon.requests().at(0));
        EXPECT_EQ(request.value("cmd").toString(), "update");
        // The whole object is compared, so setting one date must not mention the other.
        EXPECT_EQ(request.value("params").toObject(),
                  (QJsonObject{{"task_id", "t1"}, {QLatin1String(c.field), c.day}}));
        delete menu;
    }
}

TEST_F(TaskContextMenuTest, FocusOfATaskInFocusSendsNull)
{
    TaskMenuData data = sampleTask();
    // The same entry works both ways: a task out of focus sends "t" for FOCUS, one in focus sends
    // null, and the text changes with it.
    data.isFocus = true;
    QMenu *menu = TaskContextMenu::build(data, callbacks(), &row);
    EXPECT_EQ(findMenuAction(menu, "taskMenu.focus")->text(), "Remove Focus");
    choose(menu, "taskMenu.focus");
    ASSERT_EQ(daemon.requests().size(), 1);
    EXPECT_EQ(requestLine(daemon.requests().at(0)),
              requestLine(R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","props":{"FOCUS":null}}})"));
    delete menu;
}

// Every screen builds the menu of a task through the same helper, from the
// task record or from its board card, and the menu names the task to halvornd
// by halvornd's own id. A row that came without one has a record id made up
// on this side; that one is never sent.
TEST_F(TaskContextMenuTest, TheMenuOfATaskSendsHalvorndsIdFromTheRecordAndFromItsCard)
{
    // What halvornd reported about a task, and the id expected in the request made from it.
    struct Case {
        const char *what;
        QJsonObject row;
        QString sentId;
    };
    const QJsonObject common{{"title", "Call Anna"}, {"state", "NEXT"},     {"file", "/gtd/Work.org"},
                             {"line", 42},         {"area_id", "work"},    {"project_id", "p2"},
                             {"properties", QJsonObject{{"FOCUS", "t"}}}};
    QJsonObject withId = common;
    withId.insert("task_id", "t-7");
    // The two rows differ only in "task_id". Without it the menu data must carry an empty id,
    // though the record still has one of its own.
    const Case cases[] = {
        {"row with halvornd's id", withId, QStringLiteral("t-7")},
        {"row without an id", common, QString()},
    };
    for (const Case &c : cases) {
        const TaskItem task = TaskItem::fromJson(c.row);
        // The record has an identity of its own in both cases.
        ASSERT_FALSE(task.id.isEmpty());
        // The same record is taken down both paths, directly and through its board card, and must
        // give equal menu data.
        const std::pair<const char *, TaskMenuData> built[] = {{"record", TaskMenuData::forTask(task)},
                                                               {"card", TaskMenuData::forCard(task.kanbanTask())}};
        for (const auto &[from, data] : built) {
            SCOPED_TRACE(std::string(c.what) + ", from the " + from);
            EXPECT_EQ(data.id, c.sentId);
            EXPECT_EQ(data.title, "Call Anna");
            EXPECT_EQ(data.state, "NEXT");
            EXPECT_EQ(data.areaId, "work");
            EXPECT_EQ(data.projectId, "p2");
            EXPECT_EQ(data.file, "/gtd/Work.org");
            EXPECT_EQ(data.line, 42);
            EXPECT_TRUE(data.isFocus);
            // Neither path fills in the projects and areas to move to, so a menu built from this
            // data alone has no targets for a move.
            EXPECT_TRUE(data.availableProjects.isEmpty());
            EXPECT_TRUE(data.availableAreas.isEmpty());
            daemon.clearRequests();
            QMenu *menu = TaskContextMenu::build(data, callbacks(), &row);
            choose(menu, "taskMenu.archive");
            ASSERT_EQ(daemon.requests().size(), 1);
            // For the row without an id the request carries an empty task_id, which shows that the
            // made-up id did not slip through.
            EXPECT_EQ(requestLine(daemon.requests().at(0)).value("params").toObject(),
                      (QJsonObject{{"task_id", c.sentId}}));
            delete menu;
        }
    }
}

TEST_F(TaskContextMenuTest, DeleteAsksFirstAndSendsAHardDeleteOnlyWhenConfirmed)
{
    // Both answers run through the same steps; the cancelled pass comes first and must leave no
    // trace.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        daemon.clearRequests();
        const int before = refreshes;
        QMenu *menu = TaskContextMenu::build(sampleTask(), callbacks(), &row);
        // The trigger has to return while the box is still open, since the lines below find the
        // box and press its button.
        findMenuAction(menu, "taskMenu.delete")->trigger();
        QMessageBox *box = nullptr;
        // The condition assigns the box as well as testing it, so box is set once the wait
        // succeeds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = visibleTopLevel<QMessageBox>("taskMenuDeleteConfirm")); }, 5000));
        EXPECT_TRUE(box->text().contains("Call Anna"));
        EXPECT_TRUE(daemon.requests().isEmpty()); // nothing before the answer
        box->findChild<QPushButton *>(confirm ? "confirmDelete" : "cancelDelete")->click();
        if (confirm) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes > before; }, 10000));
            ASSERT_EQ(daemon.requests().size(), 1);
            EXPECT_EQ(requestLine(daemon.requests().at(0)),
                      requestLine(R"({"module":"gtd","cmd":"delete","params":{"task_id":"t1","hard":true}})"));
        } else {
            // There is no event to wait for when nothing should happen, so the barrier is passed
            // before the list of requests is found empty.
            ASSERT_TRUE(daemon.barrier());
            EXPECT_TRUE(daemon.requests().isEmpty());
            EXPECT_EQ(refreshes, before);
        }
        delete menu;
    }
}

TEST_F(TaskContextMenuTest, AFailedWriteShowsAMessageAndStillRefreshes)
{
    // Replaces the default for the rest of this test; each test has a daemon of its own, so
    // nothing needs restoring.
    daemon.setDefaultReply(refused);
    QMenu *menu = TaskContextMenu::build(sampleTask(), callbacks(), &row);
    const int announcedBefore = announcements;
    // choose() passes only when the row was refreshed, so this line is the check that a refused
    // write still refreshes.
    choose(menu, "taskMenu.archive");
    QMessageBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = visibleTopLevel<QMessageBox>("taskMenuWriteFailed")); }, 5000));
    EXPECT_EQ(box->windowTitle(), "Change Not Saved");
    ASSERT_TRUE(daemon.barrier());
    EXPECT_EQ(announcements, announcedBefore); // a refused change is not announced
    delete menu;
}

TEST_F(TaskContextMenuTest, CallbackEntriesCallTheRowAndSendNothing)
{
    int completes = 0, builds = 0, schedulers = 0, edits = 0;
    // Starts from the refresh callback and adds the four optional ones, which makes their entries
    // appear.
    TaskContextMenuCallbacks c = callbacks();
    c.onComplete = [&] { ++completes; };
    c.onBuildProject = [&] { ++builds; };
    c.onShowScheduler = [&] { ++schedulers; };
    c.onEdit = [&] { ++edits; };
    QMenu *menu = TaskContextMenu::build(sampleTask(), c, &row);
    // Object names are used rather than texts, as the text of "taskMenu.complete" depends on the
    // state.
    for (const char *entry : {"taskMenu.complete", "taskMenu.buildProject", "taskMenu.schedule", "taskMenu.edit"})
        findMenuAction(menu, QLatin1String(entry))->trigger();
    // Passed first, so that a request sent by one of the four entries would have had time to reach
    // the list.
    ASSERT_TRUE(daemon.barrier());
    EXPECT_EQ(completes + builds + schedulers + edits, 4);
    EXPECT_TRUE(daemon.requests().isEmpty());
    delete menu;
}

TEST_F(TaskContextMenuTest, EntriesFollowTheirConditions)
{
    // No optional callbacks, no editor: the menu starts with a separator.
    TaskMenuData bare = sampleTask();
    // With no areas and no projects, both "Move to" entries are left out, as the expected texts
    // below show.
    bare.availableAreas.clear();
    bare.availableProjects.clear();
    QMenu *menu = TaskContextMenu::build(bare, callbacks(), &row);
    // A "-" stands for a separator. "Edit Task", "Mark Complete", "Build Project from Task" and
    // "Schedule..." are missing, since nothing was registered or passed for them.
    EXPECT_EQ(menuTexts(menu), (QStringList{"-", "Change State", "-", "Add to Focus", "Quick Schedule", "-", "Archive",
                                            "Delete", "-", "Open in Editor"}));
    delete menu;

    // A registered editor brings "Edit Task" back.
    TaskContextMenu::setEditorFactory([](const QString &, QWidget *parent) { return new QDialog(parent); });
    TaskContextMenuCallbacks all = callbacks();
    // Empty functions are enough: an entry appears because its callback is set, whatever the
    // callback does.
    all.onComplete = [] {};
    all.onBuildProject = [] {};
    all.onShowScheduler = [] {};
    TaskMenuData done = sampleTask();
    // In state DONE the completion entry turns round and reads "Mark Incomplete".
    done.state = QStringLiteral("DONE");
    menu = TaskContextMenu::build(done, all, &row);
    EXPECT_EQ(menuTexts(menu),
              (QStringList{"Edit Task", "Build Project from Task", "-", "Mark Incomplete", "Change State", "-",
                           "Move to Project", "Move to Area", "Add to Focus", "Schedule...", "Quick Schedule", "-",
                           "Archive", "Delete", "-", "Open in Editor"}));
    delete menu;

    // "done" in lower case is not DONE: Mark Complete, and no state ticked.
    TaskMenuData lower = sampleTask();
    lower.state = QStringLiteral("done");
    menu = TaskContextMenu::build(lower, all, &row);
    EXPECT_EQ(findMenuAction(menu, "taskMenu.complete")->text(), "Mark Complete");
    for (const char *state : {"NEXT", "TODO", "WAITING", "SOMEDAY", "DONE"})
        EXPECT_TRUE(findMenuAction(menu, QStringLiteral("taskMenu.state.") + state)->icon().isNull()) << state;
    delete menu;
}

TEST_F(TaskContextMenuTest, MoveToProjectGroupsByOfferedAreaThenListsTheRest)
{
    // The sample has projects in two offered areas, an offered area without projects, and one
    // project whose area is not offered.
    QMenu *menu = TaskContextMenu::build(sampleTask(), callbacks(), &row);
    QMenu *moveMenu = findMenuAction(menu, "taskMenu.moveToProject")->menu();
    ASSERT_NE(moveMenu, nullptr);
    // Work and Home have projects; Empty has none and gets no submenu.
    EXPECT_EQ(menuTexts(moveMenu), (QStringList{"Work", "Home", "-", "Loose"}));
    // Within an area the projects keep the order of the data: p1 "Launch", then p2 "Hire".
    QMenu *work = findMenuAction(moveMenu, "taskMenu.projectArea.work")->menu();
    EXPECT_EQ(menuTexts(work), (QStringList{"Launch", "Hire"}));
    EXPECT_TRUE(findMenuAction(work, "taskMenu.project.p1")->icon().isNull());
    EXPECT_FALSE(findMenuAction(work, "taskMenu.project.p2")->icon().isNull()); // the current project is ticked
    // The area menu lists "Empty" as well, since a task can move to an area that holds no
    // projects. Each text is the area's symbol, a space and its name.
    QMenu *areas = findMenuAction(menu, "taskMenu.moveToArea")->menu();
    EXPECT_EQ(menuTexts(areas), (QStringList{QString::fromUtf8("💼 Work"), QString::fromUtf8("🏠 Home"),
                                             QString::fromUtf8("📁 Empty")}));
    delete menu;
}

TEST_F(TaskContextMenuTest, UserTextShowsAsWrittenAndLinksOfTheTitleOpen)
{
    TaskMenuData data = sampleTask();
    // One link of each kind: the web link can be opened from the menu, the id link cannot. The "&"
    // in the address tests the escaping too.
    data.title = QStringLiteral("Book [[https://example.org/trip?a=1&b=2][the trip]] see [[id:77][notes]]");
    data.availableAreas = {{QStringLiteral("work"), QStringLiteral("Holidays & trips"), QStringLiteral("🏖")}};
    data.availableProjects = {{QStringLiteral("p1"), QStringLiteral("Plan *Rome* & [[https://x.org][Paris]]"),
                               QStringLiteral("work")}};
    QMenu *menu = TaskContextMenu::build(data, callbacks(), &row);
    // "&" is doubled so that it shows as written instead of marking a key.
    QAction *area = findMenuAction(menu, "taskMenu.area.work");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->text(), QString::fromUtf8("🏖 Holidays && trips"));
    // An empty mnemonic confirms that Qt reads the doubled "&" as a character and assigns no
    // shortcut key.
    EXPECT_TRUE(QKeySequence::mnemonic(area->text()).isEmpty());
    // Both steps apply to a project title: org markup is reduced to its shown text, and then "&"
    // is doubled.
    EXPECT_EQ(findMenuAction(menu, "taskMenu.project.p1")->text(), QStringLiteral("Plan Rome && Paris"));
    // Only the web link is offered; the id link stays inside org.
    QList<QAction *> links;
    // Counted by object name, because each link entry would carry the same one.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("taskMenu.openLink"))
            links.append(action);
    }
    ASSERT_EQ(links.size(), 1);
    // The address appears in the text in its escaped form, so "a=1&b=2" is searched for as
    // "a=1&&b=2".
    EXPECT_TRUE(links.first()->text().contains(QStringLiteral("https://example.org/trip?a=1&&b=2")));
    delete menu;
}

TEST_F(TaskContextMenuTest, ARegisteredEditorOpensForTheTaskAndRefreshesOnSave)
{
    QString openedFor;
    // A QPointer turns null when the dialog is deleted, so the check below shows that the editor
    // was made and is still alive.
    QPointer<QDialog> editor;
    // Captures local variables by reference; TearDown clears the factory before another test could
    // call it.
    TaskContextMenu::setEditorFactory([&](const QString &taskId, QWidget *parent) {
        openedFor = taskId;
        editor = new QDialog(parent);
        return editor.data();
    });
    QMenu *menu = TaskContextMenu::build(sampleTask(), callbacks(), &row);
    findMenuAction(menu, "taskMenu.edit")->trigger();
    ASSERT_TRUE(editor);
    EXPECT_EQ(openedFor, "t1");
    // The menu code sets this, as the factory returns a plain QDialog. The editor blocks its own
    // window only.
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    // Accepting the dialog counts as a save. The refresh follows within the call, so no wait is
    // needed before it is counted.
    editor->accept();
    EXPECT_EQ(refreshes, 1);
    delete menu;
}

// "Build Project from Task" is offered only once a sheet is registered; it
// opens that sheet window-modal for the task and hands it the row's refresh.
TEST_F(TaskContextMenuTest, BuildProjectOpensTheRegisteredSheetForTheTask)
{
    // Starts without a factory, whatever ran before.
    BuildProjectPresenter::setFactory({});
    TaskContextMenuCallbacks withoutSheet = callbacks();
    // With no factory registered, actionFor gives an empty function, and the menu leaves out an
    // entry whose callback is empty.
    withoutSheet.onBuildProject = BuildProjectPresenter::actionFor(sampleTask(), &row, withoutSheet.onRefresh);
    QMenu *plain = TaskContextMenu::build(sampleTask(), withoutSheet, &row);
    EXPECT_EQ(findMenuAction(plain, "taskMenu.buildProject"), nullptr);
    delete plain;

    TaskMenuData openedFor;
    QPointer<QDialog> sheet;
    std::function<void()> saved;
    BuildProjectPresenter::setFactory([&](const TaskMenuData &task, std::function<void()> onSave, QWidget *parent) {
        openedFor = task;
        // Kept so that the test can report a save itself; a plain QDialog does not call it.
        saved = std::move(onSave);
        sheet = new QDialog(parent);
        return sheet.data();
    });
    TaskContextMenuCallbacks c = callbacks();
    // Asked for again after the factory is set, since the callback obtained earlier is empty.
    c.onBuildProject = BuildProjectPresenter::actionFor(sampleTask(), &row, c.onRefresh);
    QMenu *menu = TaskContextMenu::build(sampleTask(), c, &row);
    QAction *build = findMenuAction(menu, "taskMenu.buildProject");
    ASSERT_NE(build, nullptr);
    build->trigger();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The sheet belongs to the window that holds the row. Here the row is a window itself, so
    // row.window() is the row.
    EXPECT_EQ(sheet->parentWidget(), row.window());
    EXPECT_EQ(openedFor.id, "t1");
    EXPECT_EQ(openedFor.title, "Call Anna");
    EXPECT_EQ(openedFor.areaId, "work");
    ASSERT_TRUE(saved);
    // Stands for a save in the sheet and must reach the row's refresh exactly once.
    saved();
    EXPECT_EQ(refreshes, 1);
    sheet->reject();
    // TearDown resets only the editor factory. This one captures local variables by reference, so
    // it has to be cleared before they go out of scope.
    BuildProjectPresenter::setFactory({});
    delete menu;
}

// "Schedule..." likewise waits for a registered popover, which gets the
// task's dates and the row's refresh.
TEST_F(TaskContextMenuTest, ScheduleOpensTheRegisteredPopoverWithTheTasksDates)
{
    SchedulerPresenter::setOpener({});
    // Has a date to start from and no due date, so the test can tell a date that is passed on from
    // one that stays unset.
    const SchedulerPresenter::Target target{QStringLiteral("t1"), QStringLiteral("Call Anna"), QStringLiteral("NEXT"),
                                            false, QDateTime(QDate(2026, 12, 20), QTime(9, 0)), std::nullopt};
    // Before an opener is registered the result is an empty function, which tests as false and
    // keeps "Schedule..." out of the menu.
    EXPECT_FALSE(SchedulerPresenter::actionFor(target, &row, {}));

    std::optional<SchedulerPresenter::Target> openedFor;
    QWidget *openedOver = nullptr;
    SchedulerPresenter::setOpener(
        [&](const SchedulerPresenter::Target &t, QWidget *parent, std::function<void()> onApply) {
            openedFor = t;
            openedOver = parent;
            // Applies at once, so the refresh can be counted right after the trigger without
            // waiting.
            onApply();
        });
    TaskContextMenuCallbacks c = callbacks();
    c.onShowScheduler = SchedulerPresenter::actionFor(target, &row, c.onRefresh);
    QMenu *menu = TaskContextMenu::build(sampleTask(), c, &row);
    QAction *schedule = findMenuAction(menu, "taskMenu.schedule");
    ASSERT_NE(schedule, nullptr);
    schedule->trigger();
    ASSERT_TRUE(openedFor.has_value());
    EXPECT_EQ(openedOver, &row);
    EXPECT_EQ(openedFor->id, "t1");
    // The defer date must arrive unchanged, and the missing due date must stay missing rather than
    // turn into some default.
    EXPECT_EQ(openedFor->defer, target.defer);
    EXPECT_FALSE(openedFor->due.has_value());
    EXPECT_EQ(refreshes, 1);
    // Cleared by hand, as TearDown does not touch the opener and its captures end with this test.
    SchedulerPresenter::setOpener({});
    delete menu;
}

TEST(TaskContextMenuDates, QuickDatesCountFromNowInLocalDays)
{
    using Q = TaskContextMenu::QuickDate;
    // Must stand before the cases are built: local times are resolved in this zone, so the results
    // do not depend on where the test runs.
    TimeZoneScope zone("Europe/Copenhagen");
    struct Case {
        QDateTime now;
        Q which;
        QDate expected;
    };
    // Makes a local time; the seconds matter only for the case one second before midnight.
    auto local = [](int y, int m, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::LocalTime);
    };
    // One month ahead keeps the day where it exists and otherwise takes the last day of the month:
    // 31 January gives 28 February in 2025 and 29 February in 2024, and 31 March gives 30 April.
    // The December rows cross into the next year: 28 December plus seven days is 4 January.
    const Case cases[] = {
        {local(2025, 1, 31, 10, 0), Q::plusOneMonth, QDate(2025, 2, 28)},
        {local(2024, 1, 31, 10, 0), Q::plusOneMonth, QDate(2024, 2, 29)},
        {local(2025, 3, 31, 10, 0), Q::plusOneMonth, QDate(2025, 4, 30)},
        {local(2025, 12, 31, 23, 59), Q::tomorrow, QDate(2026, 1, 1)},
        {local(2025, 3, 14, 23, 59, 59), Q::tomorrow, QDate(2025, 3, 15)},
        {local(2025, 3, 14, 0, 0), Q::today, QDate(2025, 3, 14)},
        {local(2025, 12, 28, 9, 30), Q::plusOneWeek, QDate(2026, 1, 4)},
        {local(2025, 12, 28, 9, 30), Q::dueInOneWeek, QDate(2026, 1, 4)},
        // An instant given in UTC counts by the local day: 23:30 UTC is
        // already the next day in Copenhagen.
        {QDateTime(QDate(2025, 3, 1), QTime(23, 30), QTimeZone::utc()), Q::dueToday, QDate(2025, 3, 2)},
        // Across the spring change of clocks a week is seven calendar days.
        {local(2025, 3, 28, 23, 30), Q::plusOneWeek, QDate(2025, 4, 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        // The current time is passed in rather than read from the clock, which is what makes these
        // fixed dates possible.
        EXPECT_EQ(TaskContextMenu::quickDate(c.which, c.now), c.expected);
    }
    // The names starting with "due" write the deadline; plusOneMonth writes the scheduled date.
    EXPECT_EQ(TaskContextMenu::quickDateField(Q::dueToday), "deadline");
    EXPECT_EQ(TaskContextMenu::quickDateField(Q::plusOneMonth), "scheduled");
    // The field name becomes the key of the request and the date is written as ISO text, with no
    // time of day.
    EXPECT_EQ(TaskContextMenu::dateRequest("t1", "scheduled", QDate(2025, 2, 28)),
              (QJsonObject{{"task_id", "t1"}, {"scheduled", "2025-02-28"}}));
}

} // namespace
