/*
 * Drives the GTD panel, the clarify sheet and the IMAP folder picker the way a user does, with
 * clicks and keys. The InboxPanel fixture writes two org files into a temporary home, starts
 * halvornd over it and reads the index through HalvornDB and GTDStore. A widget action thus
 * travels to the daemon, into the org files and back through the index, and the tests check the
 * files as well as the widgets. Daemon and index answer late, so results are awaited with a time
 * limit instead of being read at once. The folder picker test needs no daemon, just a sources file
 * in its own home.
 */
#include "data/inboxsources/InboxSourcesStore.h"
#include "data/sections/GTDStore.h"
#include "data/sections/HalvornDB.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/sections/GTDPopoverView.h"
#include "kit/sections/IMAPFolderPicker.h"
#include "base/AppNotifications.h"
#include "kit/sections/SectionsPanelModel.h"
#include "kit/sections/SelectionState.h"
#include "kit/sections/TaskClarifySheet.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Renew passport carries a body line so that the clarify test can see whether the body moves along
// with its heading. Quick add compares this text byte for byte as the start of the changed file.
const char inboxOrg[] = "#+TITLE: Inbox\n"
                        "* TODO Call dentist\n"
                        "* TODO Renew passport\n"
                        "  Expires in June.\n"
                        "* TODO Buy stamps\n";
// The open entries spread over the panel's sections, and Dig bed has a deadline long past, so it
// is overdue as well as next. The DONE entry has a CLOSED line, a body and a subheading with its
// own body, to check that archiving takes the whole subtree. Greenhouse right before it and House
// right after it show whether the cut leaves a clean seam.
const char gardenOrg[] = "* PROJECT Garden [1/3]\n"
                         "** NEXT Dig bed\n"
                         "   DEADLINE: <2020-03-01 Sun>\n"
                         "** WAITING Seeds from Ann\n"
                         "** SOMEDAY Greenhouse\n"
                         "** DONE Order soil\n"
                         "   CLOSED: [2024-04-01 Mon 10:00]\n"
                         "   Receipt in the drawer.\n"
                         "*** Note on the supplier\n"
                         "    Call them next spring.\n"
                         "* PROJECT House\n"
                         "** NEXT Fix the door\n";

// Joins the org files at every depth below root, for tests that know the folder but not the file
// an entry lands in. A missing folder gives an empty text.
QString allText(const QString &root)
{
    QString text;
    QDirIterator it(root, {QStringLiteral("*.org")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // The file name goes in front of each content, so a failed expectation that prints this
        // text also shows where the entry ended up.
        if (f.open(QIODevice::ReadOnly))
            text += QStringLiteral("== ") + f.fileName() + QLatin1Char('\n') + QString::fromUtf8(f.readAll());
    }
    return text;
}

// The panel over the fixture tree, with our real halvornd and its index.
class InboxPanel : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: the store goes before the database it points to, and
    // the home outlives the daemon that works in it.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    std::unique_ptr<HalvornDB> db;
    std::unique_ptr<GTDStore> store;

    void SetUp() override
    {
        Defaults::resetForTesting();
        // Both files are in place before the daemon starts, so it does not begin with an empty
        // tree.
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inboxOrg));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Garden.org"), gardenOrg));
        daemon = DaemonUnderTest::halvornd(home);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        // The gtd module must have answered before the index is opened. The index may still lag
        // behind that answer, which the settle call below allows for.
        ASSERT_TRUE(daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}}).value("success").toBool());
        db = std::make_unique<HalvornDB>(home.cacheDir() + QStringLiteral("/halvorn.db"));
        store = std::make_unique<GTDStore>(db.get());
        // The three inbox items come from Inbox.org and the done one from Garden.org, so this
        // holds only when both files are indexed. Test bodies can then count on the complete
        // fixture.
        ASSERT_TRUE(settle([&] {
            return store->tasks(SectionType::inbox).size() == 3 && store->doneTasks().size() == 1;
        }));
    }
    void TearDown() override
    {
        // The store is dropped before the database it reads, and the daemon stops after both.
        store.reset();
        db.reset();
        // googletest runs TearDown even when SetUp failed, and SetUp can fail before the daemon is
        // created.
        if (daemon)
            daemon->stop();
        Defaults::resetForTesting();
    }

    // Refreshes the store until `done` holds (the index is written a moment
    // after halvornd answers).
    bool settle(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before the first refresh, so a state already reached returns at
        // once.
        while (!done()) {
            // Giving up with false lets the caller's assertion fail instead of hanging the run.
            if (timer.elapsed() > 30000)
                return false;
            store->refresh();
            // qWait keeps the event loop running between two refreshes, so queued signals and
            // timers are still delivered; a plain sleep would hold them back.
            QTest::qWait(100);
        }
        return true;
    }

    // Section title and count of every header the panel lists.
    static QStringList headers(const SectionsPanelModel &model)
    {
        // The texts come in row order, so comparing the list checks the order of the sections as
        // well as their counts.
        QStringList list;
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).kind == SectionsPanelRow::Kind::sectionHeader)
                list << model.data(model.index(i), Qt::DisplayRole).toString();
        return list;
    }
    static QStringList taskTitles(const SectionsPanelModel &model)
    {
        // Rows are collected, not distinct tasks: a task shown in two sections appears twice here.
        QStringList list;
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).kind == SectionsPanelRow::Kind::task)
                list << model.row(i).task.title;
        return list;
    }
};

} // namespace

TEST_F(InboxPanel, ListsTheSixSectionsWithTheirCountsAndTheInbox)
{
    GTDPopoverView panel(store.get());
    const SectionsPanelModel &model = *panel.model();
    // Dig bed counts twice: its 2020 deadline puts it under Overdue, and its NEXT keyword makes
    // Next Actions 2 together with Fix the door. The two projects are Garden and House.
    EXPECT_EQ(headers(model), (QStringList{"Overdue (1)", "Inbox (3)", "Next Actions (2)", "Projects (2)",
                                           "Waiting For (1)", "Someday/Maybe (1)"}));
    // Overdue and Next Actions are expanded by default; the inbox-zero block
    // shows the inbox file's count.
    EXPECT_EQ(taskTitles(model), (QStringList{"Dig bed", "Dig bed", "Fix the door"}));
    EXPECT_EQ(model.row(0).kind, SectionsPanelRow::Kind::inboxZeroHeader);
    EXPECT_EQ(model.row(1).label, QStringLiteral("Inbox"));
    EXPECT_EQ(model.row(1).count, 3);
    // Compared with the store's own total, so the test does not fix which states that total
    // includes.
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("taskCount"))->text(),
              QStringLiteral("%1 tasks").arg(store->metrics().total));
    auto *archive = panel.findChild<QToolButton *>(QStringLiteral("archiveButton"));
    // The panel is not shown yet, so isVisible would be false for any child; isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(archive->isHidden());
    EXPECT_EQ(archive->text(), QStringLiteral("Archive 1 done"));

    // The keys of the window drive the selection; folding keeps it.
    panel.show();
    QTest::keyClick(&panel, Qt::Key_J);
    // Nothing was selected, so the first J takes the first task. Overdue has just one, so the
    // second J already leaves it for Next Actions.
    EXPECT_EQ(panel.selection()->selectedSection(), SectionType::overdue);
    QTest::keyClick(&panel, Qt::Key_J);
    EXPECT_EQ(panel.selection()->selectedSection(), SectionType::next);
    EXPECT_EQ(panel.selection()->selectedIndex(), 0);
    QTest::keyClick(&panel, Qt::Key_G, Qt::ShiftModifier);
    // Shift+G goes to the last task that can be reached. Next Actions holds two tasks and the
    // sections below it are folded, so that is index 1.
    EXPECT_EQ(panel.selection()->selectedIndex(), 1);
    QTest::keyClick(&panel, Qt::Key_O);
    EXPECT_FALSE(store->expandedSections().contains(SectionType::next));
    EXPECT_EQ(panel.selection()->selectedSection(), SectionType::next);
    // Unfolds Next Actions again. The loop below flips the other four sections, so Overdue and
    // Next Actions must be open at this point for all six to end up open.
    QTest::keyClick(&panel, Qt::Key_O);

    // Screenshots with every section open, in both themes.
    for (SectionType s : {SectionType::inbox, SectionType::projects, SectionType::waiting, SectionType::someday})
        store->toggleSection(s);
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *content = new GTDPopoverView(store.get());
        ThemeAwareView view(content, &themes);
        view.resize(420, 720);
        view.show();
        content->selection()->select(SectionType::next, 1);
        // Lets pending layout and style events run before the picture is taken.
        QApplication::processEvents();
        // One overdue, three inbox, two next, two projects, one waiting and one someday row make
        // 10, with Dig bed counted twice.
        EXPECT_EQ(taskTitles(*content->model()).size(), 10);
        // Saving an image does not create missing folders, so the target folder is made first.
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        EXPECT_TRUE(view.grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/inbox-panel-%1.png").arg(QLatin1String(id))));
    }
}

TEST_F(InboxPanel, QuickAddAppendsExactlyOneHeadingToTheConfiguredInbox)
{
    GTDPopoverView panel(store.get());
    panel.show();
    auto *field = panel.findChild<QLineEdit *>(QStringLiteral("quickAddField"));
    field->setText(QStringLiteral("   "));
    panel.submitQuickAdd();
    EXPECT_EQ(field->text(), QStringLiteral("   ")); // only spaces: nothing happens, the text stays
    EXPECT_EQ(home.readFile(QStringLiteral("Documents/GTD/Inbox.org")), QByteArray(inboxOrg));

    // The tab and the blanks around the text are there on purpose: the heading written in the end
    // must be trimmed, while the space between words stays.
    field->setText(QStringLiteral("\t Water the"));
    QTest::keyClicks(field, QStringLiteral(" plants  "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(field->text().isEmpty());
    // The field empties at once, but the heading reaches the file later, so the file is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")).contains("Water the plants");
    }, 20000));
    const QByteArray after = home.readFile(QStringLiteral("Documents/GTD/Inbox.org"));
    // The old content must stay unchanged at the front, which rules out a rewrite or a heading
    // inserted in the middle.
    ASSERT_TRUE(after.startsWith(inboxOrg));
    // The fixture holds three headings, so the count goes from 3 to 4; a doubled submit would give
    // 5.
    EXPECT_EQ(after.count("* "), QByteArray(inboxOrg).count("* ") + 1);
    // What follows the old content is this one heading and nothing else, apart from surrounding
    // white space.
    EXPECT_EQ(after.mid(qsizetype(qstrlen(inboxOrg))).trimmed(), QByteArray("* TODO Water the plants"));
}

TEST_F(InboxPanel, ArchiveMovesTheFinishedEntryWithItsBodyAndSubheadings)
{
    GTDPopoverView panel(store.get());
    panel.show();
    panel.findChild<QToolButton *>(QStringLiteral("archiveButton"))->click();
    QMessageBox *box = nullptr;
    // The confirmation opens some time after the click. The lambda stores the pointer it finds,
    // and the wait ends once that is not null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = panel.findChild<QMessageBox *>(QStringLiteral("archiveConfirmation"))); }, 5000));
    EXPECT_EQ(box->text(), QStringLiteral("Move 1 completed tasks to Archive.org?"));
    box->findChild<QPushButton *>(QStringLiteral("archiveConfirm"))->click();

    // The entry is written into Archive.org first, then taken out of its file.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Waits for the second of the two writes, so both files can be read below without another
        // wait.
        return !home.readFile(QStringLiteral("Documents/GTD/Projects/Garden.org")).contains("Order soil");
    }, 20000));
    const QString garden = QString::fromUtf8(home.readFile(QStringLiteral("Documents/GTD/Projects/Garden.org")));
    const QString archive = QString::fromUtf8(home.readFile(QStringLiteral("Documents/GTD/Archive.org")));
    // The heading, its body, its subheading and that subheading's body: each must have left the
    // one file and reached the other.
    for (const char *line : {"DONE Order soil", "Receipt in the drawer.", "Note on the supplier", "Call them next spring."}) {
        EXPECT_FALSE(garden.contains(QLatin1String(line))) << line;
        EXPECT_TRUE(archive.contains(QLatin1String(line))) << line;
    }
    EXPECT_TRUE(archive.contains(QStringLiteral(":ARCHIVE_FROM:")));
    // The neighbours of the removed entry now touch, so neither its CLOSED line nor a blank line
    // was left behind.
    EXPECT_TRUE(garden.contains(QStringLiteral("** SOMEDAY Greenhouse\n* PROJECT House\n")));
    EXPECT_TRUE(settle([&] { return store->doneTasks().isEmpty(); }));
}

TEST_F(InboxPanel, ClarifySheetMovesAnInboxItemToItsAreaAsNext)
{
    GTDTask item;
    // Found by title, so the test does not depend on the order of the inbox; an empty id
    // afterwards means it was not found.
    for (const GTDTask &t : store->tasks(SectionType::inbox))
        if (t.title == QLatin1String("Renew passport"))
            item = t;
    ASSERT_FALSE(item.taskId.isEmpty());
    // Empty until the sheet reports, so "not called yet" differs from "called with false".
    std::optional<bool> outcome;
    auto *sheet = new TaskClarifySheet(item.taskId, item.title, QStringLiteral("TODO"), [&](bool ok) { outcome = ok; });
    // The sheet deletes itself on closing, which is why it lives on the heap. The guard turns null
    // at that moment and so proves the closing; the plain pointer must not be used after that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TaskClarifySheet> guard(sheet);
    sheet->show();
    // The area box is searched only after loading has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
    auto *clarify = sheet->findChild<QPushButton *>(QStringLiteral("clarifyButton"));
    EXPECT_FALSE(clarify->isEnabled()); // an area is required
    auto *area = sheet->findChild<QComboBox *>(QStringLiteral("clarifyArea"));
    // Looks up the id stored with the entry, not its label; -1 would mean the area is not offered.
    const int workIndex = area->findData(QStringLiteral("work"));
    ASSERT_GE(workIndex, 0);
    area->setCurrentIndex(workIndex);
    sheet->findChild<QToolButton *>(QStringLiteral("state-NEXT"))->click();
    EXPECT_EQ(sheet->selectedState(), QStringLiteral("NEXT"));
    ASSERT_TRUE(clarify->isEnabled());
    clarify->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    EXPECT_TRUE(*outcome);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000)); // closed

    const QString inbox = QString::fromUtf8(home.readFile(QStringLiteral("Documents/GTD/Inbox.org")));
    EXPECT_FALSE(inbox.contains(QStringLiteral("Renew passport")));
    // Just the area's folder is known, so all org files below it are searched.
    const QString work = allText(home.filePath(QStringLiteral("Documents/GTD/Areas/Work")));
    EXPECT_TRUE(work.contains(QStringLiteral("NEXT Renew passport"))) << work.toStdString();
    EXPECT_TRUE(work.contains(QStringLiteral("Expires in June."))) << work.toStdString();
}

TEST_F(InboxPanel, AFailedClarifyKeepsTheSheetOpenWithTheError)
{
    const GTDTask item = store->tasks(SectionType::inbox).first();
    bool called = false;
    TaskClarifySheet sheet(item.taskId, item.title, QString(), [&](bool) { called = true; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 20000));
    EXPECT_EQ(sheet.selectedState(), QStringLiteral("TODO"));
    auto *area = sheet.findChild<QComboBox *>(QStringLiteral("clarifyArea"));
    area->setCurrentIndex(area->findData(QStringLiteral("personal")));
    // Stopped only after loading: the areas are already in the box, and it is the clarify request
    // itself that fails.
    ASSERT_EQ(daemon->stop(), 0);
    sheet.performClarify();
    auto *error = sheet.findChild<QLabel *>(QStringLiteral("clarifyError"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isClarifying(); }, 40000));
    // The callback stays silent on failure; the sheet shows the error itself and remains open for
    // another try.
    EXPECT_FALSE(called);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(area->currentData().toString(), QStringLiteral("personal")); // the choice is kept
}

TEST(IMAPFolderPickerTest, OffersTheEmailSourcesAndHandsTheChosenFolderOver)
{
    TempHome home;
    InboxSource a;
    a.id = QStringLiteral("imap-1");
    a.type = InboxSource::SourceType::email;
    a.name = QStringLiteral("example.com");
    a.icon = QStringLiteral("envelope.fill");
    a.colorHex = QStringLiteral("#7aa2f7");
    a.imapServer = QStringLiteral("imap.example.com");
    a.imapUsername = QStringLiteral("ann@example.com");
    a.imapMailbox = QStringLiteral("INBOX");
    // Same account, other mailbox: the two ids below differ only in their last part.
    InboxSource b = a;
    b.id = QStringLiteral("imap-2");
    b.imapMailbox = QStringLiteral("Archive");
    // Written before the store is created, so the store finds the sources in place.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/inbox-sources.json"), InboxSource::encodeList({a, b})));
    InboxSourcesStore sources;

    std::optional<IMAPLinkedFolder> chosen;
    IMAPFolderPicker picker([&](const IMAPLinkedFolder &f) { chosen = f; }, nullptr, &sources);
    picker.show();
    EXPECT_EQ(picker.shownFolderIds(), (QStringList{"imap.example.com:ann@example.com:INBOX",
                                                    "imap.example.com:ann@example.com:Archive"}));
    // The search ignores case and accepts a part of the name: ARCH finds Archive and leaves INBOX
    // out.
    picker.setSearchText(QStringLiteral("ARCH"));
    EXPECT_EQ(picker.shownFolderIds(), QStringList{"imap.example.com:ann@example.com:Archive"});
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    // Clears the filter so that the picture shows both folders.
    picker.setSearchText(QString());
    picker.grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/imap-folder-picker.png"));
    ASSERT_TRUE(picker.choose(QStringLiteral("imap.example.com:ann@example.com:Archive")));
    ASSERT_TRUE(chosen);
    // The source names neither a port nor a TLS setting, and 993 is filled in.
    EXPECT_EQ(chosen->account.port, 993);
    EXPECT_FALSE(picker.isVisible());

    // Starts as true and is cleared only by the callback, so true after the click proves that no
    // folder was handed over.
    bool cancelled = true;
    IMAPFolderPicker second([&](const IMAPLinkedFolder &) { cancelled = false; }, nullptr, &sources);
    second.show();
    second.findChild<QPushButton *>(QStringLiteral("pickerCancel"))->click();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(second.isVisible());
}

// After Return the field keeps the keys: the next item typed at once is
// text, not list commands, and both items reach the inbox whole.
TEST_F(InboxPanel, QuickAddKeepsTheFieldForTheNextItem)
{
    GTDPopoverView panel(store.get());
    panel.resize(420, 720);
    panel.show();
    // Keyboard focus can be tested only in a window that is shown and active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // The window opens with the keys on the list; then the user goes to the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.hasFocus(); }, 5000));
    auto *field = panel.findChild<QLineEdit *>(QStringLiteral("quickAddField"));
    panel.focusQuickAdd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // Typed through the window, to whatever holds the keys.
    QWindow *window = panel.windowHandle();
    const auto typeLine = [&](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
        QTest::keyClick(window, Qt::Key_Return);
    };
    typeLine("Call the bank");
    // If the list took the keys back after the first Return, letters such as o, k and g in this
    // text would fold and move instead of being typed.
    typeLine("Book flights for Lisbon trip");
    EXPECT_TRUE(field->hasFocus());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QByteArray inbox = home.readFile(QStringLiteral("Documents/GTD/Inbox.org"));
        return inbox.contains("* TODO Call the bank") && inbox.contains("* TODO Book flights for Lisbon trip");
    }, 20000)) << home.readFile(QStringLiteral("Documents/GTD/Inbox.org")).constData();
}
