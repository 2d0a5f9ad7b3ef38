/*
 * Drives the areas view, its dashboards and its edit sheets against a halvornd process that works
 * on a temporary home directory. Each test starts from the same config.yaml and org files, acts
 * through widgets, view methods or direct operations, waits for the result by polling, and then
 * compares the bytes on disk, the daemon's replies or the loaded view models. The fixture writes
 * the files first, starts halvornd on them, and opens the view last, since the view fills itself
 * from the daemon. Preferences, the cache, the delegate store and the theme are process-wide, so
 * what one test leaves there could reach the next unless it is reset.
 */
#include "areas/AreaDashboard.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaEditSheet.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaSave.h"
#include "areas/AreaStandaloneList.h"
#include "areas/AreaTab.h"
#include "areas/AreaListModel.h"
#include "areas/AreaTabButton.h"
#include "areas/AreasView.h"
#include "areas/AreasViewModel.h"
#include "areas/ProjectEditSheet.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/GTDQuickCapture.h"
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "base/L.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/SavedPicture.h"
#include "support/ShownInTheme.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace areas_e2e {

// Several tests search this text literally, so quoting, case and spacing matter. The lower-case
// "work" is the id and appears again as Sam's area_id, while the capitalised "Work" is a name and
// a calendar. Sort orders run 10, 20, 30, the same steps the reorder test expects back after a
// move. Work alone has a description, a calendar and a delegate; Home's lack of a delegate is what
// hides a card in the overview test.
const QByteArray configYaml = R"(areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        icon: "💼"
        color: "#3366FF"
        sort_order: 10
        description: "Day job"
        calendars: ["Work"]
    -   id: "home"
        name: "Home"
        dir: "Areas/Home"
        icon: "🏠"
        sort_order: 20
    -   id: "health"
        name: "Health"
        dir: "Areas/Health"
        icon: "🏃"
        sort_order: 30
delegates:
    -   id: "sam"
        name: "Sam"
        area_id: "work"
)";

// The bank task belongs to work through its AREA property although it lies outside Areas/Work. It
// therefore shows among work's standalone tasks, and a rename of the area has to rewrite it. The
// milk task has no area and must stay out of both.
const QByteArray inbox = "* TODO Call the bank\n"
                         "  :PROPERTIES:\n"
                         "  :ID: task-bank\n"
                         "  :AREA: work\n"
                         "  :END:\n"
                         "* TODO Buy milk\n";

// The numbers asserted later come from here: the cookie [1/2] matches one DONE task out of two,
// and the effort 1:30 gives 90 minutes. The tax project carries the older ONGOING property and no
// EVERGREEN. The badge task stands at the top level, outside both projects. Some tests cut this
// text at its headings and compare the pieces byte for byte, so a changed heading or indent breaks
// them.
const QByteArray workFile = "#+TITLE: Work\n"
                            "* PROJECT Launch site [1/2]\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-launch\n"
                            "  :OUTCOME: The site is live\n"
                            "  :END:\n"
                            "** NEXT Write the landing copy\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-copy\n"
                            "   :Effort: 1:30\n"
                            "   :END:\n"
                            "** DONE Pick a host\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-host\n"
                            "   :END:\n"
                            "* PROJECT Tax return\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-tax\n"
                            "  :ONGOING: t\n"
                            "  :END:\n"
                            "* NEXT Renew the badge\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-badge\n"
                            "  :END:\n";

// One project and no task at all, so Home's Tasks tab starts empty. The project is also the target
// when a task is moved across areas by its id, proj-fence.
const QByteArray homeFile = "#+TITLE: Home\n"
                            "* PROJECT Paint the fence\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-fence\n"
                            "  :END:\n";

// Gives each test its own home, daemon and window. GoogleTest runs TearDown even when an ASSERT
// stops SetUp, so TearDown has to cope with members that are still empty; resetting an empty
// pointer does nothing.
class AreasEndToEnd : public ::testing::Test
{
protected:
    // Declared before the daemon and the window, so it is destroyed after them and the directory
    // outlasts whatever still uses it.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    // A plain pointer, handed to the window in SetUp and not deleted by the fixture. It must not
    // be used once the window is reset.
    AreasView *view = nullptr;
    std::unique_ptr<ThemeAwareView> window;

    // The order matters: clean shared state, then files, then the daemon that reads them, then the
    // delegates fetched from that daemon, then the view. The test body starts after the first
    // dashboard has loaded, so tests may read its data without waiting.
    void SetUp() override
    {
        // The selected tab and the tab order live in these defaults. Without the reset, a test
        // that moved tabs would decide how the next one opens.
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), configYaml));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), workFile));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/home.org"), homeFile));
        // Health gets a directory but no org file, so the view also has to list an area that holds
        // nothing.
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Documents/GTD/Areas/Health"))));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        // A daemon that failed to start ends the test here with its own error text, not later with
        // a timeout that says nothing about the cause.
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        DelegateStore::shared().loadFromDaemon();
        view = new AreasView;
        window = std::make_unique<ThemeAwareView>(view);
        window->resize(1200, 780);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The list arrives asynchronously. Three is the number of areas in configYaml, so a change
        // there has to be followed here.
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->viewModel()->areas().size() == 3; }, 20000));
        // Areas being listed does not mean the first one's projects and tasks are there; that is a
        // load of its own.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    }

    // The window goes first, so the widgets are gone before their daemon stops and before the
    // cache and defaults they read are emptied.
    void TearDown() override
    {
        window.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        // The picture test ends on the light theme; this puts back the theme that the other tests
        // run with.
        ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
        Defaults::resetForTesting();
    }

    // Tells whether the data on the dashboard belongs to the selected area. Not loading is not
    // enough by itself, since that also holds for a model whose load has not begun; the id of the
    // last loaded area must match too. With no dashboard, as after selecting an unknown id, the
    // answer is false, so polling it never dereferences null.
    bool dashboardReady() const
    {
        AreaDashboard *dashboard = view->dashboard();
        return dashboard && !dashboard->viewModel()->isLoading()
               && dashboard->viewModel()->lastLoadedAreaId() == view->selectedAreaId();
    }

    // Reads from disk at each call, so it can be polled until a write by halvornd shows up. Paths
    // are relative to Documents/GTD.
    QByteArray file(const QString &relative) const { return home.readFile(QStringLiteral("Documents/GTD/") + relative); }
    QByteArray config() const { return home.readFile(QStringLiteral(".config/halvorn/config.yaml")); }

    // The order the view model holds at this moment. It can run ahead of what is stored, so tests
    // that need the stored order ask configuredAreas() as well.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const AreaInfo &area : view->viewModel()->areas())
            ids.append(area.id);
        return ids;
    }

    // The configured areas as halvornd serves them now, in its order.
    QList<QJsonObject> configuredAreas() const
    {
        // Asks halvornd directly and passes by the view model and its data, which is how the
        // reorder and focus tests tell a stored change from one that is merely displayed.
        const QJsonObject reply = halvornd->query(
            {{QStringLiteral("module"), QStringLiteral("config")},
             {QStringLiteral("cmd"), QStringLiteral("areas")},
             {QStringLiteral("params"), QJsonObject{{QStringLiteral("action"), QStringLiteral("list")}}}});
        QList<QJsonObject> list;
        for (const QJsonValue &value : reply.value(QStringLiteral("data")).toArray())
            list.append(value.toObject());
        return list;
    }

    // Finds a project by exact title in the data loaded last and returns a copy, which stays valid
    // when the dashboard reloads. The result is empty if the title is not there, for instance
    // until a rename has been reloaded; callers that dereference it at once rely on the title
    // being in the fixture files.
    std::optional<DashboardProject> dashboardProject(const QString &title) const
    {
        for (const DashboardProject &p : view->dashboard()->viewModel()->data().projects)
            if (p.title == title)
                return p;
        return std::nullopt;
    }

    // The picture saved for people to look at, read back for the test.
    SavedPicture saveShot(QWidget *widget, const QString &name) const
    {
        // The check below is an EXPECT because ASSERT returns without a value and cannot be used
        // in a function that returns one.
        SavedPicture shot(widget, QStringLiteral(TARSEL_SCREENSHOT_DIR), name);
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        return shot;
    }
};

// Checks the starting state that the other tests build on: which tasks count for a project, which
// for the area alone, and that switching areas switches the data.
TEST_F(AreasEndToEnd, ListsTheAreasAndShowsTheFirstAreasDashboard)
{
    EXPECT_EQ(shownIds(), (QStringList{QStringLiteral("work"), QStringLiteral("home"), QStringLiteral("health")}));
    const AreaInfo &work = view->viewModel()->areas().first();
    // The project count comes from work.org and the delegate's name from the delegates section,
    // joined to the area through area_id.
    EXPECT_EQ(work.projectCount, 2);
    EXPECT_EQ(work.delegate, QStringLiteral("Sam"));
    EXPECT_EQ(view->selectedAreaId(), QStringLiteral("work"));

    const DashboardData &data = view->dashboard()->viewModel()->data();
    ASSERT_EQ(data.projects.size(), 2);
    const auto launch = dashboardProject(QStringLiteral("Launch site"));
    ASSERT_TRUE(launch);
    // Both tasks count, the finished one included. The effort is 60 + 30 = 90 minutes from the
    // copy task, as the host task has none.
    EXPECT_EQ(launch->taskCount, 2);
    EXPECT_EQ(launch->doneCount, 1);
    EXPECT_EQ(launch->totalEffortMinutes(), 90);
    QStringList standalone;
    for (const DashboardTask &task : data.standaloneTasks)
        standalone.append(task.title);
    // The area file's own task comes first and the inbox task tied to it by AREA second. "Buy
    // milk" is missing because it names no area.
    EXPECT_EQ(standalone, (QStringList{QStringLiteral("Renew the badge"), QStringLiteral("Call the bank")}));
    ASSERT_EQ(view->dashboard()->viewModel()->delegates().size(), 1);

    // Another area gets a dashboard of its own with that area's data only.
    view->selectArea(QStringLiteral("home"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    ASSERT_EQ(view->dashboard()->viewModel()->data().projects.size(), 1);
    EXPECT_EQ(view->dashboard()->viewModel()->data().projects.first().title, QStringLiteral("Paint the fence"));

    // An id that names no area shows the placeholder until a row is chosen.
    view->selectArea(QStringLiteral("gone"));
    EXPECT_EQ(view->dashboard(), nullptr);
}

// Covers both halves of a reorder: the list changes before halvornd has answered, and the new
// positions then reach the daemon and config.yaml.
TEST_F(AreasEndToEnd, ReorderingStoresEveryAreasSortOrder)
{
    // Dropping an area on itself, or moving an id that is not in the list, is refused with false.
    EXPECT_FALSE(view->reorderArea(QStringLiteral("work"), QStringLiteral("work")));
    EXPECT_FALSE(view->reorderArea(QStringLiteral("nothing"), QStringLiteral("work")));
    // Moving down the list puts the area behind its target: work, home, health becomes home,
    // health, work.
    ASSERT_TRUE(view->reorderArea(QStringLiteral("work"), QStringLiteral("health")));
    // The list shows the new order at once.
    EXPECT_EQ(shownIds(), (QStringList{QStringLiteral("home"), QStringLiteral("health"), QStringLiteral("work")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const auto areas = configuredAreas();
            // The size is tested first so that the indexes below it are valid. All three orders
            // are handed out again by position: home goes from 20 to 10, health from 30 to 20, and
            // work from 10 to 30.
            return areas.size() == 3 && areas.at(0).value(QStringLiteral("id")).toString() == u"home"
                   && areas.at(2).value(QStringLiteral("id")).toString() == u"work"
                   && areas.at(2).value(QStringLiteral("sort_order")).toInteger() == 30;
        },
        20000));
    const auto areas = configuredAreas();
    EXPECT_EQ(areas.at(0).value(QStringLiteral("sort_order")).toInteger(), 10);
    EXPECT_EQ(areas.at(1).value(QStringLiteral("sort_order")).toInteger(), 20);
    // The blocks in the file are reordered too, not just their numbers. The search is
    // case-sensitive and finds the first match, so it meets the quoted ids before Sam's area_id
    // further down.
    ASSERT_TRUE(QTest::qWaitFor([this] { return config().indexOf("\"home\"") < config().indexOf("\"work\""); }, 20000));
    // The choice stays with the area that was chosen.
    EXPECT_EQ(view->selectedAreaId(), QStringLiteral("work"));
    // The drop on a row asks for the same move.
    ASSERT_TRUE(view->listModel()->dropArea(QStringLiteral("work"), QStringLiteral("home")));
    EXPECT_EQ(shownIds(), (QStringList{QStringLiteral("work"), QStringLiteral("home"), QStringLiteral("health")}));
}

// Changing an area's name changes its id as well, so one save touches the area entry, the
// delegate's area_id, the AREA properties in org files, and the selection in the view.
TEST_F(AreasEndToEnd, RenamingAnAreaRewritesConfigurationAndOrgFiles)
{
    const QByteArray workBefore = file(QStringLiteral("Areas/Work/work.org"));
    auto *sheet = qobject_cast<AreaEditSheet *>(view->dashboard()->openEditArea());
    ASSERT_TRUE(sheet);
    // The sheet is deleted after a successful save. The guard turns null then, which serves as the
    // sign of success and keeps the test from touching a dead pointer.
    QPointer<AreaEditSheet> guard(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("areaEditDelegate"))->text(), QStringLiteral("Sam"));
    // Checked for null before the next line uses it; the toggle is looked up by the calendar's
    // name.
    ASSERT_TRUE(sheet->calendarToggle(QStringLiteral("Work")));
    EXPECT_TRUE(sheet->calendarToggle(QStringLiteral("Work"))->isChecked());

    // A name whose id another area has is refused and nothing is written.
    const QByteArray configBefore = config();
    // Ids are formed without regard to case, so "HOME" collides with the existing id home although
    // no area has that exact name.
    sheet->nameField()->setText(QStringLiteral("HOME"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorLabel()->isVisible(); }, 5000));
    // A refused save leaves the same sheet open, and the test goes on to correct the name in it.
    EXPECT_TRUE(guard);
    EXPECT_EQ(config(), configBefore);

    sheet->nameField()->setText(QStringLiteral("Day Job"));
    sheet->descriptionField()->setText(QStringLiteral("The paid one"));
    sheet->calendarToggle(QStringLiteral("Work"))->setChecked(false);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // On a timeout the sheet still exists and its error text explains why; on success the guard is
    // null, so the label must not be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000))
        << (guard ? guard->errorLabel()->text().toStdString() : std::string());

    // The AREA properties name the new id; every other byte is as it was.
    QByteArray expectedInbox = inbox;
    // One line of the inbox changes. The comparison covers the whole file, so a reformatted drawer
    // or a touched "Buy milk" would fail it.
    expectedInbox.replace(":AREA: work\n", ":AREA: day-job\n");
    EXPECT_EQ(file(QStringLiteral("Inbox.org")), expectedInbox);
    // Nothing in work.org names the area id, so it stays as it was. It is also read from its old
    // path: the rename changes the id and leaves the directory Areas/Work where it is.
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workBefore);
    const QByteArray yaml = config();
    // Both the quoted and the bare form are accepted, as they mean the same in YAML. The old id is
    // likewise ruled out in both forms.
    EXPECT_TRUE(yaml.contains("id: \"day-job\"") || yaml.contains("id: day-job")) << yaml.toStdString();
    EXPECT_TRUE(yaml.contains("The paid one")) << yaml.toStdString();
    EXPECT_FALSE(yaml.contains("\"work\"") || yaml.contains("id: work\n")) << yaml.toStdString();
    EXPECT_TRUE(yaml.contains("area_id: \"day-job\"") || yaml.contains("area_id: day-job")) << yaml.toStdString();
    // Sam's area_id must follow the rename, and unchecking the one calendar must remove it from
    // the list.
    EXPECT_FALSE(yaml.contains("calendars: [\"Work\"]")) << yaml.toStdString();

    // The list follows the new id and keeps the renamed area chosen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shownIds().contains(QStringLiteral("day-job")); }, 20000));
    // "Day Job" becomes day-job. Had the selection kept the old id, it would name no area and the
    // dashboard would give way to the placeholder.
    EXPECT_EQ(view->selectedAreaId(), QStringLiteral("day-job"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->dashboard() && dashboardReady(); }, 20000));
    EXPECT_EQ(view->dashboard()->area().name, QStringLiteral("Day Job"));
    EXPECT_EQ(view->dashboard()->viewModel()->data().projects.size(), 2);
    // The delegate store is looked up by the new id, so it must have been refreshed along with the
    // configuration.
    EXPECT_EQ(DelegateStore::shared().delegateForArea(QStringLiteral("day-job"))->name, QStringLiteral("Sam"));
}

// A rename the org files cannot follow (one file halvornd cannot replace:
// its name leaves no room for the temporary file beside it) changes nothing:
// not the files renamed before it, not the configuration.
TEST_F(AreasEndToEnd, ARenameTheOrgFilesCannotFollowChangesNothing)
{
    // The name is 240 + 4 = 244 characters, which fits the usual limit of 255 bytes and leaves 11
    // for whatever a temporary name adds.
    const QString stuck = QString(240, u'z') + QStringLiteral(".org");
    // The task carries AREA: work, so the rename cannot skip this file.
    const QByteArray stuckBytes = "* TODO Long named\n  :PROPERTIES:\n  :ID: task-long\n  :AREA: work\n  :END:\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/") + stuck, stuckBytes));
    const QByteArray configBefore = config();
    // A copy of the area as the view model holds it. The assertion after the loop catches the case
    // where no id matched and the copy stayed empty.
    AreaInfo work;
    for (const AreaInfo &area : view->viewModel()->areas())
        if (area.id == QLatin1String("work"))
            work = area;
    ASSERT_EQ(work.id, QStringLiteral("work"));

    // Called without a sheet, so the result comes back directly and nothing has to be polled. The
    // name is the one value that differs; description, icon and calendars are passed as they are.
    const AreaSave::Result result =
        AreaSave::perform(work, {QStringLiteral("Day Job"), work.description, work.icon, work.calendars});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // The inbox could be rewritten before the long-named file fails, so its old bytes show that a
    // partial rename was undone or not begun. Comparing as std::string makes a mismatch print as
    // text.
    EXPECT_EQ(file(QStringLiteral("Inbox.org")).toStdString(), inbox.toStdString());
    EXPECT_EQ(file(stuck), stuckBytes);
    EXPECT_EQ(config().toStdString(), configBefore.toStdString());
    // The delegate must still be found under the old id, in step with the unchanged configuration.
    EXPECT_EQ(DelegateStore::shared().delegateForArea(QStringLiteral("work"))->name, QStringLiteral("Sam"));
}

// The id derives from the name, so a save that leaves the name alone must leave the id and the
// AREA properties alone too.
TEST_F(AreasEndToEnd, EditingOnlyTheDescriptionSendsNoRename)
{
    const QByteArray inboxBefore = file(QStringLiteral("Inbox.org"));
    auto *sheet = qobject_cast<AreaEditSheet *>(view->dashboard()->openEditArea());
    QPointer<AreaEditSheet> guard(sheet);
    sheet->descriptionField()->setText(QStringLiteral("Still the day job"));
    sheet->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000));
    EXPECT_TRUE(config().contains("Still the day job"));
    // The quoted lower-case form is the id, so finding it shows that the area was not renamed.
    EXPECT_TRUE(config().contains("\"work\""));
    EXPECT_EQ(file(QStringLiteral("Inbox.org")), inboxBefore);

    // A save that changes nothing closes without writing.
    const QByteArray configBefore = config();
    // The second sheet should start from the reloaded area. Opened too early, it could still hold
    // the old description.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->dashboard() && dashboardReady(); }, 20000));
    sheet = qobject_cast<AreaEditSheet *>(view->dashboard()->openEditArea());
    guard = sheet;
    sheet->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    EXPECT_EQ(config(), configBefore);
}

// Follows one project from the sheet's loaded values to the file and back to the dashboard. The
// file checks split it in two: the changed head of the project, and the rest, which must be
// identical.
TEST_F(AreasEndToEnd, EditingAProjectFromTheDashboardWritesOnlyWhatChanged)
{
    const auto launch = dashboardProject(QStringLiteral("Launch site"));
    ASSERT_TRUE(launch);
    auto *sheet = qobject_cast<ProjectEditSheet *>(view->dashboard()->openEditProject(*launch));
    ASSERT_TRUE(sheet);
    QPointer<ProjectEditSheet> guard(sheet);
    // The sheet fetches the project after it opens, so its fields mean nothing until loading ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    ASSERT_TRUE(sheet->loaded());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Launch site"));
    EXPECT_EQ(sheet->outcomeField()->toPlainText(), QStringLiteral("The site is live"));
    EXPECT_EQ(sheet->areaPicker()->currentData().toString(), QStringLiteral("work"));
    EXPECT_FALSE(sheet->evergreenToggle()->isChecked());

    // An empty title disables saving, and typing one enables it again.
    sheet->titleField()->clear();
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->titleField()->setText(QStringLiteral("Launch the site"));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    sheet->outcomeField()->setPlainText(QStringLiteral("The site is live and fast"));
    sheet->focusToggle()->setChecked(true);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000))
        << (guard ? guard->errorLabel()->text().toStdString() : std::string());

    // The progress cookie stays; only the title, outcome and focus changed.
    const QByteArray work = file(QStringLiteral("Areas/Work/work.org"));
    // The cookie [1/2] is part of the heading line but not of the title in the sheet, so a rename
    // has to keep it in place behind the new title.
    EXPECT_TRUE(work.startsWith("#+TITLE: Work\n"
                                "* PROJECT Launch the site [1/2]\n"
                                "  :PROPERTIES:\n"
                                "  :ID: proj-launch\n"
                                "  :OUTCOME: The site is live and fast\n"))
        << work.toStdString();
    EXPECT_TRUE(work.contains(":FOCUS: t\n")) << work.toStdString();
    // The toggle that stayed off and the description that stayed empty must not appear as new
    // properties.
    EXPECT_FALSE(work.contains("EVERGREEN")) << work.toStdString();
    EXPECT_FALSE(work.contains("DESCRIPTION")) << work.toStdString();
    // Everything from the first task to the end of the file is unchanged, which leaves the
    // project's own lines above it as the one place for the new FOCUS property.
    EXPECT_TRUE(work.endsWith(workFile.mid(workFile.indexOf("** NEXT Write the landing copy")))) << work.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardProject(QStringLiteral("Launch the site")).has_value(); },
                                20000));
}

// Choosing another area asks for confirmation through a callback. The first save is refused and
// the second accepted, on the same open sheet.
TEST_F(AreasEndToEnd, MovingAProjectToAnotherAreaAsksFirst)
{
    const auto tax = dashboardProject(QStringLiteral("Tax return"));
    ASSERT_TRUE(tax);
    auto *sheet = qobject_cast<ProjectEditSheet *>(view->dashboard()->openEditProject(*tax));
    QPointer<ProjectEditSheet> guard(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    // Known as evergreen only by its older ONGOING property.
    EXPECT_TRUE(sheet->evergreenToggle()->isChecked());
    QString asked;
    bool answer = false;
    // Stands in for the question to the user. It captures by reference, so setting answer to true
    // later changes the reply without installing a new callback, and asked records which name was
    // put to the user.
    sheet->confirmMove = [&](const QString &name) {
        asked = name;
        return answer;
    };
    // Picker entries carry the area id as their data, so the index is found by id and not by the
    // label.
    sheet->areaPicker()->setCurrentIndex(sheet->areaPicker()->findData(QStringLiteral("home")));
    EXPECT_TRUE(sheet->moveWarning()->isVisible());
    const QByteArray workBefore = file(QStringLiteral("Areas/Work/work.org"));
    sheet->requestSave();
    // The question uses the area's name, "Home", not its id. After a no, the sheet stays open and
    // the file is untouched.
    EXPECT_EQ(asked, QStringLiteral("Home"));
    EXPECT_TRUE(guard);
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workBefore);

    answer = true;
    sheet->requestSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000))
        << (guard ? guard->errorLabel()->text().toStdString() : std::string());
    EXPECT_FALSE(file(QStringLiteral("Areas/Work/work.org")).contains("Tax return"));
    // Gathers the org files directly under Areas/Home, so the check does not depend on which of
    // them received the project. The iterator gives absolute paths, while readFile takes them
    // relative to the home, hence the conversion.
    QByteArray moved;
    QDirIterator it(home.filePath(QStringLiteral("Documents/GTD/Areas/Home")), {QStringLiteral("*.org")}, QDir::Files);
    while (it.hasNext())
        moved += home.readFile(QDir(home.path()).relativeFilePath(it.next()));
    EXPECT_TRUE(moved.contains("Tax return")) << moved.toStdString();
    // The project had just ONGOING before; after the move it also counts as evergreen under the
    // current property name.
    EXPECT_TRUE(moved.contains(":EVERGREEN: t")) << moved.toStdString();
}

// A sheet that could not load has no true values to compare with, so saving from it could
// overwrite a project with blanks. Both the button and a direct call to save() have to be blocked.
TEST_F(AreasEndToEnd, AProjectThatCannotBeLoadedIsNotSaved)
{
    DashboardProject ghost = *dashboardProject(QStringLiteral("Launch site"));
    // A real project with its id exchanged: the title is still valid, so the failed load shows
    // that the sheet looks the project up by id.
    ghost.id = QStringLiteral("no-such-project");
    const QByteArray workBefore = file(QStringLiteral("Areas/Work/work.org"));
    auto *sheet = qobject_cast<ProjectEditSheet *>(view->dashboard()->openEditProject(ghost));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    EXPECT_FALSE(sheet->loaded());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    EXPECT_FALSE(sheet->findChild<QLabel *>(QStringLiteral("projectEditLoadError"))->text().isEmpty());
    // Calls save() past the disabled button; the file comparison below shows that this writes
    // nothing either.
    sheet->save();
    sheet->reject();
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workBefore);
}

// Takes the daemon away while a project sheet is open, then tries to save from both kinds of
// sheet. What the user typed must survive, with a message that says what failed.
TEST_F(AreasEndToEnd, FailedSavesKeepTheSheetsOpenWithTheInputAndSayWhy)
{
    const auto launch = dashboardProject(QStringLiteral("Launch site"));
    ASSERT_TRUE(launch);
    auto *project = qobject_cast<ProjectEditSheet *>(view->dashboard()->openEditProject(*launch));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !project->isLoading(); }, 20000));
    ASSERT_TRUE(project->loaded());
    const QByteArray configBefore = config();
    const QByteArray workBefore = file(QStringLiteral("Areas/Work/work.org"));
    // Done after the sheet has loaded; earlier, the load itself would fail and the save would not
    // be reached. TearDown resets the pointer again, which has no effect on an empty one.
    halvornd.reset(); // halvornd is gone from here on

    project->titleField()->setText(QStringLiteral("Launch the site"));
    project->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->errorLabel()->isVisible(); }, 20000));
    EXPECT_TRUE(project->isVisible());
    // The message names the field that could not be saved, and the button is enabled again so the
    // user can retry.
    EXPECT_TRUE(project->errorLabel()->text().contains(QStringLiteral("Title"))) << project->errorLabel()->text().toStdString();
    EXPECT_EQ(project->titleField()->text(), QStringLiteral("Launch the site"));
    EXPECT_TRUE(project->saveButton()->isEnabled());
    // The guard is set before reject(), as the sheet may be deleted as soon as events are
    // processed. The wait makes sure it is gone before the area sheet opens.
    QPointer<ProjectEditSheet> closed(project);
    project->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 5000));

    // The area sheet opens from data the dashboard already holds, so it appears without a daemon;
    // the save is what fails.
    auto *area = qobject_cast<AreaEditSheet *>(view->dashboard()->openEditArea());
    ASSERT_TRUE(area);
    area->nameField()->setText(QStringLiteral("Day Job"));
    area->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->errorLabel()->isVisible(); }, 20000));
    EXPECT_TRUE(area->isVisible());
    EXPECT_FALSE(area->errorLabel()->text().isEmpty());
    EXPECT_EQ(area->nameField()->text(), QStringLiteral("Day Job"));
    EXPECT_EQ(config(), configBefore);
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workBefore);
    area->reject();
}

// Adds a task through the capture sheet without choosing an area in it. The task must still turn
// up under work, so the dashboard has to pass its own area on.
TEST_F(AreasEndToEnd, ATaskAddedFromTheDashboardLandsInTheArea)
{
    view->dashboard()->selectTab(AreaTab::tasks);
    QPushButton *add = view->dashboard()->findChild<QPushButton *>(QStringLiteral("areaNewTask"));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    // The sheet may be a child of the dashboard or of the window, so both are searched before the
    // test gives up.
    auto *sheet = view->dashboard()->findChild<GTDCaptureSheet *>();
    if (!sheet)
        sheet = window->findChild<GTDCaptureSheet *>();
    ASSERT_TRUE(sheet);
    QPointer<GTDCaptureSheet> guard(sheet);
    // Connected before the wait below, as a spy counts nothing that was emitted earlier. Filling
    // in the title waits until the reference data has arrived.
    QSignalSpy loaded(sheet, &GTDCaptureSheet::referenceDataLoaded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 1; }, 20000));
    sheet->findChild<QLineEdit *>(QStringLiteral("captureTitle"))->setText(QStringLiteral("Order new badges"));
    sheet->save();
    // A finished sheet may be deleted or merely hidden, and either counts as closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 20000));
    // The new task has no project, so it is looked for among the standalone tasks, in the
    // dashboard's reloaded data.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            for (const DashboardTask &task : view->dashboard()->viewModel()->data().standaloneTasks)
                if (task.title == u"Order new badges")
                    return true;
            return false;
        },
        20000));
}

// The selected tab and the tab order are stored in the defaults and not per area, so a dashboard
// opened for another area must pick them both up.
TEST_F(AreasEndToEnd, TabsReorderByDraggingAndTheChoiceIsShared)
{
    AreaDashboard *dashboard = view->dashboard();
    EXPECT_EQ(dashboard->selectedTab(), AreaTab::overview);
    EXPECT_TRUE(dashboard->tabButton(AreaTab::overview)->isSelected());
    QTest::mouseClick(dashboard->tabButton(AreaTab::projects), Qt::LeftButton);
    EXPECT_EQ(dashboard->selectedTab(), AreaTab::projects);
    // The stored value is the tab's raw name, "Projects", while the order below is a
    // comma-separated list in lower case.
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("areas.selectedTab")), QStringLiteral("Projects"));

    // A drop without a tab being dragged is refused; a drop moves the tab.
    EXPECT_FALSE(dashboard->tabButton(AreaTab::calendar)->acceptDrop());
    // Overview, dropped on Projects, lands just behind it, so Calendar becomes the first tab. The
    // selected tab stays selected although its position changed.
    dashboard->moveTab(AreaTab::overview, AreaTab::projects);
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("areas.tabOrder")),
              QStringLiteral("calendar,projects,overview,tasks,references,delegates"));
    EXPECT_EQ(dashboard->selectedTab(), AreaTab::projects);

    // The next area opens on the same tab, in the same order.
    view->selectArea(QStringLiteral("home"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    EXPECT_EQ(view->dashboard()->selectedTab(), AreaTab::projects);
    EXPECT_EQ(view->dashboard()->orderedTabs().first(), AreaTab::calendar);
}

// The menu entry of the task menu named `name`, searched through submenus.
QAction *menuEntry(QMenu *menu, const QString &name)
{
    // findChildren walks the whole object tree below the menu, so entries of submenus are found as
    // well. The result is null if no entry has that name, which the batch test uses to show that
    // an entry is left out.
    for (QAction *action : menu->findChildren<QAction *>())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Looks through the tasks inside projects and leaves standalone ones out. The copy returned stays
// valid after a reload. Finished tasks drop out of these lists, so an empty result is also how the
// batch test sees that a completion has reached the dashboard.
std::optional<DashboardTask> projectTask(AreaDashboard *dashboard, const QString &title)
{
    for (const DashboardProject &project : dashboard->viewModel()->data().projects)
        for (const DashboardTask &task : project.tasks)
            if (task.title == title)
                return task;
    return std::nullopt;
}

// Runs through three changes in sequence on the same files: completing two tasks at once, moving
// two tasks to another area, and moving one into a project of another area. Each step waits for
// the file and, where the next step needs fresh rows, for the dashboard.
TEST_F(AreasEndToEnd, BatchCompleteAndMovesChangeTheOrgFiles)
{
    // The tax project has no tasks in the fixture. These are created under it by project id, so
    // that a selection can span two projects.
    ASSERT_TRUE(GTDOps::shared().createTask(QStringLiteral("File the forms"), QStringLiteral("TODO"),
                                            QStringLiteral("work"), QStringLiteral("proj-tax")));
    ASSERT_TRUE(GTDOps::shared().createTask(QStringLiteral("Pay the balance"), QStringLiteral("TODO"),
                                            QStringLiteral("work"), QStringLiteral("proj-tax")));
    ASSERT_TRUE(GTDOps::shared().createTask(QStringLiteral("Keep the receipts"), QStringLiteral("NEXT"),
                                            QStringLiteral("work"), QStringLiteral("proj-tax")));
    AreaDashboard *dashboard = view->dashboard();
    dashboard->selectTab(AreaTab::projects);
    // The last task created is the one waited for, since the earlier ones are then expected to be
    // there too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return projectTask(dashboard, QStringLiteral("Keep the receipts")).has_value(); },
                                20000));
    AreaProjectsPane *pane = dashboard->projectsPane();
    AreaProjectList *list = pane->list();
    // Tasks of a closed project have no row to click, so both are opened before their rectangles
    // are used.
    list->setProjectOpen(QStringLiteral("proj-launch"), true);
    list->setProjectOpen(QStringLiteral("proj-tax"), true);
    const QByteArray homeBefore = file(QStringLiteral("Areas/Home/home.org"));

    // Batch complete from the selection bar: two tasks of two projects.
    const QString copy = projectTask(dashboard, QStringLiteral("Write the landing copy"))->id;
    const QString forms = projectTask(dashboard, QStringLiteral("File the forms"))->id;
    // Control-click adds a row to the selection where a plain click is not meant to. The click
    // goes to the viewport because taskRect() is used in its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->taskRect(copy).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->taskRect(forms).center());
    ASSERT_EQ(pane->selection().count(), 2);
    auto *complete = pane->findChild<QPushButton *>(QStringLiteral("areaBarComplete"));
    ASSERT_TRUE(complete && complete->isVisible());
    QTest::mouseClick(complete, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray work = file(QStringLiteral("Areas/Work/work.org"));
            return work.contains("** DONE Write the landing copy") && work.contains("** DONE File the forms");
        },
        20000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    // The selection must be empty after the batch. Otherwise the next two control-clicks would add
    // to the finished tasks and the count of 2 below would be wrong.
    EXPECT_EQ(pane->selection().count(), 0);
    QByteArray work = file(QStringLiteral("Areas/Work/work.org"));
    // Everything before the completed task stays, but the progress cookie counts it.
    QByteArray head = workFile.left(workFile.indexOf("** NEXT Write the landing copy"));
    head.replace("[1/2]", "[2/2]");
    EXPECT_TRUE(work.startsWith(head + "** DONE Write the landing copy\n")) << work.toStdString();
    EXPECT_TRUE(work.contains("** TODO Pay the balance")) << work.toStdString();
    EXPECT_TRUE(work.contains("** DONE Pick a host\n   :PROPERTIES:\n   :ID: task-host\n   :END:\n")) << work.toStdString();
    // The standalone task at the end must be found byte for byte, although lines were added above
    // it for the new tasks.
    EXPECT_TRUE(work.contains(workFile.mid(workFile.indexOf("* NEXT Renew the badge")))) << work.toStdString();

    // Batch move to another area through the batch menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !projectTask(dashboard, QStringLiteral("Write the landing copy")); }, 20000));
    const QString pay = projectTask(dashboard, QStringLiteral("Pay the balance"))->id;
    const QString receipts = projectTask(dashboard, QStringLiteral("Keep the receipts"))->id;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->taskRect(pay).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->taskRect(receipts).center());
    ASSERT_EQ(pane->selection().count(), 2);
    std::unique_ptr<QMenu> batch;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The menu is built anew at each poll, because one built early may lack the entry;
            // reset() deletes the one before. The task passed in is part of the selection, so the
            // menu acts on both selected tasks.
            batch.reset(pane->taskMenu(*projectTask(dashboard, QStringLiteral("Pay the balance")), view));
            return menuEntry(batch.get(), QStringLiteral("moveToArea:home")) != nullptr;
        },
        20000));
    EXPECT_FALSE(menuEntry(batch.get(), QStringLiteral("moveToArea:work"))); // not to its own area
    menuEntry(batch.get(), QStringLiteral("moveToArea:home"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray w = file(QStringLiteral("Areas/Work/work.org"));
            return !w.contains("Pay the balance") && !w.contains("Keep the receipts");
        },
        20000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    // Refiled into the home area's files.
    QByteArray homeFiles;
    // Searches subdirectories as well, so the check holds wherever under Areas/Home the tasks were
    // filed.
    for (QDirIterator it(home.filePath(QStringLiteral("Documents/GTD/Areas/Home")), {QStringLiteral("*.org")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        homeFiles += home.readFile(QDir(home.path()).relativeFilePath(it.next()));
    EXPECT_TRUE(homeFiles.contains("TODO Pay the balance")) << homeFiles.toStdString();
    EXPECT_TRUE(homeFiles.contains("NEXT Keep the receipts")) << homeFiles.toStdString();
    // The existing text of home.org up to the first ID line is the title, the project heading and
    // the opening of its drawer. The added tasks must not disturb it.
    EXPECT_TRUE(file(QStringLiteral("Areas/Home/home.org")).startsWith(homeBefore.left(homeBefore.indexOf(":ID:"))));

    // A single task's "Move to..." into a project of another area.
    ASSERT_TRUE(GTDOps::shared().createTask(QStringLiteral("Order paint"), QStringLiteral("TODO"),
                                            QStringLiteral("work"), QStringLiteral("proj-tax")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return projectTask(dashboard, QStringLiteral("Order paint")).has_value(); }, 20000));
    std::unique_ptr<QMenu> single(pane->taskMenu(*projectTask(dashboard, QStringLiteral("Order paint")), view));
    QAction *toFence = menuEntry(single.get(), QStringLiteral("moveToProject:proj-fence"));
    ASSERT_TRUE(toFence);
    toFence->trigger();
    // Both files are part of the condition, so neither a copy that was left behind in work nor a
    // task lost on the way would pass.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray h = file(QStringLiteral("Areas/Home/home.org"));
            return h.contains("Order paint") && !file(QStringLiteral("Areas/Work/work.org")).contains("Order paint");
        },
        20000))
        << file(QStringLiteral("Areas/Home/home.org")).toStdString();
    const QByteArray fence = file(QStringLiteral("Areas/Home/home.org"));
    // The task comes after the project's heading and has two stars to its one, which in org makes
    // it a child of that project.
    EXPECT_LT(fence.indexOf("* PROJECT Paint the fence"), fence.indexOf("** TODO Order paint")) << fence.toStdString();
    EXPECT_TRUE(pane->errorLabel()->isHidden());
}

// Uses the keyboard alone to finish one task and archive another, and checks the weekly count on
// the way. The count depends on a completion date, not on the DONE state by itself.
TEST_F(AreasEndToEnd, KeysCompleteAndArchiveTheFocusedTaskAndTheProjectCountsTheWeek)
{
    ASSERT_TRUE(GTDOps::shared().createTask(QStringLiteral("File the forms"), QStringLiteral("TODO"),
                                            QStringLiteral("work"), QStringLiteral("proj-tax")));
    AreaDashboard *dashboard = view->dashboard();
    dashboard->selectTab(AreaTab::projects);
    ASSERT_TRUE(QTest::qWaitFor([&] { return projectTask(dashboard, QStringLiteral("File the forms")).has_value(); },
                                20000));
    // "Pick a host" is DONE without a completion date: it is not this week's.
    EXPECT_EQ(dashboardProject(QStringLiteral("Launch site"))->completedThisWeek, 0);
    AreaProjectsPane *pane = dashboard->projectsPane();
    AreaProjectList *list = pane->list();
    // Key events are sent to the list, and it needs the focus to treat them as its shortcuts.
    list->setFocus();

    // x completes the focused task (the first one).
    QTest::keyClick(list, 'j');
    ASSERT_EQ(pane->selection().focus(), projectTask(dashboard, QStringLiteral("Write the landing copy"))->id);
    QTest::keyClick(list, 'x');
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return file(QStringLiteral("Areas/Work/work.org")).contains("** DONE Write the landing copy"); }, 20000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    // Finished today: the project's row counts it for this week.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto launch = dashboardProject(QStringLiteral("Launch site"));
            return launch && launch->completedThisWeek == 1;
        },
        20000));
    EXPECT_EQ(dashboardProject(QStringLiteral("Tax return"))->completedThisWeek, 0);

    // A (Shift+a) archives the focused task: it leaves the area's file.
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, 'G');
    ASSERT_EQ(pane->selection().focus(), projectTask(dashboard, QStringLiteral("File the forms"))->id);
    QTest::keyClick(list, 'A', Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Archiving is a move, so the task must be gone from one file and present in the
            // other.
            return !file(QStringLiteral("Areas/Work/work.org")).contains("File the forms")
                   && file(QStringLiteral("Archive.org")).contains("File the forms");
        },
        20000))
        << file(QStringLiteral("Archive.org")).toStdString();
    // A plain a is no key of the list: nothing more is sent.
    const QByteArray work = file(QStringLiteral("Areas/Work/work.org"));
    QTest::keyClick(list, 'a');
    EXPECT_TRUE(pane->errorLabel()->isHidden());
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), work);
}

// Deletes a task from its menu twice, first with the confirmation refused and then accepted. The
// refusal must leave the file alone, and the acceptance must remove that task and nothing around
// it.
TEST_F(AreasEndToEnd, AHardDeleteAsksFirstAndARefusalKeepsTheFile)
{
    bool answer = false;
    QStringList asked;
    // The callback is a static setting of the pane and captures locals of this test by reference,
    // which is why the last line of the test replaces it with an empty one.
    AreaProjectsPane::setConfirmForTesting([&](const QStringList &titles, QWidget *) {
        asked = titles;
        return answer;
    });
    AreaDashboard *dashboard = view->dashboard();
    AreaProjectsPane *pane = dashboard->projectsPane();
    const auto copy = projectTask(dashboard, QStringLiteral("Write the landing copy"));
    ASSERT_TRUE(copy);
    const QByteArray before = file(QStringLiteral("Areas/Work/work.org"));
    std::unique_ptr<QMenu> menu(pane->taskMenu(*copy, view));
    // The question is asked while trigger() runs, so asked can be read right after it with no
    // waiting.
    menuEntry(menu.get(), QStringLiteral("contextMenu.delete"))->trigger();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Write the landing copy")}));
    // A refusal sends nothing: no write was started to wait for.
    EXPECT_TRUE(pane->errorLabel()->isHidden());
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), before);

    answer = true;
    // The copy of the task taken earlier still fits, because the refusal changed nothing.
    menu.reset(pane->taskMenu(*copy, view));
    menuEntry(menu.get(), QStringLiteral("contextMenu.delete"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !file(QStringLiteral("Areas/Work/work.org")).contains("landing copy"); },
                                20000));
    // Only the task's own lines went.
    QByteArray expected = before;
    // Cuts the task out of the old text, from its heading up to the next one. What follows is then
    // compared in full.
    const qsizetype from = expected.indexOf("** NEXT Write the landing copy");
    expected.remove(from, expected.indexOf("** DONE Pick a host") - from);
    const QByteArray after = file(QStringLiteral("Areas/Work/work.org"));
    EXPECT_EQ(after.mid(after.indexOf("** DONE Pick a host")), expected.mid(expected.indexOf("** DONE Pick a host")));
    // The prefix stops short of the progress cookie, so this test does not fix what the count
    // becomes after a deletion.
    EXPECT_TRUE(after.startsWith("#+TITLE: Work\n* PROJECT Launch site")) << after.toStdString();
    AreaProjectsPane::setConfirmForTesting({});
}

// Sets a defer date, then a due date, then clears both. The dates must not overwrite one another,
// and after clearing the file must equal the fixture again.
TEST_F(AreasEndToEnd, QuickScheduleWritesTheDayAndClearScheduleTakesBothDates)
{
    AreaDashboard *dashboard = view->dashboard();
    AreaProjectsPane *pane = dashboard->projectsPane();
    // Looks the task up and builds its menu anew at each call, so the menu reflects the dates
    // loaded last. Callers therefore wait for the dashboard, not just for the file, before the
    // next entry.
    auto entry = [&](const char *name) {
        const auto copy = projectTask(dashboard, QStringLiteral("Write the landing copy"));
        std::unique_ptr<QMenu> menu(pane->taskMenu(*copy, view));
        QAction *action = menuEntry(menu.get(), QString::fromLatin1(name));
        EXPECT_TRUE(action) << name;
        if (action)
            action->trigger();
    };
    // The text ends right after the date, without the closing bracket, because an org timestamp
    // can continue with the weekday.
    const QByteArray tomorrow = "SCHEDULED: <" + QDate::currentDate().addDays(1).toString(Qt::ISODate).toLatin1();
    const QByteArray dueToday = "DEADLINE: <" + QDate::currentDate().toString(Qt::ISODate).toLatin1();
    entry("contextMenu.tomorrow");
    ASSERT_TRUE(QTest::qWaitFor([&] { return file(QStringLiteral("Areas/Work/work.org")).contains(tomorrow); }, 20000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    // The file has the date already; this waits until the dashboard's copy of the task has it too,
    // since the next menu is built from that copy.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto copy = projectTask(dashboard, QStringLiteral("Write the landing copy"));
            return copy && copy->scheduled;
        },
        20000));
    entry("contextMenu.dueToday");
    ASSERT_TRUE(QTest::qWaitFor([&] { return file(QStringLiteral("Areas/Work/work.org")).contains(dueToday); }, 20000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    EXPECT_TRUE(file(QStringLiteral("Areas/Work/work.org")).contains(tomorrow)); // a due date leaves the defer date
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto copy = projectTask(dashboard, QStringLiteral("Write the landing copy"));
            return copy && copy->deadline;
        },
        20000));
    entry("contextMenu.clearSchedule");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray work = file(QStringLiteral("Areas/Work/work.org"));
            return !work.contains("SCHEDULED:") && !work.contains("DEADLINE:");
        },
        20000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    // A full comparison, so an empty planning line left behind under the heading would fail as
    // well.
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workFile);
}

// The star is checked at both ends: the flag as halvornd stores it, and the button's tooltip,
// which switches between setting and removing the focus.
TEST_F(AreasEndToEnd, TheHeaderStarSetsTheAreasFocus)
{
    auto *star = view->dashboard()->findChild<QToolButton *>(QStringLiteral("areaFocusButton"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->toolTip(), QStringLiteral("Set focus"));
    QTest::mouseClick(star, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QJsonObject &area : configuredAreas())
                if (area.value(QStringLiteral("id")).toString() == u"work")
                    return area.value(QStringLiteral("focus")).toBool();
            return false;
        },
        20000));
    // Waits for the reloaded area and then searches for the button again. The earlier pointer came
    // from the dashboard as it was before the reload and may no longer be valid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->dashboard() && view->dashboard()->area().isFocus; }, 20000));
    EXPECT_EQ(view->dashboard()->findChild<QToolButton *>(QStringLiteral("areaFocusButton"))->toolTip(),
              QStringLiteral("Remove focus"));
}

// The numbers follow from the fixture: two projects, two standalone tasks and one delegate for
// work. Clicking a card opens the tab with the same subject.
TEST_F(AreasEndToEnd, OverviewCardsCountAndSwitchTabs)
{
    AreaDashboard *dashboard = view->dashboard();
    // Captures the dashboard variable by reference, so after it is reassigned for Home the same
    // lambda searches the new dashboard.
    auto value = [&](const char *title) {
        return dashboard->findChild<QLabel *>(QStringLiteral("areaStatValue:") + QString::fromLatin1(title));
    };
    ASSERT_TRUE(value("Projects") && value("Tasks") && value("Delegates"));
    EXPECT_EQ(value("Projects")->text(), QStringLiteral("2"));
    EXPECT_EQ(value("Tasks")->text(), QStringLiteral("2")); // the standalone tasks only
    EXPECT_EQ(value("Delegates")->text(), QStringLiteral("1"));
    // The label holds just the number; its parent is the card that takes the click.
    QTest::mouseClick(value("Delegates")->parentWidget(), Qt::LeftButton);
    EXPECT_EQ(dashboard->selectedTab(), AreaTab::delegates);

    // An area without delegates has no Delegates card.
    view->selectArea(QStringLiteral("home"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    dashboard = view->dashboard();
    // The tab choice carries over between areas, so Home opens on Delegates, chosen by the click
    // above. The cards are on the overview.
    dashboard->selectTab(AreaTab::overview);
    // The card exists but is hidden, which is why its label can still be found here.
    EXPECT_TRUE(value("Delegates")->parentWidget()->isHidden());
    QTest::mouseClick(value("Projects")->parentWidget(), Qt::LeftButton);
    EXPECT_EQ(dashboard->selectedTab(), AreaTab::projects);
}

// Saves a picture of each tab and of both edit sheets in two themes, and checks that the expected
// texts were drawn in the theme's colours.
TEST_F(AreasEndToEnd, Pictures)
{
    // Selecting another area and coming back opens the dashboard anew, so that it takes up the
    // default tab order after the stored one is removed.
    Defaults::standard().remove(QStringLiteral("areas.tabOrder"));
    view->selectArea(QStringLiteral("home"));
    view->selectArea(QStringLiteral("work"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    // Judged at the widget's bottom right corner.
    const auto expectShown = [](const SavedPicture &shot, QWidget *on, const Theme &theme, const QStringList &texts) {
        expectShownInTheme(shot, on, theme, texts, QPoint(on->width() - 3, on->height() - 3));
    };
    for (const char *theme : {"tokyo-night", "light"}) {
        SCOPED_TRACE(theme);
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        // Lets the widgets handle the theme change before anything is drawn; the assertion below
        // then confirms which theme is in force.
        QCoreApplication::processEvents();
        const Theme &shown = ThemeAwareView::themeFor(view);
        ASSERT_EQ(shown.id(), QLatin1String(theme));
        const QString suffix = QStringLiteral("-") + QString::fromLatin1(theme);
        // Opened so that the picture of the projects tab shows task rows and not just closed
        // headings.
        view->dashboard()->projectsPane()->list()->setProjectOpen(QStringLiteral("proj-launch"), true);
        const DashboardData &data = view->dashboard()->viewModel()->data();
        for (AreaTab tab : {AreaTab::overview, AreaTab::calendar, AreaTab::projects, AreaTab::tasks,
                            AreaTab::references, AreaTab::delegates}) {
            SCOPED_TRACE(AreaTabs::rawValue(tab).toStdString());
            view->dashboard()->selectTab(tab);
            QCoreApplication::processEvents();
            const SavedPicture shot = saveShot(window.get(), QStringLiteral("areas-") + AreaTabs::rawValue(tab).toLower() + suffix);
            // The area's name and description head the dashboard, over
            // every tab's label; the sidebar lists every area.
            const AreaInfo &area = view->dashboard()->area();
            QStringList expected{area.name, area.description};
            for (AreaTab each : AreaTabs::all())
                expected.append(AreaTabs::title(each));
            // These two tabs list their content by title, so the titles are expected in the
            // picture. For the others the header and the tab labels are enough.
            if (tab == AreaTab::projects) {
                for (const DashboardProject &project : data.projects)
                    expected.append(project.title);
            } else if (tab == AreaTab::tasks) {
                for (const DashboardTask &task : data.standaloneTasks)
                    expected.append(task.title);
            }
            expectShown(shot, view->dashboard(), shown, expected);
            const auto *name = view->dashboard()->findChild<QLabel *>(QStringLiteral("areaHeaderName"));
            ASSERT_NE(name, nullptr);
            // The name label must hold exactly the area's name, drawn in the theme's text colour.
            // Checking the label's own rectangle keeps the same name in the sidebar from standing
            // in for it.
            EXPECT_EQ(shot.textsOn(name), QStringList{area.name});
            EXPECT_EQ(shot.inkOf(area.name, shot.rectOf(name)), shown.text());
            const QStringList drawn = shot.textsIn();
            for (const AreaInfo &listed : view->viewModel()->areas())
                EXPECT_TRUE(drawn.contains(listed.name)) << listed.name.toStdString();
        }
        auto *edit = view->dashboard()->openEditArea();
        QPointer<QWidget> editGuard(edit);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
        QCoreApplication::processEvents();
        expectShown(saveShot(edit, QStringLiteral("areas-edit-sheet") + suffix), edit, shown,
                    {L::text(QStringLiteral("areas.editArea")), view->dashboard()->area().name,
                     view->dashboard()->area().description});
        // The sheet is returned as a plain widget, and reject() belongs to QDialog. Waiting for
        // its deletion keeps it out of the pictures that follow.
        static_cast<QDialog *>(edit)->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editGuard.isNull(); }, 5000));
        auto *project = qobject_cast<ProjectEditSheet *>(
            view->dashboard()->openEditProject(*dashboardProject(QStringLiteral("Launch site"))));
        QPointer<QWidget> projectGuard(project);
        // Loading is waited for before the picture, as the title and outcome are expected in it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !project->isLoading(); }, 20000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(project));
        QCoreApplication::processEvents();
        expectShown(saveShot(project, QStringLiteral("areas-project-sheet") + suffix), project, shown,
                    {L::text(QStringLiteral("areas.editProject")), QStringLiteral("Launch site"),
                     QStringLiteral("The site is live")});
        project->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return projectGuard.isNull(); }, 5000));
    }
}

// config.yaml edited by hand while the area sheet is open: a save of the
// description leaves the hand-edited icon as it was written.
TEST_F(AreasEndToEnd, TheAreaSheetSendsOnlyWhatTheUserChanged)
{
    // The sheet is opened before the file is edited, so it holds the old icon. Saving everything
    // it shows would write that icon back over the new one.
    auto *sheet = qobject_cast<AreaEditSheet *>(view->dashboard()->openEditArea());
    QPointer<AreaEditSheet> guard(sheet);
    QByteArray yaml = config();
    yaml.replace("icon: \"💼\"", "icon: \"🧰\"");
    // Written straight to disk, past halvornd, as an editor would do it.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), yaml));
    sheet->descriptionField()->setText(QStringLiteral("Still the day job"));
    sheet->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000));
    EXPECT_TRUE(config().contains("Still the day job")) << config().toStdString();
    EXPECT_TRUE(config().contains("icon: \"🧰\"")) << config().toStdString();

    // The same member changed by hand and in the sheet: the clash is named,
    // nothing is written, and Reload shows the file's value.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->dashboard() && dashboardReady(); }, 20000));
    sheet = qobject_cast<AreaEditSheet *>(view->dashboard()->openEditArea());
    guard = sheet;
    // Read again after the first save, so the second edit starts from a file that holds both the
    // new icon and the new description.
    yaml = config();
    yaml.replace("Still the day job", "Day job, four days a week");
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), yaml));
    sheet->descriptionField()->setText(QStringLiteral("Evenings too"));
    sheet->save();
    // The reload button appears when the save meets a value that changed since the sheet was
    // opened. Here the description differs both in the file and in the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->reloadButton()->isHidden(); }, 20000));
    EXPECT_FALSE(guard.isNull());
    // Compared with the text written by hand, so the refused save must not have changed a single
    // byte.
    EXPECT_EQ(config(), yaml);
    sheet->reloadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sheet->descriptionField()->text() == QStringLiteral("Day job, four days a week");
    }, 20000));
}

// The project's heading changed in another program while the dashboard's
// project sheet was open: a save of the outcome keeps it; a save of the
// title names the clash, writes nothing, and Reload shows the file's title.
TEST_F(AreasEndToEnd, TheDashboardProjectSheetNeverWritesOverAnOutsideEdit)
{
    const auto launch = dashboardProject(QStringLiteral("Launch site"));
    ASSERT_TRUE(launch);
    const QString work = QStringLiteral("Areas/Work/work.org");
    // Polls until the list of projects served to the app shows the outside edit. It compares the
    // beginning of the title, so text behind it, such as a progress cookie, does not matter. The
    // saves under test then run against a daemon that already knows the new heading.
    auto waitForTitle = [](const QString &title) {
        return QTest::qWaitFor([&] {
            const QList<ProjectOption> projects = GTDReads::listProjects(true);
            return std::any_of(projects.cbegin(), projects.cend(),
                               [&](const ProjectOption &p) { return p.title.startsWith(title); });
        }, 30000);
    };

    auto *sheet = qobject_cast<ProjectEditSheet *>(view->dashboard()->openEditProject(*launch));
    QPointer<ProjectEditSheet> guard(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    // Starts from the bytes on disk and changes just the heading, so anything else that differs
    // afterwards came from the save.
    QByteArray outside = file(work);
    outside.replace("* PROJECT Launch site", "* PROJECT Launch the new site");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/") + work, outside));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Launch the new site")));
    sheet->outcomeField()->setPlainText(QStringLiteral("Live by Friday"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000))
        << (guard ? guard->errorLabel()->text().toStdString() : std::string());
    // The sheet still shows the old title, yet it was not edited there. The expected file
    // therefore has the outside title and the new outcome.
    QByteArray expected = outside;
    expected.replace(":OUTCOME: The site is live", ":OUTCOME: Live by Friday");
    EXPECT_EQ(file(work), expected);

    // The copy in launch still carries the first title. That does no harm, as the sheet loads the
    // project by its id and gets the current heading.
    sheet = qobject_cast<ProjectEditSheet *>(view->dashboard()->openEditProject(*launch));
    guard = sheet;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    QByteArray renamed = expected;
    renamed.replace("Launch the new site", "Relaunch the site");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/") + work, renamed));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Relaunch the site")));
    // Now the title has three versions: the one loaded into the sheet, "Relaunch the site" in the
    // file, and "Launch it" in the field. The save cannot tell which should win, so it must stop.
    sheet->titleField()->setText(QStringLiteral("Launch it"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->reloadButton()->isHidden(); }, 20000));
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(file(work), renamed);
    sheet->reloadButton()->click();
    // Reloading fetches the project again, so the field is read after that load has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Relaunch the site"));
}

// The area's Tasks tab holds its standalone tasks in a box exactly as tall
// as its rows: none, no box between the heading and the add row; one, a box
// one row tall (here after the add row made it); two, two rows.
TEST_F(AreasEndToEnd, TheStandaloneTasksBoxIsAsTallAsItsTasks)
{
    // The distance in pixels from the bottom of one widget to the top of the other. Both are
    // mapped to window coordinates since they may have different parents. A heading at 100 with
    // height 20 and a row at 130 give 130 - 120 = 10.
    const auto gapBelow = [](QWidget *upper, QWidget *lower) {
        return lower->mapTo(lower->window(), QPoint(0, 0)).y()
               - (upper->mapTo(upper->window(), QPoint(0, 0)).y() + upper->height());
    };
    // An ASSERT inside this lambda leaves the lambda and not the test, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto expectRows = [&](int rows) {
        AreaDashboard *dashboard = view->dashboard();
        dashboard->selectTab(AreaTab::tasks);
        QCoreApplication::processEvents();
        auto *list = dashboard->findChild<AreaStandaloneList *>(QStringLiteral("areaTaskList"));
        auto *title = dashboard->findChild<QLabel *>(QStringLiteral("areaTasksTitle"));
        auto *capture = dashboard->findChild<QWidget *>(QStringLiteral("areaStandaloneCapture"));
        ASSERT_TRUE(list && title && capture);
        ASSERT_EQ(list->tasks().size(), rows);
        if (rows == 0) {
            // A hidden list is not enough: its place must be given up too, so the gap between
            // heading and add row is limited to 16 pixels.
            EXPECT_FALSE(list->isVisible());
            EXPECT_LE(gapBelow(title, capture), 16) << "nothing stands between the heading and the add row";
            return;
        }
        ASSERT_TRUE(list->isVisible());
        int height = 0;
        for (int row = 0; row < rows; ++row)
            height += list->taskRect(row).height();
        EXPECT_EQ(list->height(), height);
        // QRect::bottom() is the last pixel row inside the rectangle, one less than top plus
        // height. Two rows of 30 pixels end at 59 in a viewport 60 high, hence the - 1.
        EXPECT_EQ(list->taskRect(rows - 1).bottom(), list->viewport()->height() - 1) << "no room below the last row";
    };

    view->selectArea(QStringLiteral("home"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    ASSERT_NO_FATAL_FAILURE(expectRows(0));

    auto *capture = view->dashboard()->findChild<GTDQuickCapture *>(QStringLiteral("areaStandaloneCapture"));
    ASSERT_NE(capture, nullptr);
    // The add row is activated before its text field is filled and then submitted, the order a
    // user would follow.
    capture->activate();
    capture->findChild<QLineEdit *>(QStringLiteral("quickCaptureField"))->setText(QStringLiteral("Oil the hinges"));
    capture->submit();
    // Waits for the loaded data to hold the new task, as the list takes its height from that.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return dashboardReady() && view->dashboard()->viewModel()->data().standaloneTasks.size() == 1;
    }, 20000));
    ASSERT_NO_FATAL_FAILURE(expectRows(1));

    view->selectArea(QStringLiteral("work"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboardReady(); }, 20000));
    // Two rows, for the badge task of work.org and the bank task of the inbox; the task added
    // under Home must not be counted here.
    ASSERT_NO_FATAL_FAILURE(expectRows(2));
}

} // namespace areas_e2e
