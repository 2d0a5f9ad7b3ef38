/*
 * Drives the agenda, focus, archive, lists, projects and home pages against real daemons that
 * serve a small GTD tree in a temporary home. A test writes its extra files, calls start() to
 * write the common tree and launch the daemons, then builds a page and reads its model, its labels
 * or the files on disk. Pages load in the background, so a test waits for a load counter to rise
 * before it reads results. Fixture dates are computed from the current day, which keeps "today"
 * and "overdue" true whenever the tests run. The cache and the defaults outlive a single test, so
 * the fixture resets them around each one.
 */
#include "base/AppNotifications.h"
#include "data/GTDCache.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "home/AppState.h"
#include "home/HomeContentView.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "home/NavigationItem.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "review/AgendaRowDelegate.h"
#include "review/AgendaRowsModel.h"
#include "review/AgendaView.h"
#include "review/AgendaViewModel.h"
#include "review/ArchiveContentView.h"
#include "review/FocusRowDelegate.h"
#include "review/FocusRowsModel.h"
#include "review/FocusView.h"
#include "review/FocusViewModel.h"
#include "review/ListsView.h"
#include "review/ListsViewModel.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace ReviewPagesTest {

// Gives the inside of an org timestamp for the day that lies offset days from today, such as
// "2026-03-01 Sun"; a negative offset lies in the past. The C locale keeps the day name in English
// whatever language the machine uses.
QString orgDay(int offset)
{
    const QDate day = QDate::currentDate().addDays(offset);
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"));
}

// Builds a calendar file with one event. The caller passes local times, and toUTC() shifts them
// before they are formatted, because the literal Z in the format marks the value as UTC without
// converting anything.
QByteArray ics(const QString &uid, const QString &title, const QDateTime &start, const QDateTime &end)
{
    const QString format = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
    // iCalendar ends its lines with CRLF, hence the explicit \r\n instead of a plain newline.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8()
        + "\r\nSUMMARY:" + title.toUtf8() + "\r\nLOCATION:Room 4\r\nDTSTART:" + start.toUTC().toString(format).toLatin1()
        + "\r\nDTEND:" + end.toUTC().toString(format).toLatin1() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray workOrg()
{
    return "* PROJECT Launch site [1/3]\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-launch\n"
           "  :FOCUS: t\n"
           "  :END:\n"
           "** DONE Draft the outline\n"
           "** NEXT Write the landing copy\n"
           "   DEADLINE: <" + orgDay(0).toLatin1() + ">\n"
           "   :PROPERTIES:\n"
           "   :ID: task-copy\n"
           "   :END:\n"
           "** TODO Pick a host\n"
           "* PROJECT Tax return\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-tax\n"
           "  :END:\n"
           "** TODO Gather receipts\n"
           "* NEXT Renew passport\n"
           "  DEADLINE: <" + orgDay(-2).toLatin1() + ">\n"
           "  :PROPERTIES:\n"
           "  :ID: task-passport\n"
           "  :FOCUS: t\n"
           "  :END:\n"
           "* WAITING Parcel from Ann\n"
           "  SCHEDULED: <" + orgDay(0).toLatin1() + ">\n"
           "* TODO Ring the plumber :call:\n";
}

// Two archived entries, one finished task and one project, so that the archive's project filter
// has something to leave out. ARCHIVE_FILE names work.org, the file in which the restore test
// later looks for the task.
const char kArchiveOrg[] = "* DONE Quarterly report\n"
                           "CLOSED: [2026-03-01 Sun 10:00]\n"
                           ":PROPERTIES:\n"
                           ":ID:               arch-report\n"
                           ":ARCHIVE_TIME:     2026-03-01 Sun 10:05\n"
                           ":ARCHIVE_FILE:     ~/Documents/GTD/Areas/Work/work.org\n"
                           ":ARCHIVE_CATEGORY: work\n"
                           ":ARCHIVE_TODO:     DONE\n"
                           ":END:\n"
                           "* PROJECT Old website\n"
                           ":PROPERTIES:\n"
                           ":ID:               arch-site\n"
                           ":ARCHIVE_TIME:     2026-02-11 Wed 09:00\n"
                           ":ARCHIVE_FILE:     ~/Documents/GTD/Areas/Work/work.org\n"
                           ":END:\n";

// A small GTD tree and a calendar folder served by the real daemons.
class ReviewPages : public ::testing::Test
{
public:
    // Declared before the daemons so that it is destroyed after them: members go in reverse order,
    // and the daemons work on files inside this home.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    std::unique_ptr<DaemonUnderTest> bridge;

    void SetUp() override { Defaults::resetForTesting(); }
    // Runs after a failed start() as well, so either daemon may still be null. The bridge, which
    // was started last, is stopped first.
    void TearDown() override
    {
        if (bridge)
            bridge->stop();
        if (halvornd)
            halvornd->stop();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }
    // Writes the common files, then starts halvornd and, unless withBridge is false, the bridge. A
    // test that needs a config or more org files has to write them before this call. The function
    // must return void because the ASSERT macros return without a value.
    void start(bool withBridge = true)
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Sort the post\n"));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Work/work.org", workOrg()));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Archive.org", kArchiveOrg));
        const QDate today = QDate::currentDate();
        const QString calendars = ".local/share/halvorn/calendars/work/";
        // Lunch sits inside the working day, so it splits today's free time into a slot before it
        // and a slot after it.
        ASSERT_TRUE(home.writeFile(calendars + "lunch.ics", ics("lunch", "Lunch with Bo", QDateTime(today, QTime(12, 0)),
                                                               QDateTime(today, QTime(13, 0)))));
        // Starts tomorrow at 22:00 and ends at 07:00 the day after, which makes it an event with a
        // share in two days.
        ASSERT_TRUE(home.writeFile(calendars + "trip.ics",
                                   ics("trip", "Night train", QDateTime(today.addDays(1), QTime(22, 0)),
                                       QDateTime(today.addDays(2), QTime(7, 0)))));
        ASSERT_TRUE(home.writeFile(calendars + "later.ics", ics("later", "Board meeting", QDateTime(today.addDays(10), QTime(14, 0)),
                                                               QDateTime(today.addDays(10), QTime(15, 0)))));
        // Started after the whole tree is on disk, so its first read already finds every fixture
        // file.
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        if (withBridge) {
            bridge = DaemonUnderTest::bridge(home);
            ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        }
        // Drops whatever was cached before the daemons were ready, so the first page has to ask
        // them for its data.
        GTDCache::shared().clear();
    }
    // Reads a file back from the temporary home, which lets a test check what halvornd really
    // wrote and not just what a page shows.
    QString file(const char *relative) const { return QString::fromUtf8(home.readFile(relative)); }
};

// Keeps the order of the list, so comparing the result with a QStringList checks the order as well
// as the titles. The overload for tasks does the same.
QStringList titlesOf(const QList<CalendarEvent> &events)
{
    QStringList out;
    for (const CalendarEvent &e : events)
        out << e.title;
    return out;
}

QStringList titlesOf(const QList<TaskItem> &tasks)
{
    QStringList out;
    for (const TaskItem &t : tasks)
        out << t.title;
    return out;
}

// Saves a picture of the widget under the screenshot folder. The result of mkpath() is not looked
// at, since a folder that could not be made shows up as a failed save. TARSEL_SCREENSHOT_DIR has
// to be a string literal, because it is joined to "/" by the preprocessor's literal concatenation.
void screenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// What a user's double click sends: a click, then the double click.
void doubleClick(QListView *list, const QPoint &at)
{
    // The events go to the viewport, not to the list itself, because visualRect() gives its
    // positions in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Waits up to a minute until the model has published at least this many passes and is idle. The
// number counts from the model's creation, not from the call: the first load is pass 1, and a test
// that then changes the day waits for 2, then 3. It returns false on a timeout, so callers assert
// on it.
bool waitPasses(const AgendaViewModel &model, quint64 passes)
{
    return QTest::qWaitFor([&] { return model.publishedPasses() >= passes && !model.isLoading(); }, 60000);
}

// Checks each block of today's agenda against the fixture, then walks through other days and back
// to today. Every change of day starts a new load, so the expected pass number goes up by one at
// each step.
TEST_F(ReviewPages, TheAgendaShowsTheFixturesEventsAndTasksPerDay)
{
    start();
    AgendaView view;
    view.resize(720, 900);
    view.show();
    AgendaViewModel *model = view.viewModel();
    ASSERT_TRUE(waitPasses(*model, 1));
    const AgendaDay &day = model->day();
    EXPECT_TRUE(day.failures.isEmpty()) << day.failures.join(", ").toStdString();
    EXPECT_EQ(titlesOf(day.calendarEvents), QStringList{"Lunch with Bo"});
    // The free time runs from 09:00 to 18:00. Taking out lunch from 12:00 to 13:00 leaves 09:00 -
    // 12:00 and 13:00 - 18:00.
    ASSERT_EQ(day.freeTimeSlots.size(), 2);
    EXPECT_EQ(day.freeTimeSlots[0].timeRange(), "09:00 - 12:00");
    EXPECT_EQ(day.freeTimeSlots[1].timeRange(), "13:00 - 18:00");
    // The parcel is scheduled for today and also has the WAITING state, so it is expected both
    // here and under waitingFor.
    EXPECT_EQ(titlesOf(day.scheduledTasks), QStringList{"Parcel from Ann"});
    EXPECT_EQ(titlesOf(day.dueTasks), QStringList{"Write the landing copy"});
    EXPECT_EQ(titlesOf(day.overdueTasks), QStringList{"Renew passport"});
    EXPECT_EQ(titlesOf(day.callsToMake), QStringList{"Ring the plumber"});
    EXPECT_EQ(titlesOf(day.waitingFor), QStringList{"Parcel from Ann"});
    EXPECT_EQ(titlesOf(day.nextActions), (QStringList{"Write the landing copy", "Renew passport"}));
    ASSERT_EQ(day.focusProjects.size(), 1);
    // The agenda keeps the [1/3] progress cookie in the title, whereas the focus page shows the
    // same project as "Launch site".
    EXPECT_EQ(day.focusProjects[0].title, "Launch site [1/3]");
    EXPECT_EQ(titlesOf(day.focusProjects[0].nextActions), QStringList{"Write the landing copy"});
    ASSERT_EQ(day.stuckProjects.size(), 1);
    EXPECT_EQ(day.stuckProjects[0].title, "Tax return");
    EXPECT_EQ(view.rowsModel()->sectionTitles(),
              (QStringList{"FREE TIME", "FOCUS PROJECTS", "CALLS TO MAKE", "CALENDAR", "TODAY", "OVERDUE", "NEXT ACTIONS",
                           "WAITING FOR", "STUCK PROJECTS"}));
    EXPECT_TRUE(view.findChild<QLabel *>("agendaTodayCaption")->isVisible());
    EXPECT_FALSE(view.findChild<QPushButton *>("agendaToday")->isEnabled());

    // Double-clicking a task asks for it to be opened.
    QObject observer;
    QString opened;
    NotificationCenter::instance().observe(AppNotifications::openTaskWithId, &observer, [&](const Notification &n) {
        opened = n.userInfo.value("taskId").toString();
    });
    // Stays -1 when no row matches, which the assertion after the loop catches before the value is
    // used as a row.
    int overdueRow = -1;
    // Some rows carry no task, so the pointer is tested before the title is read. The loop does
    // not stop at a match and keeps the last one. Renew passport is both overdue and a next
    // action, so the row found may belong to either section, and both stand for the same task.
    for (int r = 0; r < view.rowsModel()->rowCount(); ++r)
        if (view.rowsModel()->row(r).task && view.rowsModel()->row(r).task->title == "Renew passport")
            overdueRow = r;
    ASSERT_GE(overdueRow, 0);
    const QRect rect = view.listView()->visualRect(view.rowsModel()->index(overdueRow));
    doubleClick(view.listView(), rect.center());
    // Read straight after the double click with no wait, so the notification has to be delivered
    // while the click is being handled.
    EXPECT_EQ(opened, "task-passport");

    // The night train crosses midnight: it shows on both days it covers.
    view.findChild<QToolButton *>("agendaNextDay")->click();
    ASSERT_TRUE(waitPasses(*model, 2));
    EXPECT_EQ(titlesOf(model->day().calendarEvents), QStringList{"Night train"});
    EXPECT_FALSE(view.findChild<QLabel *>("agendaTodayCaption")->isVisible());
    EXPECT_TRUE(view.findChild<QPushButton *>("agendaToday")->isEnabled());
    // A second step forward reaches the day on which the train arrives at 07:00.
    view.findChild<QToolButton *>("agendaNextDay")->click();
    ASSERT_TRUE(waitPasses(*model, 3));
    EXPECT_EQ(titlesOf(model->day().calendarEvents), QStringList{"Night train"});
    // The parcel is scheduled for today alone and must not be carried over to a later day.
    EXPECT_TRUE(model->day().scheduledTasks.isEmpty());
    // Ten days on lies outside the bridge's default week: the window follows
    // the selected day.
    model->changeDate(8);
    // The step is relative to the day shown: two clicks forward plus 8 make today + 10, the day of
    // the board meeting.
    ASSERT_TRUE(waitPasses(*model, 4));
    EXPECT_EQ(titlesOf(model->day().calendarEvents), QStringList{"Board meeting"});
    view.findChild<QPushButton *>("agendaToday")->click();
    ASSERT_TRUE(waitPasses(*model, 5));
    EXPECT_EQ(titlesOf(model->day().calendarEvents), QStringList{"Lunch with Bo"});
}

// With the bridge not running, the pass must still be published. The tasks come from halvornd and
// are shown, and the failure text names the calendar part.
TEST_F(ReviewPages, AnAgendaWithoutTheBridgeNamesTheCalendarAndShowsTheRest)
{
    start(false);
    AgendaView view;
    view.show();
    ASSERT_TRUE(waitPasses(*view.viewModel(), 1));
    EXPECT_TRUE(view.viewModel()->day().calendarEvents.isEmpty());
    // With no calendar answer the free time is unknown, so no slot is offered, not even the full
    // 09:00 - 18:00.
    EXPECT_TRUE(view.viewModel()->day().freeTimeSlots.isEmpty());
    EXPECT_TRUE(view.failureText().contains("CALENDAR")) << view.failureText().toStdString();
    EXPECT_EQ(titlesOf(view.viewModel()->day().overdueTasks), QStringList{"Renew passport"});
}

// Follows a change through the whole loop: a click on a star, the write to work.org, and the
// reload that takes the row away. The file is read after the page has reloaded, when the write
// must already be done.
TEST_F(ReviewPages, FocusListsAndChangesGoThroughHalvornd)
{
    start(false);
    QObject observer;
    int announcements = 0;
    NotificationCenter::instance().observe(gtdDataDidChange, &observer, [&](const Notification &) { ++announcements; });
    FocusView view;
    view.resize(720, 640);
    view.show();
    FocusViewModel *model = view.viewModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->publishedLoads() >= 1 && !model->isLoading(); }, 60000));
    ASSERT_EQ(model->focusAreas().size(), 1);
    EXPECT_EQ(model->focusAreas()[0].projects[0].title, "Launch site");
    EXPECT_EQ(model->focusAreas()[0].projects[0].taskCount, 3);
    EXPECT_EQ(model->focusAreas()[0].projects[0].doneCount, 1);
    ASSERT_EQ(model->focusTasks().size(), 1);
    EXPECT_EQ(model->focusTasks()[0].title, "Renew passport");
    EXPECT_EQ(model->totalTasks(), 3);
    EXPECT_EQ(view.findChild<QLabel *>("focusSubtitle")->text(), "1 project · 3 tasks");

    // A double click opens the task in the editor at its heading.
    FocusRowsModel *rows = view.rowsModel();
    const int taskRow = rows->indexOfFocusTask("task-passport");
    ASSERT_GE(taskRow, 0);
    const QModelIndex index = rows->index(taskRow);
    QString editedFile;
    qint64 editedLine = 0;
    // Replaces the opener for the whole process, and the lambda refers to local variables. It is
    // therefore reset right after the double click, with no assertion in between that could return
    // early and leave it installed.
    GTDOps::setEditorOpener([&](const QString &path, qint64 line) {
        editedFile = path;
        editedLine = line;
    });
    // The delegate works out where the title and the star lie within a row, so the click hits the
    // title and does not toggle the star.
    doubleClick(view.listView(), FocusRowDelegate::parts(index, view.listView()->visualRect(index)).title.center());
    GTDOps::setEditorOpener({});
    // Just the end of the path is compared, because the temporary home in front of it differs
    // between runs.
    EXPECT_TRUE(editedFile.endsWith("/Documents/GTD/Areas/Work/work.org")) << editedFile.toStdString();
    EXPECT_EQ(editedLine, 18);

    // The star of the focus task clears its FOCUS property in the file.
    const QRect star = FocusRowDelegate::parts(index, view.listView()->visualRect(index)).star;
    // Taken before the click, so the wait needs a load that finished after it and cannot be met by
    // the first one.
    const quint64 loads = model->publishedLoads();
    QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, star.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->publishedLoads() > loads && model->focusTasks().isEmpty(); }, 60000));
    const QString work = file("Documents/GTD/Areas/Work/work.org");
    // The file started with two FOCUS properties, one on the project and one on the passport task,
    // so exactly one must be left.
    EXPECT_EQ(work.count(":FOCUS: t"), 1) << work.toStdString(); // the project keeps its own
    EXPECT_TRUE(work.startsWith("* PROJECT Launch site [1/3]\n")) << work.toStdString();
    EXPECT_GE(announcements, 1);

    // The project's star takes the project out of focus: the empty state.
    const int projectRow = rows->indexOfProject("proj-launch");
    ASSERT_GE(projectRow, 0);
    const QModelIndex pIndex = rows->index(projectRow);
    QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {},
                      FocusRowDelegate::parts(pIndex, view.listView()->visualRect(pIndex)).star.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.showsEmptyState(); }, 60000));
    EXPECT_FALSE(file("Documents/GTD/Areas/Work/work.org").contains(":FOCUS:"));
}

// Narrows the archive by filter and by search, restores one entry, and then tries to restore one
// that does not exist.
TEST_F(ReviewPages, RestoringAnArchivedTaskPutsItBackInItsFile)
{
    start(false);
    ArchiveContentView view;
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.finishedLoads() >= 1 && !view.isLoading(); }, 60000));
    ASSERT_EQ(view.archivedItems().size(), 2);
    view.setSelectedFilter(ArchiveFilter::projects);
    ASSERT_EQ(view.filteredItems().size(), 1);
    EXPECT_EQ(view.filteredItems()[0].title, "Old website");
    view.setSelectedFilter(ArchiveFilter::all);
    // A text that matches neither entry brings up the empty state, with the footer at "0 items".
    // The search for "report" below checks the singular "1 item".
    view.setSearchText("zebra");
    EXPECT_EQ(view.findChild<QLabel *>("archiveEmptyTitle")->text(), "No matching items");
    EXPECT_EQ(view.findChild<QLabel *>("archiveFooter")->text(), "0 items");
    view.setSearchText("report");
    ASSERT_EQ(view.filteredItems().size(), 1);
    EXPECT_EQ(view.findChild<QLabel *>("archiveFooter")->text(), "1 item");

    // Kept so the restored task can be shown to have been added at the end: the new content must
    // begin with the old content, byte for byte.
    const QString before = file("Documents/GTD/Areas/Work/work.org");
    const quint64 loads = view.finishedLoads();
    view.restoreItem(view.filteredItems()[0]);
    // Waiting for the shorter list as well as a new load makes sure that the load seen is one that
    // already reflects the restore.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.finishedLoads() > loads && view.archivedItems().size() == 1; }, 60000));
    const QString after = file("Documents/GTD/Areas/Work/work.org");
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString(); // nothing else of the file changed
    EXPECT_TRUE(after.contains("* DONE Quarterly report")) << after.toStdString();
    EXPECT_FALSE(file("Documents/GTD/Archive.org").contains("Quarterly report"));
    EXPECT_TRUE(view.errorText().isEmpty());

    // An entry halvornd no longer has stays listed and the failure is named.
    ArchivedItem gone;
    // Both ids are set to the same unknown value, so the entry cannot be found by either of them.
    gone.id = gone.taskId = "no-such-entry";
    gone.title = "Ghost";
    view.restoreItem(gone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.errorText().isEmpty(); }, 60000));
    EXPECT_TRUE(view.errorText().contains("Ghost"));
}

// The target list is set before the view exists, which covers a page opened by a request from
// elsewhere. The view takes the request up without any wait and clears it, so it is not acted on
// twice.
TEST_F(ReviewPages, ListsCountTheirItemsAndOpenTheAgenda)
{
    start();
    AppState state;
    state.setTargetListFilter(QStringLiteral("agenda"));
    ListsView view(std::nullopt, &state);
    view.resize(1000, 700);
    view.show();
    EXPECT_EQ(view.selectedList(), GTDListType::agenda);
    EXPECT_FALSE(state.targetListFilter().has_value());
    ASSERT_NE(qobject_cast<AgendaView *>(view.content()), nullptr);
    ListsViewModel *model = view.viewModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->finishedLoads() >= 1; }, 60000));
    // Launch site and Tax return are the projects, and the second is the stuck one. The archived
    // "Old website" is not counted.
    EXPECT_EQ(model->count(GTDListType::projects).value, 2);
    EXPECT_EQ(model->count(GTDListType::stuckProjects).value, 1);
    EXPECT_EQ(model->count(GTDListType::nextActions).value, 2);
    EXPECT_EQ(model->count(GTDListType::waitingFor).value, 1);
    EXPECT_EQ(model->count(GTDListType::overdue).value, 1);
    EXPECT_EQ(model->count(GTDListType::agenda).value, 2);
    // An unknown count becomes "-1", while the label shows a dash for one, so this comparison
    // fails if the number was never loaded.
    EXPECT_EQ(view.findChild<QLabel *>("listsDone")->text(), QString::number(model->doneTasks().value.value_or(-1)));
    // The footer's Total and All Tasks give one figure: the eight tasks
    // (one done), not the projects' headings.
    EXPECT_EQ(model->count(GTDListType::allTasks).value, 8);
    // Seven tasks come from work.org: the outline, the copy, the host, the receipts, the passport,
    // the parcel and the plumber. The post in Inbox.org makes eight, and the archive adds none.
    EXPECT_EQ(view.findChild<QLabel *>("listsTotal")->text(), QStringLiteral("8"));

    // A list named while the page is open is opened at once and the
    // request cleared; a target that names no list is cleared and changes
    // nothing.
    state.setTargetListFilter(QStringLiteral("overdue"));
    EXPECT_EQ(view.selectedList(), GTDListType::overdue);
    EXPECT_FALSE(state.targetListFilter().has_value());
    state.setTargetListFilter(QStringLiteral("Overdue"));
    EXPECT_EQ(view.selectedList(), GTDListType::overdue);
    EXPECT_FALSE(state.targetListFilter().has_value());
}

// A reminder list mirrored into the tree is a project: stuck when it holds
// no NEXT task, as an ordinary project is. A mirror file left for a list no
// longer enabled is not one the project lists show. The Lists page's badge,
// its Stuck Projects list and the agenda's stuck block count the same two.
TEST_F(ReviewPages, StuckProjectsCountMirroredListsInTheBadgeTheListAndTheAgenda)
{
    // Only Groceries is enabled, which is what separates the two mirror files written next. All
    // three files must be in place before start().
    ASSERT_TRUE(home.writeFile(".config/halvorn/config.yaml", "integrations:\n"
                                                             "    reminders:\n"
                                                             "        enabled: true\n"
                                                             "        enabled_lists:\n"
                                                             "            - Groceries\n"));
    ASSERT_TRUE(home.writeFile("Documents/GTD/Reminders/Groceries.org", "#+TITLE: Groceries\n"
                                                                         "#+HALVORN_MIRROR: reminders\n"
                                                                         "#+HALVORN_LIST_ID: list-groceries\n"
                                                                         "* PROJECT Groceries\n"
                                                                         "** TODO Oat milk\n"));
    ASSERT_TRUE(home.writeFile("Documents/GTD/Reminders/old_errands.org", "#+TITLE: Old errands\n"
                                                                           "#+HALVORN_MIRROR: reminders\n"
                                                                           "#+HALVORN_LIST_ID: list-old-errands\n"
                                                                           "* PROJECT Old errands\n"
                                                                           "** TODO Return the drill\n"));
    start(false);

    ListsView lists(GTDListType::stuckProjects);
    lists.resize(1000, 700);
    lists.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists.viewModel()->finishedLoads() >= 1; }, 60000));
    // Launch site, Tax return and Groceries make three; a fourth would mean that Old errands had
    // slipped in. Without Launch site, which has a NEXT task, two stuck ones remain.
    EXPECT_EQ(lists.viewModel()->count(GTDListType::projects).value, 3);
    EXPECT_EQ(lists.viewModel()->count(GTDListType::stuckProjects).value, 2);

    ProjectsView stuckList(true);
    stuckList.resize(1000, 700);
    stuckList.show();
    // The projects and the reminder lists arrive in separate loads. Both are awaited, because
    // which mirrored projects belong in the list depends on the enabled reminder lists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuckList.viewModel()->hasLoaded() && stuckList.hasLoadedReminderLists(); },
                                60000));
    QStringList listed;
    for (const ProjectItem &project : stuckList.sidebar()->filteredProjects())
        listed << project.title;
    // Sorted because the test is about which projects are listed, not about the order the page
    // gives them.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Groceries", "Tax return"}));

    AgendaView agenda;
    agenda.resize(720, 900);
    agenda.show();
    ASSERT_TRUE(waitPasses(*agenda.viewModel(), 1));
    QStringList inAgenda;
    for (const ProjectInfo &project : agenda.viewModel()->day().stuckProjects)
        inAgenda << project.title;
    inAgenda.sort();
    EXPECT_EQ(inAgenda, (QStringList{"Groceries", "Tax return"}));
}

// Home's Stuck Projects counts what the Lists page counts, the mirrored
// reminder list included, but never an evergreen project, which the Lists
// page and the agenda still count.
TEST_F(ReviewPages, HomeCountsTheMirroredListStuckAndLeavesEvergreenProjectsOut)
{
    ASSERT_TRUE(home.writeFile(".config/halvorn/config.yaml", "integrations:\n"
                                                             "    reminders:\n"
                                                             "        enabled: true\n"
                                                             "        enabled_lists:\n"
                                                             "            - Errands\n"));
    ASSERT_TRUE(home.writeFile("Documents/GTD/Reminders/errands.org", "#+TITLE: Errands\n"
                                                                       "#+HALVORN_MIRROR: reminders\n"
                                                                       "#+HALVORN_LIST_ID: list-errands\n"
                                                                       "* PROJECT Errands\n"
                                                                       "** TODO Post the letter\n"));
    // Garden upkeep has no NEXT task, so it would be stuck like any other project; its EVERGREEN
    // property is the one thing that keeps it off Home.
    ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Home/home.org", "* PROJECT Garden upkeep\n"
                                                                    "  :PROPERTIES:\n"
                                                                    "  :EVERGREEN: t\n"
                                                                    "  :END:\n"
                                                                    "** TODO Mow the lawn\n"));
    start();

    ListsView lists(GTDListType::stuckProjects);
    lists.resize(1000, 700);
    lists.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists.viewModel()->finishedLoads() >= 1; }, 60000));
    // Tax return, Errands and Garden upkeep. Home is expected to show the first two.
    EXPECT_EQ(lists.viewModel()->count(GTDListType::stuckProjects).value, 3);

    AppState state;
    // The callback for navigation does nothing, as the test never leaves the page.
    HomeContentView page(&state, [](NavigationItem) {});
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.viewModel()->loadsPublished() >= 1; }, 60000));
    QStringList stuck;
    for (const ProjectInfo &project : page.viewModel()->snapshot().stuckProjects)
        stuck << project.title;
    stuck.sort();
    EXPECT_EQ(stuck, (QStringList{"Errands", "Tax return"}));
    QStringList rows;
    // Rows of other kinds are skipped, and the project is tested before it is read. Comparing with
    // the snapshot's titles shows that each stuck project gets exactly one row.
    for (const HomeRow &row : page.rowsModel()->rows())
        if (row.kind == HomeRow::Kind::StuckProject && row.project)
            rows << row.project->title;
    rows.sort();
    EXPECT_EQ(rows, stuck);
}

// Takes a picture of three pages in each theme, six files in all. Each page lives in its own
// block, so its host is gone before the next page is built.
TEST_F(ReviewPages, ScreenshotsInBothThemes)
{
    start();
    // Outlives every host below, since each of them is given a pointer to it.
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        // Set before the pages are built, so they are created with the theme already in place.
        themes.setTheme(themes.theme(QLatin1String(id)));
        const QString theme = QLatin1String(id);
        {
            // Declared before the host so that it is destroyed after it, as the view inside keeps
            // working with this state.
            AppState state;
            state.setTargetListFilter(QStringLiteral("agenda"));
            auto *lists = new ListsView(std::nullopt, &state);
            ThemeAwareView host(lists, &themes);
            host.resize(1100, 900);
            host.show();
            auto *agenda = qobject_cast<AgendaView *>(lists->content());
            ASSERT_NE(agenda, nullptr);
            ASSERT_TRUE(waitPasses(*agenda->viewModel(), 1));
            // The sidebar's counts load separately from the agenda, so both waits are needed for a
            // complete picture.
            ASSERT_TRUE(QTest::qWaitFor([&] { return lists->viewModel()->finishedLoads() >= 1; }, 60000));
            // Lets pending layout and paint events run first, so the picture shows the loaded
            // content.
            QApplication::processEvents();
            screenshot(&host, "review-lists-agenda-" + theme);
        }
        {
            auto *focus = new FocusView;
            ThemeAwareView host(focus, &themes);
            host.resize(760, 560);
            host.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return focus->viewModel()->publishedLoads() >= 1 && !focus->viewModel()->isLoading(); },
                                        60000));
            // Toggled after the load has finished, because the project's row does not exist before
            // that.
            focus->rowsModel()->toggleProject("proj-launch");
            QApplication::processEvents();
            screenshot(&host, "review-focus-" + theme);
        }
        {
            auto *archive = new ArchiveContentView;
            ThemeAwareView host(archive, &themes);
            host.resize(760, 480);
            host.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return archive->finishedLoads() >= 1 && !archive->isLoading(); }, 60000));
            QApplication::processEvents();
            screenshot(&host, "review-archive-" + theme);
        }
    }
}

} // namespace ReviewPagesTest
