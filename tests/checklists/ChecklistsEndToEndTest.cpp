/*
 * Drives the checklist models, sheets and settings view against a real halvornd, then checks the
 * org files it wrote as well as what is on screen. Each test gets a temporary home with fixture
 * files and its own daemon. User actions finish through the event loop, so tests wait on a signal,
 * a load count or an operation count before reading state. Those counts are running totals per
 * view or sheet, so the number a wait expects depends on the steps before it. Closing a sheet
 * deletes it in several tests, which is why they hold it in a QPointer.
 */
#include "checklists/ChecklistDetailSheet.h"
#include "checklists/ChecklistPicker.h"
#include "checklists/ChecklistRunSheet.h"
#include "checklists/ChecklistService.h"
#include "checklists/ChecklistSessionViewModel.h"
#include "checklists/ChecklistSettingsView.h"
#include "checklists/ChecklistSettingsViewModel.h"
#include "checklists/CreateProjectFromChecklistSheet.h"
#include "checklists/CreateProjectFromChecklistViewModel.h"
#include "checklists/ImportChecklistSheet.h"
#include "data/GTDChangeInfo.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/NotificationCenter.h"
#include "support/DaemonUnderTest.h"
#include "support/RequestBarrier.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ChecklistsEndToEndTestFile {

// An upper limit in milliseconds. The waits return as soon as their condition holds, so a large
// value costs time on failure alone.
constexpr int kWait = 30000;

// The tests look up these lines by exact title, so renaming one breaks them. Three parts carry
// special roles: the :optional: calendar line must stay out of created projects, the one :branch:
// heading supplies the selectable branch, and {{destination}} is filled from a context field. No
// slug is set here; requests use the file name, weekly-review.
const char *const weeklyReview =
    "#+TITLE: Weekly review\n"
    "#+CHECKLIST_ID: 3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77\n"
    "#+DESCRIPTION: Get clear, get current, get creative\n"
    "\n"
    "* Get clear\n"
    "** Collect loose papers and materials\n"
    "** Get inbox to zero\n"
    ":PROPERTIES:\n"
    ":ID:       8a1f-inbox\n"
    ":TYPE:     dynamic\n"
    ":QUERY:    gtd metrics inbox\n"
    ":END:\n"
    "** Empty your head\n"
    "- [ ] Projects started or waiting\n"
    "- [ ] Calls to return\n"
    "* Get current\n"
    "** Review upcoming calendar                                          :optional:\n"
    "* Travel                                                             :branch:\n"
    ":PROPERTIES:\n"
    ":REPEATABLE:   t\n"
    ":END:\n"
    "** Book transport to {{destination}}\n"
    "** Pack documents\n";

// Archived from the start, so it shows up only where archived checklists are asked for. That keeps
// the weekly review the sole entry of a default list.
const char *const packing =
    "#+TITLE: Packing\n"
    "#+ICON: \xF0\x9F\xA7\xB3\n"
    "#+ARCHIVED: t\n"
    "\n"
    "* Passport\n"
    "* Charger\n";

// Three open tasks under one project, the one the import sheet offers, with a task count of 3.
const char *const kitchen = "* PROJECT Kitchen renovation\n:PROPERTIES:\n:ID: proj-kitchen\n:END:\n"
                            "** NEXT Get a quote from the carpenter\n"
                            "** TODO Measure the walls\n"
                            "** TODO Order the tiles\n";

// A GTD tree with two checklists (one archived) and a project of three
// tasks, served by our real halvornd in a temporary home.
class ChecklistsEndToEnd : public ::testing::Test
{
protected:
    // The files are written before halvornd starts, so they are there when it first reads the
    // tree.
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Checklists/weekly-review.org", weeklyReview));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Checklists/packing.org", packing));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Home/Kitchen.org", kitchen));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Call Ann\n"));
        daemon = DaemonUnderTest::halvornd(home);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    }
    void TearDown() override
    {
        // Closes dialogs and menus that a failed assertion left open, so they do not reach the
        // next test. The daemon may be null here, since SetUp can stop before creating it.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget) || qobject_cast<QMenu *>(widget))
                widget->close();
        if (daemon)
            daemon->stop();
    }

    // Paths in the tests are relative to the GTD folder; this one gives the absolute path and
    // read() the content.
    QString gtd(const QString &relative) const { return home.filePath("Documents/GTD/" + relative); }
    QByteArray read(const QString &relative) const { return home.readFile("Documents/GTD/" + relative); }
    // Every org file outside Checklists/ with its text.
    QHash<QString, QString> orgFiles() const
    {
        // Checklists/ is skipped because it also holds the checklists and their run logs, where
        // the searched titles occur as well. Comparing two of these maps shows whether any other
        // org file was added, removed or changed.
        QHash<QString, QString> files;
        QDirIterator it(gtd(QString()), {"*.org"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains("/Checklists/"))
                files.insert(path, QString::fromUtf8(home.readFile(QDir(home.path()).relativeFilePath(path))));
        }
        return files;
    }
    // Keeps the model's order, so comparisons against it check the sorting too.
    static QStringList titles(const ChecklistSettingsView &view)
    {
        QStringList list;
        for (const ChecklistTemplate &t : view.viewModel().templates())
            list << t.title;
        return list;
    }
    // Waits for a total number of loads since the view was made, not for further ones, and also
    // for the last load to end. A fatal assertion in a helper leaves just the helper, so the
    // calling test goes on after a timeout.
    static void waitLoads(const ChecklistSettingsView &view, int loads)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view.viewModel().loadCount() >= loads && !view.viewModel().isLoading(); }, kWait));
    }
    // Finds a menu entry by object name, which stays the same when the visible text switches, as
    // between archive and unarchive. Returns null when there is none.
    static QAction *entry(QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    // A service of the fixture's own, for asking halvornd directly while a sheet under test uses
    // its own path.
    ChecklistService &checklists() { return m_checklists; }

    TempHome home;
    // Declared after the home, so the daemon object is destroyed before the directory it works in.
    std::unique_ptr<DaemonUnderTest> daemon;
    ChecklistService m_checklists;
};

TEST_F(ChecklistsEndToEnd, RunThroughTheSessionModelEndsInTheHistory)
{
    ChecklistService service;
    ChecklistSessionViewModel run(service);
    // With no open run, load() starts one, and the shared service then reports it as its active
    // session.
    run.load("weekly-review");
    ASSERT_TRUE(run.session()) << run.error().value_or("").toStdString();
    ASSERT_TRUE(run.checklist());
    EXPECT_EQ(run.checklist()->title, QStringLiteral("Weekly review"));
    EXPECT_EQ(service.activeSession()->sessionId, run.session()->sessionId); // a new run was started

    // A second model resumes the same run instead of starting another.
    ChecklistSessionViewModel again(service);
    // Each call to load() looks for an open run first, so the second model ends up with the same
    // session id.
    again.load("weekly-review");
    ASSERT_TRUE(again.session());
    EXPECT_EQ(again.session()->sessionId, run.session()->sessionId);

    // One title comes from a second-level heading and the other from a checkbox line, so both
    // kinds of item are ticked.
    QStringList ticked;
    for (const SessionItem &item : run.session()->items)
        if (item.title == "Collect loose papers and materials" || item.title == "Calls to return")
            ticked << item.itemId;
    ASSERT_EQ(ticked.size(), 2);
    // The ids were collected beforehand, so the loop does not walk the session's items while
    // toggleItem changes them.
    for (const QString &id : ticked)
        run.toggleItem(id);
    EXPECT_FALSE(run.error());
    EXPECT_EQ(run.session()->completedCount, 2);
    EXPECT_GT(run.session()->progress, 0.0);

    // What halvornd holds agrees with the local change.
    run.refresh();
    ASSERT_TRUE(run.session());
    // Counts the refreshed items one by one instead of trusting completedCount, so the two ticks
    // are confirmed item by item.
    int done = 0;
    for (const SessionItem &item : run.session()->items)
        done += item.completed ? 1 : 0;
    EXPECT_EQ(done, 2);

    // Saved now because completing the run clears the session.
    const QString sessionId = run.session()->sessionId;
    EXPECT_TRUE(run.completeSession());
    EXPECT_FALSE(run.session());
    const QList<HistoryEntry> history = service.getHistory("weekly-review", 10);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().sessionId, sessionId);
    // Two items of a longer list are done, so the rate lies strictly between none and all. The
    // exact value would tie the test to how headings are counted.
    EXPECT_GT(history.first().completionRate, 0.0);
    EXPECT_LT(history.first().completionRate, 1.0);
    // The run log sits in Checklists/Runs/ under the checklist's file name, and the property marks
    // the finished run.
    EXPECT_TRUE(read("Checklists/Runs/weekly-review.org").contains(":COMPLETED:"));
}

TEST_F(ChecklistsEndToEnd, ProjectFromAChecklistLandsInTheOrgFilesAndIsAnnounced)
{
    ChecklistService service;
    CreateProjectFromChecklistViewModel form(service, "weekly-review");
    form.load();
    EXPECT_EQ(form.projectTitle, QStringLiteral("Weekly review"));
    ASSERT_EQ(form.availableBranches().size(), 1);
    ASSERT_TRUE(form.preview());
    EXPECT_FALSE(form.preview()->wouldCreate.isEmpty());

    form.projectTitle = QStringLiteral("Review before the trip");
    // Must be false for the branch choice to count: with initialOnly set, the model leaves
    // selected branches out of the request.
    form.initialOnly = false;
    form.selectedBranches = {form.availableBranches().first().id};
    int announced = 0;
    // The observation is tied to this object. The counter is declared before it and is therefore
    // destroyed after it.
    QObject observer;
    NotificationCenter::instance().observe(gtdDataDidChange, &observer, [&](const Notification &) { ++announced; });
    const auto projectId = form.createProject();
    ASSERT_TRUE(projectId);
    // The announcement may arrive after createProject has returned, so the test waits for it
    // rather than checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced > 0; }, kWait));

    // The project is found by its title in the text, so the test does not depend on where halvornd
    // files it.
    QString file;
    const QHash<QString, QString> files = orgFiles();
    for (const QString &text : files)
        if (text.contains("Review before the trip"))
            file = text;
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains("Collect loose papers and materials"));
    EXPECT_TRUE(file.contains("Book transport")); // the chosen branch
    EXPECT_FALSE(file.contains("Review upcoming calendar")); // optional items were not asked for
}

TEST_F(ChecklistsEndToEnd, ImportFromAProjectOfThreeTasksAndAFailedImportWritesNothing)
{
    // Counts calls of the sheet's callback, which must run on a successful import and stay silent
    // on a failed one.
    int imported = 0;
    auto *sheet = new ImportChecklistSheet([&] { ++imported; });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Attached before show(), so the signal cannot be missed however early the loading starts.
    QSignalSpy loaded(sheet, &ImportChecklistSheet::projectsLoaded);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWait));
    ASSERT_EQ(sheet->convertibleProjects().size(), 1);
    EXPECT_EQ(sheet->convertibleProjects().first().taskCount, 3);
    // Until a project is chosen, Import is disabled and the slug field hidden. isHidden() asks for
    // the field's own state, regardless of whether its window is on screen.
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_TRUE(sheet->slugField()->isHidden());

    sheet->selectProject(sheet->convertibleProjects().first().projectId);
    EXPECT_TRUE(sheet->importButton()->isEnabled());
    EXPECT_FALSE(sheet->slugField()->isHidden());
    QTest::keyClicks(sheet->slugField(), "kitchen");
    // Turns null when the sheet is deleted, which is how the test sees that a successful import
    // closed it.
    QPointer<ImportChecklistSheet> guard(sheet);
    QSignalSpy finished(sheet, &ImportChecklistSheet::importFinished);
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(imported, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard; }, kWait)); // closed
    // The typed slug becomes the file name, and the project's tasks become lines of the new
    // checklist.
    const QByteArray made = read("Checklists/kitchen.org");
    EXPECT_TRUE(made.contains("Measure the walls")) << made.toStdString();

    // The same slug again: halvornd refuses, the sheet stays with its input
    // and says why, and no checklist file changes.
    const QByteArray before = made;
    // Lists file names directly in Checklists/, so a stray file written by the refused import
    // would show as a difference.
    const QStringList filesBefore = QDir(gtd("Checklists")).entryList(QDir::Files);
    auto *second = new ImportChecklistSheet([&] { ++imported; });
    second->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy loadedAgain(second, &ImportChecklistSheet::projectsLoaded);
    second->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedAgain.count() == 1; }, kWait));
    // The project is offered again after its first import, so the refusal comes from the slug and
    // not from a missing project.
    second->selectProject(second->convertibleProjects().first().projectId);
    second->slugField()->setText("kitchen");
    second->titleField()->setText("Kitchen again");
    QSignalSpy failed(second, &ImportChecklistSheet::importFinished);
    second->importChecklist();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kWait));
    // importFinished is sent on failure too, with false as its argument. The callback does not run
    // then, so the counter below stays at 1.
    EXPECT_FALSE(failed.first().first().toBool());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->errorText().isEmpty());
    EXPECT_EQ(second->slugField()->text(), QStringLiteral("kitchen"));
    EXPECT_EQ(second->titleField()->text(), QStringLiteral("Kitchen again"));
    EXPECT_TRUE(second->selectedProject());
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(read("Checklists/kitchen.org"), before);
    EXPECT_EQ(QDir(gtd("Checklists")).entryList(QDir::Files), filesBefore);
    second->close();
}

TEST_F(ChecklistsEndToEnd, SettingsTabListsArchivesDeletesAndOpensTheDetailSheet)
{
    ChecklistSettingsView view;
    view.resize(700, 500);
    view.show();
    // Showing the view starts its first load; the archived packing list is not part of it.
    waitLoads(view, 1);
    EXPECT_EQ(titles(view), QStringList{"Weekly review"});
    EXPECT_EQ(view.currentContent()->objectName(), QStringLiteral("checklistsList"));

    // Flipping the switch triggers the second load. The list is sorted by title, so first() is
    // Packing and last() is Weekly review from here until the deletion.
    view.showArchivedSwitch()->setChecked(true);
    waitLoads(view, 2);
    EXPECT_EQ(titles(view), (QStringList{"Packing", "Weekly review"}));
    const ChecklistTemplate packingTemplate = view.viewModel().templates().first();
    EXPECT_TRUE(packingTemplate.archived);
    // The view is the menu's parent as well, but this pointer is declared after the view and
    // deletes the menu first, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(view.contextMenuFor(packingTemplate, &view));
    QStringList entries;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Run Checklist", "Edit", "Open in Editor", "Unarchive", "Delete..."}));

    // Unarchive through the menu: the list reloads with the switch's choice.
    QSignalSpy acted(&view.viewModel(), &ChecklistSettingsViewModel::actionFinished);
    // One action causes two events, its own completion and then a reload. Both are awaited,
    // because the list still holds the old entry between them.
    entry(menu.get(), "archiveChecklist")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return acted.count() == 1; }, kWait));
    waitLoads(view, 3);
    EXPECT_FALSE(view.viewModel().templates().first().archived);
    // Unarchiving rewrites the line as nil; it does not remove it.
    EXPECT_TRUE(read("Checklists/packing.org").contains("#+ARCHIVED: nil"));

    // Run and Edit open the same read-only sheet; its loads name the slug.
    ChecklistDetailSheet *sheet = view.openDetail(view.viewModel().templates().last());
    // The sheet has its own load count, which starts at zero and covers checklist and history
    // together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->loadCount() == 1; }, kWait));
    ASSERT_TRUE(sheet->checklist());
    auto *items = sheet->findChild<QListWidget *>("checklistDetailItems");
    EXPECT_EQ(items->count(), sheet->checklist()->items.size());
    // The fixture has six second-level headings and two checkbox lines, 6 + 2 = 8. The bound stays
    // open upward for the top-level headings.
    EXPECT_GE(items->count(), 8);
    EXPECT_TRUE(sheet->history().isEmpty());
    sheet->setSelectedTab(ChecklistDetailSheet::SettingsTab);
    EXPECT_EQ(sheet->findChild<QLabel *>("checklistDetailSlug")->text(), QStringLiteral("weekly-review"));
    EXPECT_EQ(sheet->findChild<QLabel *>("checklistDetailFile")->text(), gtd("Checklists/weekly-review.org"));
    EXPECT_EQ(sheet->findChildren<QWidget *>("checklistDetailBranch").size(), 1);
    // Remembered so that closing the sheet, and later the cancelled deletion, can be shown to
    // cause no load. The confirmed deletion must then reach exactly one more.
    const int loads = view.viewModel().loadCount();
    sheet->findChild<QPushButton *>("checklistDetailDone")->click();
    // Nothing is expected to happen, so there is no signal to wait for. Passing the barrier first
    // gives a wrongly sent request the chance to show.
    ASSERT_TRUE(RequestBarrier::pass(daemon->socketPath()));
    EXPECT_EQ(view.viewModel().loadCount(), loads); // closing the sheet does not reload

    // Cancelling the confirmation deletes nothing; confirming deletes the file.
    QTimer::singleShot(0, [] {
        // Runs from a zero timer armed before deleteTemplate is called, so it fires while the
        // confirmation box is spinning its own event loop. The button is found by its reject role,
        // which does not depend on its label.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                for (QAbstractButton *button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::RejectRole)
                        button->click();
    });
    // Blocks until the timer above has clicked the box away, so the file can be checked
    // afterwards.
    view.deleteTemplate(view.viewModel().templates().first());
    ASSERT_TRUE(RequestBarrier::pass(daemon->socketPath()));
    EXPECT_TRUE(QFile::exists(gtd("Checklists/packing.org")));
    // The true argument takes the place of the confirmation, so no timer is needed to answer a
    // box.
    view.deleteTemplate(view.viewModel().templates().first(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return acted.count() == 2; }, kWait));
    waitLoads(view, loads + 1);
    EXPECT_FALSE(QFile::exists(gtd("Checklists/packing.org")));
    EXPECT_EQ(titles(view), QStringList{"Weekly review"});
}

TEST_F(ChecklistsEndToEnd, MenuPickerOpensARunOfTheChosenChecklist)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    // The list loads through the event loop after present() has returned, so a spy attached on the
    // next line still sees it.
    ChecklistPicker *picker = ChecklistPicker::present(&host);
    QSignalSpy loaded(picker, &ChecklistPicker::templatesLoaded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWait));
    ASSERT_EQ(picker->templates().size(), 1); // the archived one is not offered
    QSignalSpy opened(picker, &ChecklistPicker::checklistOpened);
    // No entry was picked beforehand: the picker must have selected the single checklist by
    // itself.
    picker->openButton()->click();
    // Checked without waiting, because the signal is emitted during the click.
    ASSERT_EQ(opened.count(), 1);
    // The signal carries a plain QDialog pointer; the cast also proves that a run sheet was opened
    // and not some other dialog.
    auto *sheet = qobject_cast<ChecklistRunSheet *>(opened.first().first().value<QDialog *>());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->checklistId(), QStringLiteral("weekly-review"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 1; }, kWait));
    ASSERT_TRUE(sheet->session());
    // The sheet shows one row per session item, which the screenshot test relies on when it picks
    // a row by index.
    EXPECT_EQ(sheet->list()->count(), sheet->session()->items.size());
    sheet->close();
}

// The run sheet's row of a line, by its title.
static QListWidgetItem *runRow(const ChecklistRunSheet &sheet, const QString &title)
{
    // The title is read from the accessible text, not from the display text. The first match wins,
    // and null means no such row. Callers search again after each operation instead of keeping the
    // pointer, since the list may have been refilled.
    for (int i = 0; i < sheet.list()->count(); ++i)
        if (sheet.list()->item(i)->data(Qt::AccessibleTextRole).toString() == title)
            return sheet.list()->item(i);
    return nullptr;
}

TEST_F(ChecklistsEndToEnd, RunSheetTicksIsLeftResumesAndCompletes)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    // Loading the run is the sheet's first operation. Each tick, refresh or completion adds one,
    // failed ones included, and the waits below count on that.
    QPointer<ChecklistRunSheet> sheet = ChecklistRunSheet::present("weekly-review", &host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 1; }, kWait));
    ASSERT_TRUE(sheet->session()) << sheet->error().value_or("").toStdString();
    EXPECT_FALSE(sheet->errorLabel()->isVisible());
    // Kept to prove later that reopening resumes this run and that the history entry belongs to
    // it.
    const QString sessionId = sheet->session()->sessionId;

    // A click on the box: the box follows halvornd's answer, not the click.
    QListWidgetItem *papers = runRow(*sheet, "Collect loose papers and materials");
    ASSERT_NE(papers, nullptr);
    ASSERT_TRUE(papers->flags() & Qt::ItemIsUserCheckable);
    // Changing the state from code emits the same itemChanged signal as a click, so it starts a
    // request. The sheet is busy at once, before any answer.
    papers->setCheckState(Qt::Checked);
    EXPECT_TRUE(sheet->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 2; }, kWait));
    EXPECT_FALSE(sheet->error()) << sheet->error()->toStdString();
    // The row is looked up again after the answer, so this is the state the sheet settled on.
    EXPECT_EQ(runRow(*sheet, "Collect loose papers and materials")->checkState(), Qt::Checked);
    EXPECT_EQ(sheet->session()->completedCount, 1);
    EXPECT_GT(sheet->findChild<QProgressBar *>("checklistRunProgress")->value(), 0);
    EXPECT_TRUE(sheet->findChild<QLabel *>("checklistRunProgressText")->text().startsWith("1 of "));

    // Left for later: the run stays open in halvornd.
    sheet->findChild<QPushButton *>("checklistRunLater")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet; }, kWait));
    // Only completed runs are in the history, so an empty list shows that leaving did not finish
    // this one.
    EXPECT_TRUE(checklists().getHistory("weekly-review", 10).isEmpty());

    // Opened again: the same run, with its tick.
    sheet = ChecklistRunSheet::present("weekly-review", &host);
    // This is a new sheet, so its operation count starts over and the load is again number 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 1; }, kWait));
    ASSERT_TRUE(sheet->session());
    EXPECT_EQ(sheet->session()->sessionId, sessionId);
    EXPECT_EQ(runRow(*sheet, "Collect loose papers and materials")->checkState(), Qt::Checked);

    // Ticked off again and another ticked on, then refreshed from halvornd.
    runRow(*sheet, "Collect loose papers and materials")->setCheckState(Qt::Unchecked);
    // Each change waits for its answer before the next one is made, so the two toggles do not
    // overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 2; }, kWait));
    runRow(*sheet, "Calls to return")->setCheckState(Qt::Checked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 3; }, kWait));
    sheet->refreshButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 4; }, kWait));
    // After the refresh both rows show what halvornd stored, which proves that the untick was
    // saved as well as the tick.
    EXPECT_EQ(runRow(*sheet, "Collect loose papers and materials")->checkState(), Qt::Unchecked);
    EXPECT_EQ(runRow(*sheet, "Calls to return")->checkState(), Qt::Checked);

    QSignalSpy completed(sheet.data(), &ChecklistRunSheet::runCompleted);
    sheet->completeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, kWait));
    // The sheet closes itself after completion, later than the signal, so the pointer is awaited
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet; }, kWait)); // closed
    const QList<HistoryEntry> history = checklists().getHistory("weekly-review", 10);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().sessionId, sessionId);
    EXPECT_TRUE(read("Checklists/Runs/weekly-review.org").contains(":COMPLETED:"));
}

TEST_F(ChecklistsEndToEnd, RunSheetKeepsALineAsItWasWhenTheTickFails)
{
    QWidget host;
    host.show();
    ChecklistRunSheet *sheet = ChecklistRunSheet::present("weekly-review", &host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 1; }, kWait));
    ASSERT_TRUE(sheet->session());
    // Stopped after the load has finished, so the tick is the first request that gets no answer.
    daemon->stop();
    runRow(*sheet, "Calls to return")->setCheckState(Qt::Checked);
    // A failed toggle counts as an operation too; otherwise this wait would run into its limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 2; }, kWait));
    // The box was set by the test and must return to its former state, because the sheet shows
    // confirmed ticks alone.
    EXPECT_EQ(runRow(*sheet, "Calls to return")->checkState(), Qt::Unchecked);
    EXPECT_EQ(sheet->session()->completedCount, 0);
    EXPECT_TRUE(sheet->errorLabel()->isVisible());
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("The item could not be changed: halvornd refused it or did not answer."));
    // Completing fails the same way and the run stays on screen.
    sheet->completeButton()->click();
    // Operation 3 is the failed completion. The sheet stays open with its session, so the run can
    // be completed later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 3; }, kWait));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->session());
    EXPECT_TRUE(sheet->errorLabel()->text().startsWith("The run could not be completed"));
    sheet->close();
}

TEST_F(ChecklistsEndToEnd, ProjectFormFromTheDetailSheetCreatesAProjectWithABranch)
{
    ChecklistSettingsView view;
    view.show();
    waitLoads(view, 1);
    // first() is the weekly review here, because this view does not show archived checklists.
    ChecklistDetailSheet *detail = view.openDetail(view.viewModel().templates().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->loadCount() == 1; }, kWait));
    detail->findChild<QPushButton *>("checklistDetailCreateProject")->click();
    QPointer<CreateProjectFromChecklistSheet> form;
    // The click hands back no pointer, so the form is searched for among the top-level windows.
    // The visibility check skips a form that is already closed but not yet deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *sheet = qobject_cast<CreateProjectFromChecklistSheet *>(w); sheet && sheet->isVisible())
            form = sheet;
    ASSERT_FALSE(form.isNull());
    // The first fill may take more than one operation, so the wait asks for at least one and for
    // the form to be idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->operationCount() >= 1 && !form->isBusy(); }, kWait));
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Weekly review"));
    ASSERT_EQ(form->branchBoxes().size(), 1);
    EXPECT_FALSE(form->branchBoxes().first()->isEnabled()); // initial items only, to start with
    ASSERT_TRUE(form->preview());
    // Reads the list afresh on each call and trims the text, so indentation of nested tasks does
    // not disturb the comparison.
    const auto previewTitles = [&] {
        QStringList titles;
        for (int i = 0; i < form->previewList()->count(); ++i)
            titles << form->previewList()->item(i)->text().trimmed();
        return titles;
    };
    EXPECT_TRUE(previewTitles().contains("Collect loose papers and materials"));
    // The branch is not selected yet, so its items must be missing from the first preview.
    EXPECT_FALSE(previewTitles().join('\n').contains("Book transport"));

    // A branch chosen: the preview adds its items.
    form->titleField()->setText("Trip to Oslo");
    form->withBranchesButton()->setChecked(true);
    EXPECT_TRUE(form->branchBoxes().first()->isEnabled());
    // Taken after switching to branches, so the wait below needs an operation that ends later. The
    // switch may start a preview of its own, which is why the wait also requires the branch's item
    // in the list.
    const int before = form->operationCount();
    form->branchBoxes().first()->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->operationCount() > before && !form->isBusy()
                                             && previewTitles().join('\n').contains("Book transport"); }, kWait));
    // Replaces {{destination}} in the branch's heading when the project is created.
    form->addContextField("destination", "Oslo");

    QSignalSpy created(form.data(), &CreateProjectFromChecklistSheet::projectCreated);
    form->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.count() == 1; }, kWait));
    // A successful creation closes and deletes the form, seen through the QPointer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, kWait)); // closed
    QString file;
    for (const QString &text : orgFiles())
        if (text.contains("Trip to Oslo"))
            file = text;
    // Guards the checks below: the last one would pass on an empty text.
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains("Collect loose papers and materials"));
    EXPECT_TRUE(file.contains("Book transport to Oslo")); // the branch, with the context filled in
    // The calendar line is marked optional, and optional items were not asked for.
    EXPECT_FALSE(file.contains("Review upcoming calendar"));
}

TEST_F(ChecklistsEndToEnd, ProjectFormKeepsItsInputWhenHalvorndDoesNotAnswer)
{
    QWidget host;
    host.show();
    // A plain pointer is enough here, since the form must survive the failure; the test closes it
    // itself.
    CreateProjectFromChecklistSheet *form = CreateProjectFromChecklistSheet::present("weekly-review", &host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->operationCount() >= 1 && !form->isBusy(); }, kWait));
    form->titleField()->setText("Never made");
    // Taken before the daemon stops, so the comparison at the end shows that the failed attempt
    // changed no org file.
    const QHash<QString, QString> before = orgFiles();
    daemon->stop();
    // Attached after the first load, so the single signal it counts belongs to the Create click.
    QSignalSpy finished(form, &CreateProjectFromChecklistSheet::operationFinished);
    form->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Never made"));
    // The exact wording is left open; the user just has to see some reason.
    EXPECT_FALSE(form->errorText().isEmpty());
    EXPECT_EQ(orgFiles(), before);
    form->close();
}

TEST_F(ChecklistsEndToEnd, ProjectFormShowsHalvorndsReasonWhenItRefuses)
{
    QWidget host;
    host.show();
    CreateProjectFromChecklistSheet *form = CreateProjectFromChecklistSheet::present("weekly-review", &host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->operationCount() >= 1 && !form->isBusy(); }, kWait));
    // A changed title, so that keeping the input can be told apart from filling in the checklist's
    // title again.
    form->titleField()->setText("Review after all");
    // Another window deletes the checklist while the form is open.
    ASSERT_TRUE(checklists().deleteChecklist("weekly-review"));
    // Taken after the deletion, so the later comparison covers the refused creation alone.
    const QHash<QString, QString> before = orgFiles();
    QSignalSpy finished(form, &CreateProjectFromChecklistSheet::operationFinished);
    QSignalSpy created(form, &CreateProjectFromChecklistSheet::projectCreated);
    form->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    // operationFinished comes for failures too; projectCreated must not.
    EXPECT_EQ(created.count(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Review after all"));
    // Halvornd's own sentence must appear within the form's text, naming the checklist by its
    // slug. A contained match leaves room for wording around it.
    EXPECT_TRUE(form->errorText().contains("Checklist not found: weekly-review")) << form->errorText().toStdString();
    EXPECT_EQ(orgFiles(), before);
    EXPECT_TRUE(form->createButton()->isEnabled()); // the user can try again
    form->close();
}

TEST_F(ChecklistsEndToEnd, ScreenshotsInBothThemes)
{
    // One finished run, so the history has a row.
    ChecklistService service;
    ChecklistSessionViewModel run(service);
    run.load("weekly-review");
    ASSERT_TRUE(run.session());
    // Ticks one item, so the history row shows a partly completed run instead of zero.
    run.toggleItem(run.session()->items.first().itemId);
    ASSERT_TRUE(run.completeSession());

    // The macro must expand to a string literal, because QStringLiteral needs one at compile time.
    const QString dir = QStringLiteral(TARSEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        // Set before the page is built, so its widgets are created under the right theme.
        themes.setTheme(themes.theme(QLatin1String(id)));
        // Made anew for each theme, so the load counts start over and the waits for 1 and 2 hold
        // in both rounds.
        auto *content = new ChecklistSettingsView;
        ThemeAwareView page(content, &themes);
        page.resize(700, 480);
        page.show();
        waitLoads(*content, 1);
        // With archived lists shown the picture has two rows, and last() is the weekly review for
        // the sheets below.
        content->showArchivedSwitch()->setChecked(true);
        waitLoads(*content, 2);
        const QString suffix = QStringLiteral("-") + QLatin1String(id) + QStringLiteral(".png");
        EXPECT_TRUE(page.grab().save(dir + "/checklists-tab" + suffix));

        ChecklistDetailSheet *sheet = content->openDetail(content->viewModel().templates().last());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->loadCount() == 1; }, kWait));
        EXPECT_TRUE(sheet->grab().save(dir + "/checklists-detail-items" + suffix));
        // The HistoryTab picture has a row thanks to the run completed before the loop.
        sheet->setSelectedTab(ChecklistDetailSheet::HistoryTab);
        EXPECT_TRUE(sheet->grab().save(dir + "/checklists-detail-history" + suffix));
        sheet->setSelectedTab(ChecklistDetailSheet::SettingsTab);
        EXPECT_TRUE(sheet->grab().save(dir + "/checklists-detail-settings" + suffix));
        sheet->close();

        ChecklistRunSheet *runSheet = content->openRun(content->viewModel().templates().last());
        ASSERT_TRUE(QTest::qWaitFor([&] { return runSheet->operationCount() == 1; }, kWait));
        // The second theme resumes the first one's run: the line flips back.
        QListWidgetItem *line = runSheet->list()->item(1);
        // The state is inverted rather than set to checked, because setting a state the row
        // already has emits no change and operation 2 would never come.
        line->setCheckState(line->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return runSheet->operationCount() == 2; }, kWait));
        EXPECT_TRUE(runSheet->grab().save(dir + "/checklists-run" + suffix));
        // Closed without completing, so the run stays open and the second round finds it again.
        runSheet->close();

        // A second detail sheet, because the first was closed after its pictures; the project form
        // is opened from it.
        ChecklistDetailSheet *detail = content->openDetail(content->viewModel().templates().last());
        ASSERT_TRUE(QTest::qWaitFor([&] { return detail->loadCount() == 1; }, kWait));
        CreateProjectFromChecklistSheet *form = detail->openCreateProject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->operationCount() >= 1 && !form->isBusy(); }, kWait));
        // The branch boxes stay disabled until this choice is made, so it has to come before
        // ticking one.
        form->withBranchesButton()->setChecked(true);
        form->branchBoxes().first()->setChecked(true);
        form->addContextField("destination", "Oslo");
        // Waits until the preview that follows the branch choice is finished, so the picture does
        // not show a busy form.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isBusy(); }, kWait));
        EXPECT_TRUE(form->grab().save(dir + "/checklists-create-project" + suffix));
        form->close();

        ImportChecklistSheet *import = content->openImport();
        // The project list arrives through the event loop, so attaching the spy after opening is
        // early enough.
        QSignalSpy loaded(import, &ImportChecklistSheet::projectsLoaded);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWait));
        import->selectProject(import->convertibleProjects().first().projectId);
        // Taken with a project selected, because the slug field is hidden before that.
        EXPECT_TRUE(import->grab().save(dir + "/checklists-import" + suffix));
        import->close();
    }
}

} // namespace ChecklistsEndToEndTestFile
