/*
 * Tests the References page, the link-to-task sheet and the drop test window as widgets against a
 * real halvornd. The tests act through clicks, menu entries and handed-over drops, wait for the
 * signal that ends the action, and then compare up to three places: the rows on screen, halvornd's
 * answer and the org file. Requests finish in the event loop, so each check has to follow a wait.
 * The choice of open sections lives in Defaults, outside the views, and is reset around each test.
 */
#include "ReferencesFixture.h"

#include "base/L.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "references/LinkToTaskSheet.h"
#include "references/ReferenceDropTest.h"
#include "references/ReferenceDropZone.h"
#include "references/ReferenceListModel.h"
#include "references/ReferencesView.h"
#include "support/RequestBarrier.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace ReferencesPageTestFile {

constexpr int kWait = 30000;

// Headers and references are rows of one list, so the result shows the sections, their counts and
// whether they are open: a closed section contributes its header alone.
QStringList rowsOf(const ReferencesView &view)
{
    QStringList rows;
    ReferenceListModel *model = view.listModel();
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->index(i).data().toString();
    return rows;
}

QAction *menuAction(QMenu *menu, const QString &name)
{
    // The search goes through all descendants, so entries in submenus are found too. A missing
    // entry gives null, which tests also use to show that something is not offered.
    const QList<QAction *> actions = menu->findChildren<QAction *>();
    for (QAction *action : actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// The result points into the list that was passed in and is good only while that list exists
// unchanged; look the reference up again after a reload.
const GTDReferenceModel *findRef(const QList<GTDReferenceModel> &list, const QString &refId)
{
    for (const GTDReferenceModel &r : list)
        if (r.refId == refId)
            return &r;
    return nullptr;
}

class ReferencesPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.start()) << fixture.error().toStdString();
        // Stored section choices would otherwise carry over from another test and change which
        // rows are visible.
        Defaults::resetForTesting();
    }
    void TearDown() override
    {
        // These windows are top-level, and one left open would stay around for the tests that
        // follow in the same process.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget) || qobject_cast<LinkToTaskSheet *>(widget) || qobject_cast<QMenu *>(widget))
                widget->close();
        Defaults::resetForTesting();
    }
    static void waitLoaded(ReferencesView &view, int loads = 1)
    {
        // Both conditions are needed: the count alone may already be reached while a further load
        // is under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.loadCount() >= loads && !view.isLoading(); }, kWait));
    }
    // Runs a context-menu entry and waits for its request and reload.
    static void runEntry(ReferencesView &view, const QString &refId, const QString &entry)
    {
        const GTDReferenceModel *reference = findRef(view.references(), refId);
        ASSERT_NE(reference, nullptr) << refId.toStdString();
        // The menu has the view as parent but is owned here; deleting it first takes it off the
        // view's list of children, so it is not deleted twice.
        std::unique_ptr<QMenu> menu(view.contextMenuFor(*reference, &view));
        QAction *action = menuAction(menu.get(), entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        QSignalSpy finished(&view, &ReferencesView::actionFinished);
        // Read before the trigger, since the reload may be over by the time the action is
        // reported. With 1 load so far, the wait at the end is for the second.
        const int loads = view.loadCount();
        action->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
        // The first argument of the signal says whether the action succeeded; the page's notice
        // explains a failure.
        EXPECT_TRUE(finished.first().first().toBool()) << view.notice().toStdString();
        // Waiting for the reload lets the next call build its menu from the changed reference, not
        // from the earlier state.
        waitLoaded(view, loads + 1);
    }
    ReferencesFixture fixture;
};

TEST_F(ReferencesPage, ListsSectionsSearchesAndFiltersOverTheFixture)
{
    ReferencesView view;
    view.resize(820, 600);
    view.show();
    waitLoaded(view);
    // Inbox and Filed open, Archived closed on first use; newest first.
    EXPECT_EQ(rowsOf(view), (QStringList{"Inbox (2)", "Tile catalogue", "Idea for the garden shed", "Filed (1)",
                                         "Home insurance policy", "Archived (1)"}));
    const GTDReferenceModel *policy = findRef(view.references(), QStringLiteral("ref-policy"));
    ASSERT_NE(policy, nullptr);
    EXPECT_TRUE(policy->isBroken);

    // Collapsing Inbox is remembered; opening Archived shows its row.
    auto *list = view.findChild<QListView *>(QStringLiteral("referencesList"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(view.listModel()->index(0)).center());
    // The last row is worked out after the first click: closing Inbox shrinks the list from six
    // rows to four, and "Archived (1)" moves from index 5 to 3.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(view.listModel()->index(view.listModel()->rowCount() - 1)).center());
    EXPECT_EQ(rowsOf(view), (QStringList{"Inbox (2)", "Filed (1)", "Home insurance policy", "Archived (1)", "Old lease"}));
    EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("references.section.inbox")), false);
    EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("references.section.archived")), true);

    // Search: tags and content count, the link does not; letter case is ignored.
    auto *search = view.findChild<QLineEdit *>(QStringLiteral("referencesSearch"));
    search->setText(QStringLiteral("CEDAR"));
    // The word is in the notes of the shed. Only the header appears because Inbox was closed
    // above, and sections without a hit have no header at all.
    EXPECT_EQ(rowsOf(view), QStringList{"Inbox (1)"});
    search->setText(QStringLiteral("paper"));
    EXPECT_EQ(rowsOf(view), (QStringList{"Filed (1)", "Home insurance policy"}));
    search->setText(QStringLiteral("tiles.example"));
    // The text occurs only in the address of the tile catalogue, so nothing matches and the page
    // swaps the list for its no-results content.
    EXPECT_EQ(view.currentContent()->objectName(), QStringLiteral("referencesNoResults"));
    view.findChild<QPushButton *>(QStringLiteral("referencesClearFilters"))->click();
    EXPECT_TRUE(search->text().isEmpty());
    auto *type = view.findChild<QComboBox *>(QStringLiteral("referencesTypeMenu"));
    type->setCurrentIndex(type->findText(L::References::typeUrl()));
    // The tile catalogue is the one reference of this type; its row stays hidden in the closed
    // Inbox.
    EXPECT_EQ(rowsOf(view), QStringList{"Inbox (1)"});
    type->setCurrentIndex(0);

    // Embedded for a project: only its references, every section open,
    // headers that do not collapse and stored choices left alone.
    ReferencesView project(ReferencesView::Options{QStringLiteral("proj-kitchen"), std::nullopt, true});
    project.resize(700, 400);
    project.show();
    waitLoaded(project);
    // Inbox is open here although the stored choice, made by the click above, says closed.
    EXPECT_EQ(rowsOf(project), (QStringList{"Inbox (1)", "Tile catalogue"}));
    auto *projectList = project.findChild<QListView *>(QStringLiteral("referencesList"));
    QTest::mouseClick(projectList->viewport(), Qt::LeftButton, {},
                      projectList->visualRect(project.listModel()->index(0)).center());
    EXPECT_EQ(rowsOf(project), (QStringList{"Inbox (1)", "Tile catalogue"}));
    // Still the value from the first page: the click on the embedded header has not written a new
    // one.
    EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("references.section.inbox")), false);

    ReferencesView other(ReferencesView::Options{QStringLiteral("no-such-project"), std::nullopt, true});
    waitLoaded(other);
    EXPECT_EQ(other.currentContent()->objectName(), QStringLiteral("referencesNoResults"));
    // Clearing the filters does not lift the project the view was embedded for, so there is still
    // nothing to show.
    other.findChild<QPushButton *>(QStringLiteral("referencesClearFilters"))->click();
    EXPECT_EQ(other.currentContent()->objectName(), QStringLiteral("referencesNoResults"));
}

TEST_F(ReferencesPage, DroppedFileLinkAndCalendarItemBecomeReferences)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("Tilbud køkken 2024.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    const QString ics = dir.filePath(QStringLiteral("meeting.ics"));
    {
        QFile f(ics);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The summary is folded over two lines. Unfolding removes the line break and one space
        // after it; the second space stays and separates "the" from "kitchen".
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:kitchen-1@example.org\r\n"
                "DTSTART;TZID=Europe/Copenhagen:20240415T140000\r\nSUMMARY:Meet the carpenter about the\r\n"
                "  kitchen\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    ReferencesView view;
    view.resize(820, 600);
    view.show();
    waitLoaded(view);

    auto drop = [&](QMimeData *mime) {
        // A new spy for each drop, so the count to wait for is 1 every time.
        QSignalSpy finished(&view, &ReferencesView::dropFinished);
        view.handleDrop(DropPayload::fromMimeData(mime));
        // The mime data is gone before the drop is finished, so the payload must hold everything
        // the rest of the work needs.
        delete mime;
        // No event has been handled since handleDrop, so this is the message set at once. The
        // outcome has to come later through the event loop, also for a drop that is turned down
        // without a request.
        EXPECT_EQ(view.dropZone()->message(), L::References::dropProcessing());
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    };
    auto *file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(pdf)});
    drop(file);
    EXPECT_EQ(view.dropZone()->message(), L::References::dropAdded(QStringLiteral("Tilbud køkken 2024")));
    auto *link = new QMimeData;
    link->setUrls({QUrl(QStringLiteral("https://www.carpenter.example/offers"))});
    drop(link);
    auto *calendar = new QMimeData;
    calendar->setUrls({QUrl::fromLocalFile(ics)});
    drop(calendar);
    // The title is cut after 30 characters, which end with the "k" of "kitchen". This concerns the
    // message alone; the file below has the full title.
    EXPECT_EQ(view.dropZone()->message(), L::References::dropAdded(QStringLiteral("Meet the carpenter about the k...")));

    const QString org = fixture.referencesOrg();
    EXPECT_TRUE(org.contains(QStringLiteral("* Tilbud køkken 2024"))) << org.toStdString();
    // The address is stored percent-encoded, while the heading keeps the readable name.
    EXPECT_TRUE(org.contains(QUrl::fromLocalFile(pdf).toString(QUrl::FullyEncoded))) << org.toStdString();
    EXPECT_TRUE(org.contains(QStringLiteral("* www.carpenter.example"))) << org.toStdString();
    EXPECT_TRUE(org.contains(QStringLiteral("https://www.carpenter.example/offers"))) << org.toStdString();
    EXPECT_TRUE(org.contains(QStringLiteral("* Meet the carpenter about the kitchen"))) << org.toStdString();
    EXPECT_TRUE(org.contains(QStringLiteral(":REF_TYPE:      event")) || org.contains(QStringLiteral("event")));
    // What was there before is untouched.
    EXPECT_TRUE(org.startsWith(QStringLiteral("* Home insurance policy"))) << org.toStdString();

    // The screen reloaded itself: the three new references head the Inbox.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.references().size() == 7; }, kWait));
    const QStringList rows = rowsOf(view);
    // The two inbox references of the fixture and the three dropped ones.
    EXPECT_EQ(rows.first(), QStringLiteral("Inbox (5)"));
    EXPECT_TRUE(rows.contains(QStringLiteral("Meet the carpenter about the kitchen")));

    // A drop halvornd refuses shows its reason and creates nothing: an
    // event without a title is caught before it is sent.
    auto *empty = new QMimeData;
    // The event has a UID but no SUMMARY, so there is nothing to make a title from.
    empty->setData(QStringLiteral("text/calendar"), "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:u\nEND:VEVENT\nEND:VCALENDAR\n");
    drop(empty);
    EXPECT_EQ(view.dropZone()->message(), L::References::dropICalUnparsed());

    // halvornd gone: the zone says what failed.
    fixture.daemon().stop();
    auto *late = new QMimeData;
    late->setText(QStringLiteral("remember the skirting boards"));
    drop(late);
    // The error text with an empty reason is the fixed part of the message; the reason after it
    // depends on how the connection failed and is left open.
    EXPECT_TRUE(view.dropZone()->message().startsWith(L::References::error(QString()))) << view.dropZone()->message().toStdString();
}

TEST_F(ReferencesPage, ContextMenuLinksFilesArchivesAndDeletes)
{
    ReferencesView view;
    view.resize(820, 600);
    view.show();
    waitLoaded(view);

    // The menu of a linked inbox reference.
    {
        const GTDReferenceModel *tiles = findRef(view.references(), QStringLiteral("ref-tiles"));
        ASSERT_NE(tiles, nullptr);
        std::unique_ptr<QMenu> menu(view.contextMenuFor(*tiles, &view));
        // The tile catalogue has a project and one task but no area, so the menu offers to undo
        // the first two links and not the third.
        EXPECT_NE(menuAction(menu.get(), QStringLiteral("unlinkProject")), nullptr);
        QAction *unlinkTasks = menuAction(menu.get(), QStringLiteral("unlinkTasks"));
        ASSERT_NE(unlinkTasks, nullptr);
        EXPECT_EQ(unlinkTasks->text(), L::References::unlinkFromTasks(1));
        EXPECT_EQ(menuAction(menu.get(), QStringLiteral("unlinkArea")), nullptr);
        EXPECT_NE(menuAction(menu.get(), QStringLiteral("fileReference")), nullptr);
        EXPECT_NE(menuAction(menu.get(), QStringLiteral("archiveReference")), nullptr);
        // The entry for a project carries the project's id after the colon, which is how runEntry
        // picks it below.
        EXPECT_NE(menuAction(menu.get(), QStringLiteral("linkProject:proj-kitchen")), nullptr);
    }
    {
        const GTDReferenceModel *lease = findRef(view.references(), QStringLiteral("ref-lease"));
        ASSERT_NE(lease, nullptr);
        std::unique_ptr<QMenu> menu(view.contextMenuFor(*lease, &view));
        // An archived reference can be neither filed nor archived from the menu.
        EXPECT_EQ(menuAction(menu.get(), QStringLiteral("fileReference")), nullptr);
        EXPECT_EQ(menuAction(menu.get(), QStringLiteral("archiveReference")), nullptr);
    }

    // Linking the project keeps the task link; unlinking the tasks keeps the project.
    runEntry(view, QStringLiteral("ref-shed"), QStringLiteral("linkProject:proj-kitchen"));
    QJsonObject shed = fixture.referenceById(QStringLiteral("ref-shed"));
    EXPECT_EQ(shed.value("links").toObject().value("project_id").toString(), QStringLiteral("proj-kitchen"));
    runEntry(view, QStringLiteral("ref-tiles"), QStringLiteral("unlinkTasks"));
    QJsonObject tiles = fixture.referenceById(QStringLiteral("ref-tiles"));
    EXPECT_EQ(tiles.value("links").toObject().value("project_id").toString(), QStringLiteral("proj-kitchen"));
    // Empty in halvornd's own answer, so the change has reached it and is not just shown by the
    // page.
    EXPECT_TRUE(tiles.value("links").toObject().value("task_ids").toArray().isEmpty());

    // File, then archive.
    runEntry(view, QStringLiteral("ref-tiles"), QStringLiteral("fileReference"));
    EXPECT_EQ(fixture.referenceById(QStringLiteral("ref-tiles")).value("status").toString(), QStringLiteral("filed"));
    runEntry(view, QStringLiteral("ref-tiles"), QStringLiteral("archiveReference"));
    // The reference went from inbox to filed in the step before; each step builds its menu anew
    // from the reloaded list.
    EXPECT_EQ(fixture.referenceById(QStringLiteral("ref-tiles")).value("status").toString(), QStringLiteral("archived"));

    // Delete asks first; Cancel keeps the reference.
    auto deleteWith = [&](bool confirm) {
        const GTDReferenceModel *shedRef = findRef(view.references(), QStringLiteral("ref-shed"));
        ASSERT_NE(shedRef, nullptr);
        std::unique_ptr<QMenu> menu(view.contextMenuFor(*shedRef, &view));
        // The trigger returns while the question is still open, so the box can be found and
        // answered from here.
        menuAction(menu.get(), QStringLiteral("deleteReference"))->trigger();
        QMessageBox *box = view.findChild<QMessageBox *>(QStringLiteral("referencesDeleteConfirm"));
        ASSERT_NE(box, nullptr);
        if (!confirm) {
            box->button(QMessageBox::Cancel)->click();
            return;
        }
        // Only the confirmed path gets a spy, as Cancel starts no action that would report an end.
        QSignalSpy finished(&view, &ReferencesView::actionFinished);
        box->findChild<QPushButton *>(QStringLiteral("referencesDeleteConfirmButton"))->click();
        // Waits for the action but not for the page's reload; the checks that follow ask halvornd
        // and read the file, not the view.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    };
    deleteWith(false);
    // Cancel gives no signal to wait for, so the barrier on halvornd's socket stands between the
    // click and the lookup.
    ASSERT_TRUE(RequestBarrier::pass(fixture.daemon().socketPath()));
    EXPECT_FALSE(fixture.referenceById(QStringLiteral("ref-shed")).isEmpty());
    deleteWith(true);
    EXPECT_TRUE(fixture.referenceById(QStringLiteral("ref-shed")).isEmpty());
    EXPECT_FALSE(fixture.referencesOrg().contains(QStringLiteral("garden shed")));
    EXPECT_TRUE(fixture.referencesOrg().contains(QStringLiteral("* Home insurance policy")));
}

TEST_F(ReferencesPage, LinkToTaskSheetLinksAReferenceToAnActiveTask)
{
    ReferencesView view;
    view.resize(820, 600);
    view.show();
    waitLoaded(view);
    const GTDReferenceModel *policy = findRef(view.references(), QStringLiteral("ref-policy"));
    ASSERT_NE(policy, nullptr);
    view.presentLinkToTask(*policy);
    LinkToTaskSheet *sheet = view.linkSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet loads its tasks itself; before that ends, the list says nothing about which tasks
    // it offers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, kWait));
    QStringList titles;
    for (const GTDTaskModel &task : sheet->shownTasks())
        titles << task.title;
    EXPECT_TRUE(titles.contains(QStringLiteral("Get a quote from the carpenter"))) << titles.join(",").toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Measure the walls")));
    // The three that must be missing are a someday task, a finished one and the heading of the
    // project itself.
    EXPECT_FALSE(titles.contains(QStringLiteral("Italian tiles")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Clear the cupboards")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Kitchen renovation")));

    // Searching by project name lists the project's tasks.
    auto *search = sheet->findChild<QLineEdit *>(QStringLiteral("linkTaskSearch"));
    search->setText(QStringLiteral("kitchen RENOVATION"));
    // Neither task has these words in its own title: the match is on the project's title, without
    // regard to letter case, and covers its two active tasks.
    EXPECT_EQ(sheet->shownTasks().size(), 2);
    search->setText(QStringLiteral("no such task"));
    EXPECT_TRUE(sheet->shownTasks().isEmpty());
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("linkTaskEmptyText"))->text(), L::Tasks::noTasksMatch());
    // Empties the search again, as the last text left no task in the list to choose from.
    search->clear();

    QSignalSpy finished(&view, &ReferencesView::actionFinished);
    sheet->chooseTask(QString::fromLatin1(ReferencesFixture::nextTaskId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.linkSheet() == nullptr; }, kWait));
    const QJsonObject linked = fixture.referenceById(QStringLiteral("ref-policy"));
    // The whole list is compared: the policy had no task before, so exactly this one has to be
    // there.
    EXPECT_EQ(linked.value("links").toObject().value("task_ids").toArray(),
              QJsonArray{QString::fromLatin1(ReferencesFixture::nextTaskId)});
    // The area was set in the fixture, and adding a task must not drop it.
    EXPECT_EQ(linked.value("links").toObject().value("area_id").toString(), QStringLiteral("home"));
    EXPECT_TRUE(fixture.referencesOrg().contains(QStringLiteral(":REF_TASKS:")));

    // Cancel closes the sheet without a request.
    const QString before = fixture.referencesOrg();
    view.presentLinkToTask(*findRef(view.references(), QStringLiteral("ref-policy")));
    ASSERT_NE(view.linkSheet(), nullptr);
    // Escape goes to the sheet as a key press, the way a user cancels, and linkSheet() turns null
    // once it is gone.
    QTest::keyClick(view.linkSheet(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.linkSheet() == nullptr; }, kWait));
    EXPECT_EQ(fixture.referencesOrg(), before);
}

TEST_F(ReferencesPage, DropTestWindowListsWhatWasMadeThroughIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("Budget.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    ReferenceDropTest window;
    window.resize(700, 500);
    window.show();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("dropTestCount"))->text(), L::References::dropTestCount(0));
    QSignalSpy finished(&window, &ReferenceDropTest::dropFinished);
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    window.handleDrop(DropPayload::fromMimeData(&text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    // Plain words are turned down in this window, although the page itself makes a reference of
    // them. The refused drop still sends dropFinished, so the next wait is for a count of 2.
    EXPECT_EQ(window.dropZone()->message(), L::References::dropTestUnsupported());
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(pdf)});
    window.handleDrop(DropPayload::fromMimeData(&file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, kWait));
    // Two drops but one entry: the refused one is not listed.
    ASSERT_EQ(window.references().size(), 1);
    EXPECT_EQ(window.references().first().title, QStringLiteral("Budget"));
    // The dropped file has no id, so a filled one was taken over from the reference that was made.
    EXPECT_FALSE(window.references().first().refId.isEmpty());
    EXPECT_EQ(window.dropZone()->message(), L::References::dropAdded(QStringLiteral("Budget")));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("dropTestCount"))->text(), L::References::dropTestCount(1));
    EXPECT_TRUE(fixture.referencesOrg().contains(QStringLiteral("* Budget")));
}

TEST_F(ReferencesPage, ScreenshotsInBothThemes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("Budget.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        // The theme is set before the widgets of this pass are made, so they are drawn in it from
        // the start.
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *content = new ReferencesView;
        ThemeAwareView page(content, &themes);
        page.resize(860, 620);
        page.show();
        waitLoaded(*content);
        // halvornd and its file serve both passes, so the second picture also shows the Budget
        // reference dropped at the end of the first.
        referencesScreenshot(&page, QStringLiteral("references-page-") + QLatin1String(id));

        const GTDReferenceModel *policy = findRef(content->references(), QStringLiteral("ref-policy"));
        ASSERT_NE(policy, nullptr);
        content->presentLinkToTask(*policy);
        // The sheet is checked for null before it is asked whether it is loading, as the lambda is
        // called repeatedly.
        ASSERT_TRUE(QTest::qWaitFor([&] { return content->linkSheet() && !content->linkSheet()->isLoading(); }, kWait));
        referencesScreenshot(content->linkSheet(), QStringLiteral("references-link-to-task-") + QLatin1String(id));
        // Closes the sheet before the drop test window takes its turn.
        content->linkSheet()->reject();

        auto *window = new ReferenceDropTest;
        ThemeAwareView test(window, &themes);
        test.resize(700, 500);
        test.show();
        QSignalSpy finished(window, &ReferenceDropTest::dropFinished);
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(pdf)});
        window->handleDrop(DropPayload::fromMimeData(&file));
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
        // The theme's id is part of the name, so the second pass does not overwrite the pictures
        // of the first.
        referencesScreenshot(&test, QStringLiteral("references-drop-test-") + QLatin1String(id));
    }
}

} // namespace ReferencesPageTestFile
