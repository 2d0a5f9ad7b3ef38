/*
 * Drives the delegates screen, its sheets and the contacts picker against real halvornd and bridge
 * processes in a temporary home. The fixture writes the org files and configuration first, and
 * each test then starts the daemons, after adding its own address book where it needs one. Changes
 * travel from widget to halvornd, and the tests check them by querying halvornd directly or
 * reading the files on disk, not by trusting the screen. Nearly everything past a click is
 * asynchronous, so checks poll with a 20 second limit. Process-wide state (defaults, GTD cache,
 * theme, opener callbacks) is put back after every test.
 */
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "delegates/ContactsPickerViewController.h"
#include "delegates/DelegateDetailExpandedView.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/DelegateListModel.h"
#include "delegates/DelegateProjectRowInteractive.h"
#include "delegates/DelegateRules.h"
#include "delegates/DelegateStatTile.h"
#include "delegates/DelegateTaskRowInline.h"
#include "delegates/DelegatesView.h"
#include "delegates/DelegatesViewModel.h"
#include "delegates/NewDelegateSheet.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/QueuedCalls.h"
#include "support/TempHome.h"

#include <QDir>
#include <QJsonArray>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace delegates_end_to_end_test {

namespace {

// Relative to the temporary home. One test makes it a folder with a "default" address book,
// another writes a plain file at this very path.
const QString contactsRoot = QStringLiteral(".local/share/halvorn/contacts");

QByteArray workFile()
{
    return "#+TITLE: Work\n"
           "* PROJECT Website relaunch\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-web\n"
           "  :END:\n"
           "** WAITING Anna sends the final copy\n"
           "   :PROPERTIES:\n"
           "   :ID: t-copy\n"
           "   :END:\n"
           "** NEXT Check the hosting contract\n"
           "   :PROPERTIES:\n"
           "   :ID: t-host\n"
           "   :END:\n"
           "** WAITING Design review from Anna's team\n"
           "   :PROPERTIES:\n"
           "   :ID: t-review\n"
           "   :END:\n"
           "* PROJECT Quarterly report\n"
           "  :PROPERTIES:\n"
           "  :ID: proj-report\n"
           "  :END:\n"
           "** WAITING Figures from finance\n"
           "   :PROPERTIES:\n"
           "   :ID: t-figures\n"
           "   :END:\n";
}

// Anna has every member set and both projects, while Bo leaves out area_id and notes, so loading
// has to cope with absent members. showLoaded waits for exactly these two delegates, so adding one
// here means changing the count there too.
QByteArray configFile()
{
    return "delegates:\n"
           "    -   id: \"anna_berg\"\n"
           "        name: \"Anna Berg\"\n"
           "        area_id: \"work\"\n"
           "        project_ids: [\"proj-web\", \"proj-report\"]\n"
           "        email_folder_ids: []\n"
           "        imap_folder_ids: []\n"
           "        notes: \"Prefers a short mail on Mondays.\"\n"
           "    -   id: \"bo\"\n"
           "        name: \"Bo Nielsen\"\n"
           "        project_ids: []\n"
           "        email_folder_ids: []\n"
           "        imap_folder_ids: []\n";
}

// The delegates halvornd holds now, by id.
QHash<QString, QJsonObject> storedDelegates()
{
    // Asks halvornd afresh on each call, past any store or view cache, so it can be polled until a
    // write lands. A failed query gives an empty hash, the same as having no delegates.
    QHash<QString, QJsonObject> byId;
    const auto data = HalvornClient::query("config", "delegates", QJsonObject{{"action", "list"}});
    if (data) {
        for (const QJsonValue &row : data->toArray())
            byId.insert(row.toObject().value("id").toString(), row.toObject());
    }
    return byId;
}

// Gives each test a fresh home with known files, but leaves starting the daemons to the test, so
// that it can add files they should find at startup.
class DelegatesEndToEnd : public ::testing::Test
{
protected:
    // Declared before the daemons because members are destroyed in reverse order: the folder then
    // outlives the processes working in it, even if a test ends early.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    std::unique_ptr<DaemonUnderTest> bridge;

    void SetUp() override
    {
        // Defaults and the GTD cache are shared by all tests in the process, so leftovers from an
        // earlier one are dropped before anything is loaded.
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Call the plumber\n"));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Archive.org", ""));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Work/work.org", workFile()));
        ASSERT_TRUE(home.writeFile(".config/halvorn/config.yaml", configFile()));
    }

    void startDaemons()
    {
        // halvornd has to report ready before the bridge is started; TearDown stops them the other
        // way round.
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
    }

    // Shows the screen in `window` and waits until it lists both delegates
    // and has loaded the projects.
    [[nodiscard]] bool showLoaded(ThemeAwareView &window, DelegatesView *view)
    {
        window.resize(1200, 860);
        window.show();
        // Both conditions are needed: the list can be filled while projects are still loading, and
        // the detail view's project rows depend on them. A false result means a timeout, and
        // nodiscard makes the caller check it.
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&] {
            return view->listModel()->rowCount() == 2 && view->viewModel()->hasLoadedProjects();
        }, 20000);
    }

    void TearDown() override
    {
        // The openers installed by a test capture its local variables by reference, and those are
        // gone by now, so they are cleared before anything else can call them.
        DelegateDetailExpandedView::setTasksOpener({});
        GTDOps::setEditorOpener({});
        bridge.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        // A test that fails between its two theme switches would otherwise leave the light theme
        // on for the next one.
        ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
        Defaults::resetForTesting();
    }
};

// The folder is created when needed. A picture that cannot be saved is a non-fatal failure, so the
// rest of the test still runs.
void saveShot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

} // namespace

// The picker lists the address book's people, searches them, and a picked
// contact becomes a delegate in halvornd's configuration.
TEST_F(DelegatesEndToEnd, PickerListsTheAddressBookAndAPickedContactBecomesADelegate)
{
    // Both cards must be on disk before startDaemons. They differ in vCard version, and Carl has
    // two addresses, so the check on value(0) below shows that the first one in the card stays
    // first.
    ASSERT_TRUE(home.writeFile(contactsRoot + "/default/anna.vcf",
                               "BEGIN:VCARD\nVERSION:3.0\nUID:anna-1\nN:Berg;Anna;;;\nFN:Anna Berg\n"
                               "ORG:Berg Design\nEMAIL;TYPE=WORK:anna@berg.example\nEND:VCARD\n"));
    ASSERT_TRUE(home.writeFile(contactsRoot + "/default/carl.vcf",
                               "BEGIN:VCARD\nVERSION:4.0\nUID:carl-1\nN:Holm;Carl;;;\nFN:Carl Holm\n"
                               "EMAIL:carl@holm.example\nEMAIL:c@holm.example\nTEL:+45 11 22 33 44\n"
                               "TITLE:Caretaker\nEND:VCARD\n"));
    startDaemons();

    std::optional<ContactData> picked;
    int cancels = 0;
    // Presented over a themed window, as the settings window presents it.
    auto *host = new QWidget;
    ThemeAwareView window(host);
    window.show();
    auto &picker = *new ContactsPickerViewController([&](const ContactData &c) { picked = c; }, [&] { ++cancels; }, host);
    picker.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.contentState() == "list"; }, 20000)) << picker.contentState().toStdString();
    ASSERT_EQ(picker.searchResults().size(), 2);
    EXPECT_EQ(picker.searchResults()[0].fullName(), "Anna Berg");
    EXPECT_EQ(picker.searchResults()[0].organizationName, "Berg Design");
    EXPECT_EQ(picker.searchResults()[1].emailAddresses.value(0), "carl@holm.example");
    saveShot(&picker, "delegates-contacts-picker");

    picker.searchField()->setText("car");
    // Waiting for the end of the search alone could pass before it has begun, with both people
    // still listed; the count of one rules that out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.isSearching() && picker.searchResults().size() == 1; }, 20000));
    EXPECT_EQ(picker.searchResults()[0].id, "carl-1");
    picker.searchField()->setText("nobody here");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.contentState() == "noResults"; }, 20000));
    // Clearing brings back the full list, which select(1) below relies on: index 1 is Carl only
    // while Anna is listed before him.
    picker.clearButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.searchResults().size() == 2; }, 20000));
    picker.cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(picker.isVisible());   // closing is the presenter's

    picker.select(1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->fullName(), "Carl Holm");

    // Added as the settings tab adds one: the full name, a fresh id.
    DelegateStore store;
    store.loadFromDaemon();
    // The ids in use here are anna_berg and bo, so "Carl Holm" becomes carl_holm with no number
    // added.
    QSet<QString> taken;
    for (const Delegate &d : store.getAllDelegates())
        taken.insert(d.id);
    const Delegate carl{DelegateRules::newDelegateId(picked->fullName(), taken), picked->fullName(), std::nullopt,
                        {}, {}, {}, std::nullopt};
    std::optional<HalvornOutcome> outcome;
    store.addDelegate(carl, [&](const HalvornOutcome &o) { outcome = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    ASSERT_TRUE(outcome->success) << outcome->error.value_or("").toStdString();
    // The new delegate is looked for in three places: halvornd's answer, the store's own cache and
    // the configuration file, since a write that only reached memory would be lost on restart.
    EXPECT_EQ(storedDelegates().value("carl_holm").value("name").toString(), "Carl Holm");
    EXPECT_TRUE(store.getDelegate("carl_holm"));
    EXPECT_TRUE(home.readFile(".config/halvorn/config.yaml").contains("carl_holm"));
}

// An address book the bridge cannot read is a permission state, not an
// empty list. (A missing one the bridge creates when it starts.)
TEST_F(DelegatesEndToEnd, UnreadableAddressBookShowsItsPermissionState)
{
    // Not a folder: denied, whoever runs the test.
    ASSERT_TRUE(home.writeFile(contactsRoot, "not an address book\n"));
    startDaemons();
    ContactsPickerViewController picker([](const ContactData &) {}, [] {});
    picker.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.contentState() == "noAccess"; }, 20000))
        << picker.contentState().toStdString();
    // Searching must not turn the permission state into "noResults", which would tell the user
    // that nobody matches when in fact nothing could be read.
    picker.searchField()->setText("anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.isSearching(); }, 20000));
    EXPECT_EQ(picker.contentState(), "noAccess");
    // The file in the way is left as it was, not replaced by a new address book.
    EXPECT_EQ(home.readFile(contactsRoot), "not an address book\n");
    saveShot(&picker, "delegates-contacts-no-access");
}

// The screen lists the delegates, the detail shows a delegate's projects
// with their waiting-for tasks, completes one in its org file, and the
// sheets write delegates as halvornd stores them or say why not.
TEST_F(DelegatesEndToEnd, ScreenShowsWaitingForWorkAndWritesThroughHalvornd)
{
    startDaemons();
    QList<QPair<QString, qint64>> opened;
    GTDOps::setEditorOpener([&](const QString &file, qint64 line) { opened.append({file, line}); });
    QStringList shownTasksOf;
    DelegateDetailExpandedView::setTasksOpener([&](const ProjectEntry &p) { shownTasksOf.append(p.id); });

    auto *view = new DelegatesView;
    // Stands in for the user's answer when a delete asks for confirmation; it stays "no" until the
    // end of the test switches it.
    view->setConfirmationAnswer(false);
    ThemeAwareView window(view);
    ASSERT_TRUE(showLoaded(window, view));
    EXPECT_EQ(view->listModel()->delegateAt(0).name, "Anna Berg");
    saveShot(&window, "delegates-list");

    view->list()->setCurrentIndex(view->listModel()->index(0));
    ASSERT_TRUE(view->selectedDelegate());
    DelegateDetailExpandedView *detail = view->detailView();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->hasLoadedTasks() && detail->projectRows().size() == 2; }, 20000));
    EXPECT_EQ(detail->statTiles()[1]->valueText(), "2");
    EXPECT_EQ(detail->statTiles()[2]->valueText(), "1");
    detail->toggleProject("proj-web");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Row 0 is proj-web because it comes first in Anna's project_ids. The size check comes
        // after the empty check, as the rows may be rebuilt while this polls.
        return !detail->projectRows().isEmpty() && detail->projectRows()[0]->taskRows().size() == 3;
    }, 20000));
    QStringList titles;
    for (DelegateTaskRowInline *row : detail->projectRows()[0]->taskRows())
        titles.append(row->task().title);
    // The NEXT task comes first although it is second in the file, and the two WAITING tasks keep
    // their file order. Index 1 is therefore t-copy, which is used further down.
    EXPECT_EQ(titles, (QStringList{"Check the hosting contract", "Anna sends the final copy",
                                   "Design review from Anna's team"}));
    ThemeManager::shared().setThemeById(QStringLiteral("light"));
    // Queued calls are run before each picture, so that restyling put off to the event loop is
    // included in it.
    QueuedCalls::deliver();
    saveShot(&window, "delegates-detail-light");
    ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
    QueuedCalls::deliver();
    saveShot(&window, "delegates-detail-dark");

    // The project entries do what they say.
    detail->handleProjectAction(ProjectAction::openInEditor, "proj-web");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].first.endsWith("Areas/Work/work.org"));
    EXPECT_EQ(opened[0].second, 2);
    detail->handleProjectAction(ProjectAction::viewAllTasks, "proj-report");
    EXPECT_EQ(shownTasksOf, QStringList{"proj-report"});

    // Completing a waiting-for task changes only that heading's keyword.
    const GTDTaskModel waiting = detail->projectTasks().value("proj-web").at(1);
    ASSERT_EQ(waiting.taskId, "t-copy");
    detail->handleTaskAction(waiting, TaskAction::markDone);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return home.readFile("Documents/GTD/Areas/Work/work.org").contains("** DONE Anna sends the final copy");
    }, 20000));
    // A finished task sorts last, so the order goes from host, copy, review to host, review, copy,
    // and t-copy is now at index 2. value() gives an empty task when the list is shorter, so
    // polling during a reload does no harm.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->projectTasks().value("proj-web").value(2).state == "DONE"; }, 20000));
    EXPECT_TRUE(detail->errorText().isEmpty());

    // A new delegate with a name already taken gets an id of its own.
    NewDelegateSheet *sheet = view->openNewDelegateSheet();
    sheet->nameField()->setText("Anna Berg");
    sheet->createButton()->click();
    // "Anna Berg" would give anna_berg, which is taken, so the id gets the suffix _2. The notes
    // check below shows that the first Anna's record was not overwritten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedDelegates().contains("anna_berg_2"); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedDelegate() && view->selectedDelegate()->id == "anna_berg_2"; }, 20000));
    EXPECT_EQ(storedDelegates().value("anna_berg").value("notes").toString(), "Prefers a short mail on Mondays.");

    // Removing a project from Anna is a delegate write.
    view->selectDelegate(view->listModel()->delegateAt(view->listModel()->rowOf("anna_berg")));
    // The selection moved to the new delegate and back, so the detail view is fetched again
    // instead of using the earlier pointer.
    detail = view->detailView();
    detail->handleProjectAction(ProjectAction::remove, "proj-report");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return storedDelegates().value("anna_berg").value("project_ids").toArray() == QJsonArray{"proj-web"};
    }, 20000));

    // An edit halvornd refuses stays in the sheet with the reason.
    HalvornClient::query("config", "delegates", QJsonObject{{"action", "remove"}, {"id", "bo"}});
    view->selectDelegate(view->listModel()->delegateAt(view->listModel()->rowOf("bo")));
    DelegateEditSheet *edit = view->detailView()->openEditSheet();
    edit->nameField()->setText("Bo N.");
    edit->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->errorText().isEmpty(); }, 20000));
    EXPECT_TRUE(edit->errorText().contains("Delegate not found")) << edit->errorText().toStdString();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->nameField()->text(), "Bo N.");
    edit->cancelButton()->click();

    // Deleting asks first; a no leaves the delegate, a yes removes it.
    const Delegate second = view->listModel()->delegateAt(view->listModel()->rowOf("anna_berg_2"));
    // The answer is still "no" here, so the row must remain.
    view->confirmDelete(second);
    EXPECT_NE(view->listModel()->rowOf("anna_berg_2"), -1);
    view->setConfirmationAnswer(true);
    view->confirmDelete(second);
    // The row goes at once, without waiting for halvornd; the poll that follows confirms that the
    // stored delegate goes too.
    EXPECT_EQ(view->listModel()->rowOf("anna_berg_2"), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storedDelegates().contains("anna_berg_2"); }, 20000));
}

// The edit sheet writes only what the user changed onto halvornd's record as
// it is at the save; a member changed elsewhere since the sheet opened that
// the user changed too is named, nothing is written, and Reload shows it.
TEST_F(DelegatesEndToEnd, EditSheetNamesAMemberChangedElsewhereAndKeepsTheOthers)
{
    startDaemons();
    auto *view = new DelegatesView;
    ThemeAwareView window(view);
    ASSERT_TRUE(showLoaded(window, view));
    view->selectDelegate(view->listModel()->delegateAt(view->listModel()->rowOf("anna_berg")));
    // Plays another client changing Anna's record. Only the given members are sent along with the
    // action and id, and the others keep their stored values.
    const auto outside = [](const QJsonObject &members) {
        QJsonObject params = members;
        params.insert("action", "update");
        params.insert("id", "anna_berg");
        ASSERT_TRUE(HalvornClient::query("config", "delegates", params));
    };

    DelegateEditSheet *edit = view->detailView()->openEditSheet();
    // Must come after the sheet has opened, so that the sheet holds the older record. Name is then
    // changed on both sides, notes only outside and the project only in the sheet, so just Name
    // may be reported.
    outside({{"name", "Anna Berg-Holm"}, {"notes", "Away in July."}});
    edit->nameField()->setText("Anna B.");
    edit->projectSwitch("proj-report")->setChecked(false);
    edit->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->reloadButton()->isVisible(); }, 20000));
    EXPECT_TRUE(edit->errorText().contains("Name")) << edit->errorText().toStdString();
    EXPECT_FALSE(edit->errorText().contains("Notes")) << edit->errorText().toStdString();
    saveShot(edit, "delegates-edit-changed-elsewhere");
    // The save is all or nothing: the project switch clashed with nothing, yet it is not written
    // either while Name is in dispute.
    EXPECT_EQ(storedDelegates().value("anna_berg").value("name").toString(), "Anna Berg-Holm");
    EXPECT_EQ(storedDelegates().value("anna_berg").value("project_ids").toArray(),
              (QJsonArray{"proj-web", "proj-report"}));

    // Reload shows halvornd's record; a change of another member keeps theirs.
    edit->reloadButton()->click();
    EXPECT_EQ(edit->nameField()->text(), "Anna Berg-Holm");
    EXPECT_EQ(edit->notesField()->toPlainText(), "Away in July.");
    // Reload drops the user's own edits as well, so the project switched off before the save is on
    // again.
    EXPECT_TRUE(edit->projectSwitch("proj-report")->isChecked());
    EXPECT_TRUE(edit->errorText().isEmpty());
    // Now the two sides touch different members: notes outside, projects in the sheet. The save
    // goes through without a clash, and the stored record ends up with both changes.
    outside({{"notes", "Away in August."}});
    edit->projectSwitch("proj-report")->setChecked(false);
    edit->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->isVisible(); }, 20000)) << edit->errorText().toStdString();
    // Read once, so the three checks look at the same state of the record.
    QJsonObject stored = storedDelegates().value("anna_berg");
    EXPECT_EQ(stored.value("project_ids").toArray(), QJsonArray{"proj-web"});
    EXPECT_EQ(stored.value("name").toString(), "Anna Berg-Holm");
    EXPECT_EQ(stored.value("notes").toString(), "Away in August.");

    // Told of the clash, a second Save writes the user's value over theirs.
    view->selectDelegate(view->listModel()->delegateAt(view->listModel()->rowOf("anna_berg")));
    edit = view->detailView()->openEditSheet();
    outside({{"notes", "Back in September."}});
    edit->notesField()->setPlainText("Prefers a call.");
    edit->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->reloadButton()->isVisible(); }, 20000));
    EXPECT_TRUE(edit->errorText().contains("Notes")) << edit->errorText().toStdString();
    // The first save only reported the clash. Saving again without Reload counts as the user's
    // decision, so "Prefers a call." replaces "Back in September.", while the name, which the user
    // did not touch, stays.
    edit->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->isVisible(); }, 20000)) << edit->errorText().toStdString();
    stored = storedDelegates().value("anna_berg");
    EXPECT_EQ(stored.value("notes").toString(), "Prefers a call.");
    EXPECT_EQ(stored.value("name").toString(), "Anna Berg-Holm");
}

} // namespace delegates_end_to_end_test
