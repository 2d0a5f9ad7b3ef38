/*
 * Drives the projects screen against a real halvornd on a temporary home, and compares the org
 * files it writes with exact expected texts. The fixture writes the files, starts halvornd and
 * then shows the view, whose list of projects must fill before a test begins. The tests act
 * through sheets, buttons and the board, or straight through GTDOps, and then wait on the event
 * loop until a file or the view model shows the result. Generated ids and stamps are replaced by
 * fixed words before a comparison.
 */
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "kit/KanbanBoardView.h"
#include "kit/KanbanColumnView.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/WaitingDelegateSheet.h"
#include "platform/Defaults.h"
#include "projects/CreateProjectSheet.h"
#include "projects/EditProjectSheet.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectKanbanBoard.h"
#include "projects/ProjectKanbanTab.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectSidebarModel.h"
#include "projects/ProjectStatesTab.h"
#include "projects/ProjectTabButton.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The three tasks of the created project as normalised() leaves them, with NEW and STAMP for the
// generated parts. It can only be compared with text that went through normalised().
const QByteArray shedTasks = "** TODO Buy timber\n"
                             ":PROPERTIES:\n"
                             ":ID: NEW\n"
                             ":CREATED: [STAMP]\n"
                             ":END:\n"
                             "** TODO Pour the base\n"
                             ":PROPERTIES:\n"
                             ":ID: NEW\n"
                             ":CREATED: [STAMP]\n"
                             ":END:\n"
                             "** TODO Fit the roof\n"
                             ":PROPERTIES:\n"
                             ":ID: NEW\n"
                             ":CREATED: [STAMP]\n"
                             ":END:\n";

// A day as an org timestamp holds it, without brackets: 17 May 2031 gives "2031-05-17 Sat". The C
// locale keeps the day's name English whatever the machine's language.
QString orgDayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"));
}

QByteArray workFixture()
{
    return "#+TITLE: Work\n"
           "* PROJECT Launch site [0/2]\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-launch\n"
           "  :OUTCOME: The site is live\n"
           "  :Effort: 2:00\n"
           "  :END:\n"
           "** NEXT Write the landing copy\n"
           "   :PROPERTIES:\n"
           "   :ID: task-copy\n"
           "   :END:\n"
           "** TODO Pick a host\n"
           "   :PROPERTIES:\n"
           "   :ID: task-host\n"
           "   :END:\n"
           "* PROJECT Tax return\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-tax\n"
           "  :END:\n";
}

// Ids and stamps halvornd makes up, replaced by fixed words so that the
// rest of a file can be compared byte for byte.
QByteArray normalised(QByteArray bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Matches a square-bracketed stamp with a time, such as [2031-05-17 Sat 09:30]. A deadline in
    // angle brackets is not matched, so its date is still compared.
    static const QRegularExpression stamp(QStringLiteral(R"(\[\d{4}-\d{2}-\d{2} \w{3} \d{2}:\d{2}\])"));
    text.replace(stamp, QStringLiteral("[STAMP]"));
    // Eight or more hex digits and dashes up to the line's end. A fixture id such as proj-launch
    // has other letters and stays as it is.
    static const QRegularExpression id(QStringLiteral(R"(:ID: +[0-9a-fA-F-]{8,}\n)"));
    text.replace(id, QStringLiteral(":ID: NEW\n"));
    // Takes the whole value up to the line's end, whatever form the time has.
    static const QRegularExpression archived(QStringLiteral(R"(:ARCHIVE_TIME: [^\n]*\n)"));
    text.replace(archived, QStringLiteral(":ARCHIVE_TIME: STAMP\n"));
    return text.toUtf8();
}

// Starts halvornd and the window afresh for each test. The view is held by a plain pointer that
// the fixture does not delete, and it is used only while the window stands.
class ProjectsEndToEnd : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    ProjectsView *view = nullptr;
    std::unique_ptr<ThemeAwareView> window;

    void SetUp() override
    {
        // Settings and the cache belong to the process, so what an earlier test left there is
        // cleared before the view reads them.
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        // The files are in place before halvornd starts, so its first reading already finds them.
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), workFixture()));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        view = new ProjectsView;
        window = std::make_unique<ThemeAwareView>(view);
        window->resize(1280, 820);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Both fixture projects must be listed before a test runs, since tests dereference
        // projectTitled() without checking it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->viewModel()->projects().size() >= 2; }, 20000));
    }

    // The window goes before halvornd, so that no view is left to ask a server that has stopped. A
    // test may have reset halvornd already; a second reset does nothing.
    void TearDown() override
    {
        window.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        // The pictures end in the light theme, and the theme manager outlives the test.
        ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
        Defaults::resetForTesting();
    }

    QByteArray file(const QString &relative) const { return home.readFile(QStringLiteral("Documents/GTD/") + relative); }

    // Gives a copy of the first project with exactly this title, so the result stays valid when
    // the view model loads its list again. Without a match it is empty.
    std::optional<ProjectItem> projectTitled(const QString &title) const
    {
        for (const ProjectItem &p : view->viewModel()->projects()) {
            if (p.title == title)
                return p;
        }
        return std::nullopt;
    }

    // Reads the file again on each round while the event loop runs, for up to 15 seconds. It finds
    // only a part of the text, so callers compare the whole file afterwards where the rest
    // matters.
    bool waitForFile(const QString &relative, const QByteArray &needle)
    {
        return QTest::qWaitFor([&] { return file(relative).contains(needle); }, 15000);
    }

    void saveShot(const QString &name)
    {
        // QPixmap::save() does not make folders, so the folder is made first. A picture of the
        // same name is replaced.
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
};

} // namespace

// Create a project with three actions, edit its outcome and deadline, move
// a task across its board and complete it (archive): each step changes the
// org files exactly as expected.
TEST_F(ProjectsEndToEnd, ProjectLifeChangesTheOrgFilesExactly)
{
    // Kept to show, after the create and again after the archive, that a project in another file
    // is untouched.
    const QByteArray workBefore = file(QStringLiteral("Areas/Work/work.org"));

    // Create through the sheet; a failed create would keep it open.
    CreateProjectSheet *create = view->openCreateSheet();
    ASSERT_NE(create, nullptr);
    // The button is off on the empty form and on once the title and the outcome are filled in.
    EXPECT_FALSE(create->createButton()->isEnabled());
    create->form()->titleField()->setText(QStringLiteral("Garden shed"));
    create->form()->outcomeField()->setPlainText(QStringLiteral("A dry place for tools"));
    ASSERT_TRUE(create->createButton()->isEnabled());
    create->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return projectTitled(QStringLiteral("Garden shed")).has_value(); }, 20000));
    // A copy from the loaded list, which carries the id and the file that halvornd chose for the
    // project.
    const ProjectItem shed = *projectTitled(QStringLiteral("Garden shed"));
    // file() wants a path below the GTD folder. relativeFilePath() begins with ".." for a path
    // outside it, which the next check refuses.
    const QString projectsFile = QDir(home.filePath(QStringLiteral("Documents/GTD"))).relativeFilePath(shed.file);
    ASSERT_FALSE(projectsFile.startsWith(QLatin1String(".."))) << shed.file.toStdString();
    for (const char *title : {"Buy timber", "Pour the base", "Fit the roof"}) {
        // The project's id as the last argument puts the task under that project. The file is
        // compared right after the loop without waiting, so each task has to be on disk when its
        // call returns.
        ASSERT_TRUE(GTDOps::shared().createTask(QString::fromLatin1(title), QStringLiteral("TODO"), std::nullopt, shed.taskId));
    }
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workBefore);
    // The description went in as the outcome.
    EXPECT_EQ(normalised(file(projectsFile)), "* PROJECT Garden shed [0/3]\n"
                                              ":PROPERTIES:\n"
                                              ":ID: NEW\n"
                                              ":CREATED: [STAMP]\n"
                                              ":OUTCOME: A dry place for tools\n"
                                              ":END:\n"
                                              + shedTasks);

    // Choose it and edit its outcome and deadline.
    view->selectProject(shed);
    ProjectDetailView *detail = view->detailView();
    ASSERT_NE(detail, nullptr);
    // Waits for the three tasks as well as for the end of the load, since the tasks were added
    // after the project was first listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->hasLoadedTasks() && detail->projectTasks().size() == 3; }, 20000));
    EditProjectSheet *edit = view->openEditSheet(shed);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->form()->outcomeField()->toPlainText(), QStringLiteral("A dry place for tools"));
    edit->form()->outcomeField()->setPlainText(QStringLiteral("Tools stay dry all winter"));
    edit->form()->deadlineToggle()->setChecked(true);
    // A fixed day, so that the expected DEADLINE line is known: <2031-05-17 Sat>.
    const QDate due(2031, 5, 17);
    edit->form()->deadlinePicker()->setDate(due);
    edit->saveButton()->click();
    // The file and the sheet are waited for separately: the write happens in halvornd, while the
    // sheet closes on the event loop of this process.
    ASSERT_TRUE(waitForFile(projectsFile, "Tools stay dry all winter")) << file(projectsFile).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editSheet() == nullptr; }, 10000));
    // Outcome and deadline changed; the cookie stayed and the outcome was
    // not copied into DESCRIPTION (the notes were not edited).
    const QByteArray editedHead = "* PROJECT Garden shed [0/3]\n"
                                  "DEADLINE: <" + orgDayText(due).toLatin1() + ">\n"
                                  ":PROPERTIES:\n"
                                  ":ID: NEW\n"
                                  ":CREATED: [STAMP]\n"
                                  ":OUTCOME: Tools stay dry all winter\n"
                                  ":END:\n";
    // The whole file is compared, tasks included, so an edit that touched anything below the
    // project's drawer would fail here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return normalised(file(projectsFile)) == editedHead + shedTasks; }, 15000))
        << file(projectsFile).toStdString();

    // Move a task across the board.
    detail = view->detailView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->projectTasks().size() == 3; }, 20000));
    ProjectKanbanBoard *board = detail->kanbanTab()->board();
    QString timber;
    // halvornd made up the ids, so the task's id is looked up by its title.
    for (const ProjectTask &t : detail->projectTasks()) {
        if (t.title == QLatin1String("Buy timber"))
            timber = t.taskId;
    }
    ASSERT_FALSE(timber.isEmpty());
    // Calls the board's drop handler directly instead of playing a mouse drag.
    board->handleStateDrop(timber, QStringLiteral("SOMEDAY"));
    ASSERT_TRUE(waitForFile(projectsFile, "SOMEDAY Buy timber")) << file(projectsFile).toStdString();
    // The expected text differs from the earlier one in a single word, the state of the moved
    // task.
    QByteArray moved = shedTasks;
    moved.replace("** TODO Buy timber", "** SOMEDAY Buy timber");
    EXPECT_EQ(normalised(file(projectsFile)), editedHead + moved);

    // Complete the project: archive it from the detail view.
    detail->confirmArchive = [] { return true; };
    // confirmArchive, set above to answer yes, stands in for a question that would otherwise wait
    // for a user.
    detail->archiveButton()->click();
    // Checked without a wait: the selection has to be gone as soon as the click returns, before
    // the archive is written.
    EXPECT_FALSE(view->selectedProject().has_value());
    ASSERT_TRUE(waitForFile(QStringLiteral("Archive.org"), "Garden shed")) << file(QStringLiteral("Archive.org")).toStdString();
    // The archive is written first, then the entry leaves its file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return file(projectsFile).isEmpty(); }, 15000)) << file(projectsFile).toStdString();
    // The heading turns DONE and keeps its cookie, and CLOSED joins the DEADLINE on one line. The
    // ARCHIVE entries follow the old properties in the same drawer. The tasks come after with
    // their states unchanged, so the project's DONE does not spread to them.
    EXPECT_EQ(normalised(file(QStringLiteral("Archive.org"))),
              "* DONE Garden shed [0/3]\n"
              "DEADLINE: <" + orgDayText(due).toLatin1() + "> CLOSED: [STAMP]\n"
              ":PROPERTIES:\n"
              ":ID: NEW\n"
              ":CREATED: [STAMP]\n"
              ":OUTCOME: Tools stay dry all winter\n"
              ":ARCHIVE_TIME: STAMP\n"
              ":ARCHIVE_FILE: ~/Documents/GTD/Projects/garden-shed.org\n"
              ":ARCHIVE_CATEGORY: garden-shed\n"
              ":ARCHIVE_TODO: DONE\n"
              ":ARCHIVE_FROM: garden-shed\n"
              ":ARCHIVE_BY: halvornd\n"
              ":END:\n"
              + moved);
    // The other files have to be as they were at the start, byte for byte.
    EXPECT_EQ(file(QStringLiteral("Areas/Work/work.org")), workBefore);
    EXPECT_EQ(file(QStringLiteral("Inbox.org")), QByteArray("* TODO Buy milk\n"));
}

// Editing a title keeps the heading's progress cookie; a project whose
// description falls back to its OUTCOME does not get it copied into
// DESCRIPTION; clearing the outcome removes it. Nothing else of the file
// changes.
TEST_F(ProjectsEndToEnd, EditKeepsTheCookieAndTouchesOnlyWhatChanged)
{
    // The copy keeps the title and outcome from before the edit, and the sheet further down is
    // opened on it again.
    const ProjectItem launch = *projectTitled(QStringLiteral("Launch site"));
    EXPECT_EQ(launch.description, QStringLiteral("The site is live"));
    EditProjectSheet *edit = view->openEditSheet(launch);
    ASSERT_NE(edit, nullptr);
    // Effort is listed read-only; OUTCOME has its own field.
    ASSERT_NE(edit->propertiesBlock(), nullptr);
    edit->form()->titleField()->setText(QStringLiteral("Launch the site"));
    edit->form()->outcomeField()->clear();
    edit->saveButton()->click();
    // Built from the fixture with just two replacements, so the cookie, the Effort, the indents,
    // both tasks and the second project must survive unchanged. The ids are fixed, so nothing
    // needs normalising.
    QByteArray expected = workFixture();
    expected.replace("* PROJECT Launch site [0/2]", "* PROJECT Launch the site [0/2]");
    expected.replace("  :OUTCOME: The site is live\n", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return file(QStringLiteral("Areas/Work/work.org")) == expected; }, 15000))
        << file(QStringLiteral("Areas/Work/work.org")).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editSheet() == nullptr; }, 10000));

    // A save halvornd refuses keeps the sheet open with the error.
    halvornd.reset();
    EditProjectSheet *again = view->openEditSheet(launch);
    again->form()->titleField()->setText(QStringLiteral("Never saved"));
    again->saveButton()->click();
    // The long limit leaves the client time to give up on a server that is gone. isHidden() looks
    // at the label's own state, which the sheet changes when there is an error to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again->errorLabel()->isHidden(); }, 60000));
    EXPECT_TRUE(again->isVisible());
    // The typed title is still there and the button works again, so the user can retry without
    // typing anew.
    EXPECT_EQ(again->form()->titleField()->text(), QStringLiteral("Never saved"));
    EXPECT_TRUE(again->saveButton()->isEnabled());
}

// The sidebar groups by area with the open groups kept; choosing a row
// shows the detail; the tabs reorder by dragging and answer Ctrl+1..5; the
// screen is pictured in both themes with each tab.
TEST_F(ProjectsEndToEnd, SidebarDetailTabsAndScreenshots)
{
    ProjectSidebar *sidebar = view->sidebar();
    EXPECT_EQ(sidebar->countLabel()->text(), QStringLiteral("2 projects"));
    // SetUp cleared the settings, so no group is remembered as open and only the header has a row,
    // with both projects in its count.
    ASSERT_EQ(sidebar->model()->rowCount(), 1); // one closed group
    EXPECT_TRUE(sidebar->model()->row(0).isHeader);
    EXPECT_EQ(sidebar->model()->row(0).count, 2);
    EXPECT_EQ(sidebar->expandAllButton()->text(), QStringLiteral("Expand all groups"));
    sidebar->toggleAllAreas();
    EXPECT_EQ(sidebar->expandAllButton()->text(), QStringLiteral("Collapse all groups"));
    // The header and its two projects. The open group is also stored in the settings at once,
    // under the area's key.
    ASSERT_EQ(sidebar->model()->rowCount(), 3);
    EXPECT_EQ(sidebar->model()->row(1).project.title, QStringLiteral("Launch site"));
    EXPECT_EQ(Defaults::standard().stringList(QString::fromLatin1(ProjectSidebar::expandedKey)),
              QStringList{sidebar->model()->row(0).areaKey});

    // The search finds a project by one of its tasks' titles.
    sidebar->searchField()->setText(QStringLiteral("host"));
    EXPECT_EQ(sidebar->countLabel()->text(), QStringLiteral("1 project"));
    // Typed on and taken back, the search finds what it finds afresh.
    sidebar->searchField()->setText(QStringLiteral("hostx"));
    EXPECT_EQ(sidebar->countLabel()->text(), QStringLiteral("0 projects"));
    sidebar->searchField()->setText(QStringLiteral("host"));
    EXPECT_EQ(sidebar->countLabel()->text(), QStringLiteral("1 project"));
    sidebar->searchField()->clear();

    QListView *list = sidebar->list();
    const QModelIndex row = sidebar->model()->index(1, 0);
    // The row has no height until the list has laid itself out, and a click at the centre of an
    // empty rectangle would miss it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(row).height() > 0; }, 5000));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
    ASSERT_TRUE(view->selectedProject().has_value());
    ProjectDetailView *detail = view->detailView();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->hasLoadedTasks(); }, 20000));
    EXPECT_EQ(detail->projectTasks().size(), 2);
    EXPECT_EQ(detail->kanbanTab()->countText(), QStringLiteral("(2/2)"));
    EXPECT_NE(detail->outcomeBlock(), nullptr);

    // Dragging Reference onto Kanban stores the new order; Ctrl+3 follows it.
    detail->moveTab(ProjectTab::reference, ProjectTab::kanban);
    // Reference has taken kanban's place at the front, so the third tab, which Ctrl+3 picks below,
    // is details.
    EXPECT_EQ(Defaults::standard().string(QString::fromLatin1(ProjectTabs::orderKey)),
              QStringLiteral("reference,kanban,details,states,timeline"));
    // A widget gets the keyboard focus only in an active window, and the key press is sent to the
    // detail.
    window->activateWindow();
    detail->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->hasFocus(); }, 5000));
    QTest::keyClick(detail, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(detail->selectedTab(), ProjectTab::details);
    // A tab drop without a tab being dragged is refused.
    EXPECT_FALSE(detail->tabButton(ProjectTab::states)->acceptDrop());
    // Columns: hiding one keeps its toggle and count; a column dropped on
    // another moves there; a text naming no column is ignored.
    ProjectKanbanBoard *board = detail->kanbanTab()->board();
    board->toggleColumnVisibility(KanbanColumn::done);
    // Hiding done leaves four of the five columns. It is shown again below, so the drops work on
    // the full row.
    EXPECT_EQ(board->shownColumns().size(), 4);
    EXPECT_EQ(board->columnToggle(KanbanColumn::done)->text(), QStringLiteral("DONE (0)"));
    board->toggleColumnVisibility(KanbanColumn::done);
    // The name has to match exactly: a trailing line break makes it no column. The next line drops
    // a column on itself, which is refused too.
    EXPECT_FALSE(board->dropColumn(QStringLiteral("TODO\n"), KanbanColumn::next));
    EXPECT_FALSE(board->dropColumn(QStringLiteral("NEXT"), KanbanColumn::next));
    EXPECT_TRUE(board->dropColumn(QStringLiteral("SOMEDAY"), KanbanColumn::todo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->shownColumns().first() == KanbanColumn::someday; }, 5000));
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("kanban.columnOrder")),
              QStringLiteral("someday,todo,next,waiting,done"));
    board->resetLayout();
    EXPECT_EQ(board->shownColumns().first(), KanbanColumn::todo);

    // A column dragged over another rings that one, in its colour and in
    // front of its cards; the ring goes when the drag leaves.
    const auto columnView = [&](KanbanColumn column) -> KanbanColumnView * {
        // Looks through the board's present column views on each call, so no pointer is kept
        // across a rebuild. Inside the loop, view is a column's view and hides the fixture's
        // member of that name.
        for (KanbanColumnView *view : board->board()->columnViews()) {
            if (view->column() == column)
                return view;
        }
        return nullptr;
    };
    KanbanColumnView *next = columnView(KanbanColumn::next);
    ASSERT_NE(next, nullptr);
    const auto ringPixel = [&] {
        // grab() draws the column with its children on top, so a card covering the ring would show
        // in the picture. The pixel lies 2 from the left edge at half height, where the ring runs.
        const QImage picture = next->grab().toImage();
        return picture.pixelColor(2, picture.height() / 2);
    };
    const QColor green = KanbanColumns::color(KanbanColumn::next);
    // Allows a difference of up to 8 in each channel.
    const auto isGreen = [&](const QColor &c) {
        return std::abs(c.red() - green.red()) <= 8 && std::abs(c.green() - green.green()) <= 8
               && std::abs(c.blue() - green.blue()) <= 8;
    };
    // Without this check, a column that is green at that point anyway would pass the one after the
    // ring is set.
    EXPECT_FALSE(isGreen(ringPixel()));
    board->setColumnTarget(KanbanColumn::next);
    // Exactly one column may be the target, so every shown column is checked, not just the ringed
    // one.
    for (KanbanColumn column : board->shownColumns())
        EXPECT_EQ(columnView(column)->isColumnTargeted(), column == KanbanColumn::next);
    EXPECT_TRUE(isGreen(ringPixel()));
    saveShot(QStringLiteral("projects-board-column-ring"));
    // A new target takes the ring from the old one, and std::nullopt below clears it from all.
    board->setColumnTarget(KanbanColumn::waiting);
    EXPECT_FALSE(next->isColumnTargeted());
    board->setColumnTarget(std::nullopt);
    for (KanbanColumn column : board->shownColumns())
        EXPECT_FALSE(columnView(column)->isColumnTargeted());

    // Back to the default order for the pictures: a new detail reads it.
    Defaults::standard().remove(QString::fromLatin1(ProjectTabs::orderKey));
    view->selectProject(*view->selectedProject());
    // The choice above built a new detail view, so the pointer is fetched again, and the board
    // taken from the old one is not used any more.
    detail = view->detailView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->hasLoadedTasks(); }, 20000));

    for (const char *theme : {"tokyo-night", "light"}) {
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        // Lets the widgets take in the new theme before they are pictured.
        QCoreApplication::processEvents();
        const QString suffix = QStringLiteral("-") + QString::fromLatin1(theme);
        // One picture for each tab, named after the tab in lower case and then the theme, so the
        // two themes do not overwrite each other.
        for (ProjectTab tab : ProjectTabs::allCases()) {
            detail->selectTab(tab);
            QCoreApplication::processEvents();
            saveShot(QStringLiteral("projects-") + ProjectTabs::rawValue(tab).toLower() + suffix);
        }
        detail->selectTab(ProjectTab::kanban);
        // The sheet is a window of its own that the main window's picture would not contain, so it
        // is grabbed by itself once it is exposed.
        EditProjectSheet *edit = view->openEditSheet(*view->selectedProject());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(edit));
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        EXPECT_TRUE(edit->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/projects-edit-sheet") + suffix + QStringLiteral(".png")));
        // Rejecting closes the sheet without saving. The wait makes sure it is gone before the
        // next sheet opens.
        edit->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->editSheet() == nullptr; }, 5000));
        CreateProjectSheet *create = view->openCreateSheet();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(create));
        EXPECT_TRUE(create->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/projects-create-sheet") + suffix + QStringLiteral(".png")));
        create->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->createSheet() == nullptr; }, 5000));
    }
}

// A change made on another screen (here straight through GTDOps, as the
// board and the task menus do) reloads the sidebar, and each row counts the
// tasks halvornd counts, also in a project whose heading has no cookie.
TEST_F(ProjectsEndToEnd, SidebarFollowsChangesWithHalvorndsCounts)
{
    // Asserted first, because the lines below dereference the result.
    ASSERT_TRUE(projectTitled(QStringLiteral("Launch site")).has_value());
    // At the start only "Write the landing copy" is NEXT, and Tax return has no tasks.
    EXPECT_EQ(projectTitled(QStringLiteral("Launch site"))->nextCount, 1);
    EXPECT_EQ(projectTitled(QStringLiteral("Tax return"))->taskCount, 0);

    // The second NEXT task of Launch site: its count goes from 1 to 2.
    ASSERT_TRUE(GTDOps::shared().setTaskState(QStringLiteral("task-host"), QStringLiteral("NEXT")));
    ASSERT_TRUE(GTDOps::shared()
                    .createTask(QStringLiteral("Gather receipts"), QStringLiteral("TODO"), std::nullopt,
                                QStringLiteral("proj-tax"))
                    .has_value());
    // Nothing here asks the view model to load. The change has to reach it by itself while the
    // event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return projectTitled(QStringLiteral("Launch site"))->nextCount == 2; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return projectTitled(QStringLiteral("Tax return"))->taskCount == 1; }, 20000));
    // A new state moves no task in or out, so the total stays at 2.
    EXPECT_EQ(projectTitled(QStringLiteral("Launch site"))->taskCount, 2);
}

// Another program edits the project while its sheet is open: a save of
// another field keeps that edit; a save of the same field names the clash,
// writes nothing, and Reload opens the sheet on the project as it is now.
TEST_F(ProjectsEndToEnd, AnOutsideEditWhileTheSheetIsOpenIsNeverWrittenOver)
{
    const QString work = QStringLiteral("Areas/Work/work.org");
    const ProjectItem launch = *projectTitled(QStringLiteral("Launch site"));
    EditProjectSheet *edit = view->openEditSheet(launch);
    ASSERT_NE(edit, nullptr);
    // Plays the other program by writing the changed file straight to disk, past the view and
    // halvornd.
    QByteArray outside = file(work);
    outside.replace("* PROJECT Launch site [0/2]", "* PROJECT Launch the new site [0/2]");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/") + work, outside));
    // Waits until halvornd itself reports the new title, so that the save below meets a server
    // that already knows of the outside edit.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<ProjectOption> projects = GTDReads::listProjects(true);
        return std::any_of(projects.cbegin(), projects.cend(),
                           [](const ProjectOption &p) { return p.title.startsWith(QStringLiteral("Launch the new")); });
    }, 30000));

    edit->form()->outcomeField()->setPlainText(QStringLiteral("Live by Friday"));
    edit->saveButton()->click();
    // Starts from the outside version, so the foreign title has to stay while the outcome from the
    // sheet goes in.
    QByteArray expected = outside;
    expected.replace(":OUTCOME: The site is live", ":OUTCOME: Live by Friday");
    ASSERT_TRUE(QTest::qWaitFor([&] { return file(work) == expected; }, 15000)) << file(work).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editSheet() == nullptr; }, 10000));

    // Both sides rename.
    EditProjectSheet *again = view->openEditSheet(launch);
    // The sheet above was given the copy taken at the start, titled "Launch site", while the file
    // is about to say "Relaunch the site".
    QByteArray renamed = expected;
    renamed.replace("Launch the new site", "Relaunch the site");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/") + work, renamed));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<ProjectOption> projects = GTDReads::listProjects(true);
        return std::any_of(projects.cbegin(), projects.cend(),
                           [](const ProjectOption &p) { return p.title.startsWith(QStringLiteral("Relaunch")); });
    }, 30000));
    // A third title, different from the one the sheet was opened with and from the one now in the
    // file, so neither can win quietly.
    again->form()->titleField()->setText(QStringLiteral("Launch it"));
    again->saveButton()->click();
    // The Reload button appears with the clash, and the message beside it has to name the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again->reloadButton()->isHidden(); }, 30000));
    EXPECT_TRUE(again->errorLabel()->text().contains(QStringLiteral("Title"))) << again->errorLabel()->text().toStdString();
    EXPECT_EQ(file(work), renamed);
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(again->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/project-sheet-changed-elsewhere.png")));
    // A QPointer becomes null when the old sheet is deleted. A plain pointer could equal the new
    // sheet if that were made at the same address, and the wait below would then not end.
    QPointer<EditProjectSheet> old(again);
    again->reloadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editSheet() && view->editSheet() != old.data(); }, 30000));
    // The new sheet shows the file's present title; the title typed into the old one is gone.
    EXPECT_EQ(view->editSheet()->form()->titleField()->text(), QStringLiteral("Relaunch the site"));
}
