/*
 * Drives the inbox page and its list against a real halvornd working on a temporary home folder,
 * then checks both what the widgets show and what the Org files on disk hold. A test calls start()
 * to write the files and launch the daemon, builds a page, waits for its first load and acts on it
 * through key actions, key presses and button clicks. Loads, dialogs and file changes finish while
 * the event loop runs, so a result is read after a timed wait for the state that proves it has
 * arrived. The last test suspends the daemon to see what the page shows when no answer comes.
 */
#include "InboxTestSupport.h"

#include "base/L.h"
#include "clarify/ClarifySheet.h"
#include "clarify/InboxContentView.h"
#include "clarify/InboxListView.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "home/AppState.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"
#include "support/RequestBarrier.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <csignal>

namespace {

const char kInboxOrg[] = "#+TITLE: Inbox\n"
                         "* TODO Call dentist\n"
                         "  :PROPERTIES:\n"
                         "  :CREATED:  [2026-03-05 Thu 10:00]\n"
                         "  :END:\n"
                         "* TODO Renew passport\n"
                         "  Expires in June.\n"
                         "* WAITING Parcel from Ann\n"
                         "* TODO Buy stamps\n"
                         "* DONE Posted the letter\n";
// Gives the project list its one entry. Neither heading may turn up among the inbox rows.
const char kGardenOrg[] = "* PROJECT Garden\n"
                          "** NEXT Dig bed\n";

// Joins the text of the .org files at any depth below root, so a caller need not know which file
// an item was moved to. The order of the files is not fixed, hence callers look for pieces of
// text. A missing folder or an unreadable file adds nothing, which then shows as missing text.
QString orgTextUnder(const QString &root)
{
    QString text;
    QDirIterator it(root, {QStringLiteral("*.org")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

// Keeps the order of the tasks, so comparing the result checks the order of the rows as well as
// their titles.
QStringList titlesOf(const QList<TaskItem> &tasks)
{
    QStringList titles;
    for (const TaskItem &t : tasks)
        titles << t.title;
    return titles;
}

// The Inbox page over a fixture tree served by our real halvornd.
class InboxPage : public ::testing::Test
{
public:
    // Declared before the daemon: members are destroyed in reverse order, so the daemon object
    // goes before the folder it works in.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    QObject observer;
    // Counts gtdDataDidChange from SetUp() on, including those posted while a page loads. A test
    // interested in one step compares with a value taken just before it.
    int announcements = 0;

    // Defaults are reset here and again in TearDown(), so settings do not pass from one test to
    // the next within the process. Observing starts before a daemon or page exists.
    void SetUp() override
    {
        Defaults::resetForTesting();
        NotificationCenter::instance().observe(gtdDataDidChange, &observer,
                                               [this](const Notification &) { ++announcements; });
    }
    // A failed ASSERT can leave a question or a sheet open, so these are closed first, while the
    // daemon still runs. The daemon is null if start() did not get as far as launching it.
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget) || qobject_cast<ClarifySheet *>(widget))
                widget->close();
        if (daemon)
            daemon->stop();
        Defaults::resetForTesting();
    }
    // Both files are in place before the daemon starts. It returns void because the ASSERT macros
    // need that. The Garden file is written whatever the inbox holds, so a test with an empty
    // inbox still has a GTD tree with something in it.
    void start(const QByteArray &inbox)
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Garden.org"), kGardenOrg));
        daemon = DaemonUnderTest::halvornd(home);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        // Being ready is not enough: a gtd query must succeed before a page is built, so that a
        // page's first load does not depend on how fast the module comes up.
        ASSERT_TRUE(daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}}).value("success").toBool());
    }
    // Waits until the page shows a loaded list (or its caught-up state).
    static InboxListView *loadedList(InboxContentView &page)
    {
        // Needs a page that will have a list view; without one the wait runs its full 30 seconds
        // and fails. A new list is not loading before its first load begins, so appliedLoads()
        // must also be above zero. EXPECT is used because the function returns a value, and
        // callers check the pointer for null themselves.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page.listView() && page.listView()->appliedLoads() > 0 && !page.listView()->isLoading(); },
            30000));
        return page.listView();
    }
    // Reads the file anew at each call, so a test compares what is on disk now rather than what
    // the page believes.
    QString inboxFile() const { return QString::fromUtf8(home.readFile(QStringLiteral("Documents/GTD/Inbox.org"))); }
};

} // namespace

TEST_F(InboxPage, ListsTheInboxAndClarifiesAnItemIntoItsArea)
{
    start(kInboxOrg);
    AppState state;
    InboxContentView page(&state);
    page.resize(760, 560);
    page.show();
    InboxListView *list = loadedList(page);
    ASSERT_NE(list, nullptr);
    // The DONE heading is left out and the WAITING one is kept: four rows from five headings, in
    // file order.
    EXPECT_EQ(titlesOf(list->inboxTasks()),
              (QStringList{"Call dentist", "Renew passport", "Parcel from Ann", "Buy stamps"}));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("inboxSubtitle"))->text(), QStringLiteral("4 items to process"));
    ASSERT_EQ(list->areas().size(), 2);
    ASSERT_EQ(list->projects().size(), 1);
    EXPECT_EQ(list->projects().first().title, QStringLiteral("Garden"));

    // Return on a selected row opens the sheet for it.
    list->handleKeybindingAction(KeybindingAction::moveDown(2));
    // In a freshly loaded list no row is selected, so moving down by two lands on the second row,
    // Renew passport.
    list->handleKeybindingAction(KeybindingAction::plain(KeybindingAction::Kind::select));
    ClarifySheet *sheet = list->clarifySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(list->taskToClarify()->title, QStringLiteral("Renew passport"));
    // The sheet is deleted once the item is clarified. The guard turns null at that moment, while
    // the plain pointer would dangle, so the wait for the end goes through the guard.
    QPointer<ClarifySheet> guard(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 5000));
    sheet->findChild<QToolButton *>(QStringLiteral("state-NEXT"))->click();
    auto *area = sheet->findChild<QComboBox *>(QStringLiteral("clarifyArea"));
    // Chosen by the stored value, not by the label or position in the box.
    area->setCurrentIndex(area->findData(QStringLiteral("work")));
    sheet->findChild<QCheckBox *>(QStringLiteral("hasScheduled"))->setChecked(true);
    sheet->findChild<QDateEdit *>(QStringLiteral("scheduledDate"))->setDate(QDate(2026, 4, 1));
    sheet->findChild<QCheckBox *>(QStringLiteral("hasDeadline"))->setChecked(true);
    sheet->findChild<QDateEdit *>(QStringLiteral("deadlineDate"))->setDate(QDate(2026, 4, 30));
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("clarifyNote"))->setPlainText(QStringLiteral("Bring two photos."));
    sheet->findChild<QPushButton *>(QStringLiteral("clarifyButton"))->click();

    // The sheet closes, the list reloads without the item, and the item is
    // now a NEXT action of the Work area with its dates and note.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 30000));
    EXPECT_FALSE(list->taskToClarify().has_value());
    // Not loading is also true before the reload has begun. The count of three shows that the new
    // rows are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isLoading() && list->inboxTasks().size() == 3; }, 30000));
    EXPECT_EQ(titlesOf(list->inboxTasks()), (QStringList{"Call dentist", "Parcel from Ann", "Buy stamps"}));
    // The whole file is compared: Renew passport is gone along with its body line, and the rest is
    // unchanged to the byte, drawer and DONE heading included.
    EXPECT_EQ(inboxFile(), QStringLiteral("#+TITLE: Inbox\n"
                                          "* TODO Call dentist\n"
                                          "  :PROPERTIES:\n"
                                          "  :CREATED:  [2026-03-05 Thu 10:00]\n"
                                          "  :END:\n"
                                          "* WAITING Parcel from Ann\n"
                                          "* TODO Buy stamps\n"
                                          "* DONE Posted the letter\n"));
    // The date checks below stop after the day, so they hold whatever follows it in the timestamp,
    // such as a weekday. The old body line and the new note must both be there.
    const QString work = orgTextUnder(home.filePath(QStringLiteral("Documents/GTD/Areas/Work")));
    EXPECT_TRUE(work.contains(QStringLiteral("* NEXT Renew passport"))) << work.toStdString();
    EXPECT_TRUE(work.contains(QStringLiteral("SCHEDULED: <2026-04-01"))) << work.toStdString();
    EXPECT_TRUE(work.contains(QStringLiteral("DEADLINE: <2026-04-30"))) << work.toStdString();
    EXPECT_TRUE(work.contains(QStringLiteral("Expires in June."))) << work.toStdString();
    EXPECT_TRUE(work.contains(QStringLiteral("Bring two photos."))) << work.toStdString();
    // The count above the list comes from the metrics, which arrive apart from the list's own
    // reload, so the subtitle is read after they reach three.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.metrics().inbox == 3; }, 30000));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("inboxSubtitle"))->text(), QStringLiteral("3 items to process"));

    // The page and its sheet in both themes, the third row selected.
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *content = new InboxContentView(&state);
        ThemeAwareView view(content, &themes);
        view.resize(760, 520);
        view.show();
        InboxListView *shown = loadedList(*content);
        ASSERT_NE(shown, nullptr);
        shown->handleKeybindingAction(KeybindingAction::moveDown(3));
        // Lets the selection be painted before the picture is taken.
        QApplication::processEvents();
        clarifyScreenshot(&view, QStringLiteral("inbox-page-%1").arg(QLatin1String(id)));
        // Opens the sheet for the first item directly, whichever row is selected.
        shown->clarify(shown->inboxTasks().first());
        ClarifySheet *shownSheet = shown->clarifySheet();
        ASSERT_NE(shownSheet, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet->isVisible(); }, 5000));
        shownSheet->findChild<QToolButton *>(QStringLiteral("state-NEXT"))->click();
        auto *shownArea = shownSheet->findChild<QComboBox *>(QStringLiteral("clarifyArea"));
        shownArea->setCurrentIndex(shownArea->findData(QStringLiteral("personal")));
        shownSheet->findChild<QCheckBox *>(QStringLiteral("hasScheduled"))->setChecked(true);
        QApplication::processEvents();
        clarifyScreenshot(shownSheet, QStringLiteral("clarify-sheet-%1").arg(QLatin1String(id)));
        // Rejected, not clarified: the pass for the next theme needs the same three rows to select
        // the third.
        shownSheet->reject();
    }
}

TEST_F(InboxPage, ACountedDeleteAsksThenRemovesTheRowsFromTheSelectionOn)
{
    start(kInboxOrg);
    AppState state;
    InboxContentView page(&state);
    page.show();
    InboxListView *list = loadedList(page);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->inboxTasks().size(), 4);

    // The second-to-last row, then three rows: the last two go.
    list->handleKeybindingAction(KeybindingAction::plain(KeybindingAction::Kind::moveToBottom));
    list->handleKeybindingAction(KeybindingAction::moveUp(1));
    // Four rows have positions 0 to 3: the bottom is 3, and one up is 2.
    ASSERT_EQ(list->selectedIndex(), std::optional<int>(2));
    // A count of three from position 2 would cover 2, 3 and 4. With four rows it stops at the end,
    // so two rows are meant.
    const KeybindingAction deleteThree{KeybindingAction::Kind::delete_, 3, false};

    // The keys: Delete asks about the selected row; a count typed first
    // ("3", then Backspace) about that many rows from the selected one on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    list->listView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list->listView(); }, 5000));
    QTest::keyClick(list->listView(), Qt::Key_Delete);
    QMessageBox *ask = nullptr;
    // The lambda assigns as it tests: the wait ends when the lookup gives a visible box, and ask
    // then points to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ask = clarifyVisibleTopLevel<QMessageBox>("inboxDeleteConfirm")); }, 5000));
    EXPECT_TRUE(ask->text().contains(QStringLiteral("Parcel from Ann"))) << ask->text().toStdString();
    EXPECT_FALSE(ask->text().contains(QStringLiteral("Buy stamps"))) << ask->text().toStdString();
    ask->findChild<QPushButton *>(QStringLiteral("cancelDelete"))->click();
    // The first question must be gone before the next is looked for, or the lookup could find the
    // old box again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clarifyVisibleTopLevel<QMessageBox>("inboxDeleteConfirm"); }, 5000));
    // The question took the focus, so the list view gets it back before the next keys are typed.
    list->listView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list->listView(); }, 5000));
    QTest::keyClicks(list->listView(), QStringLiteral("3"));
    QTest::keyClick(list->listView(), Qt::Key_Backspace);

    // Cancelling deletes nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ask = clarifyVisibleTopLevel<QMessageBox>("inboxDeleteConfirm")); }, 5000));
    EXPECT_TRUE(ask->text().contains(QStringLiteral("“Parcel from Ann”, “Buy stamps”"))) << ask->text().toStdString();
    ask->findChild<QPushButton *>(QStringLiteral("cancelDelete"))->click();
    // Every request started by now has had its answer: the file is as it was.
    ASSERT_TRUE(RequestBarrier::pass(daemon->socketPath()));
    EXPECT_EQ(inboxFile(), QString::fromUtf8(kInboxOrg));

    // Taken right before the deletion, so earlier announcements do not count. Two removed rows and
    // one closing announcement make the three expected below.
    const int before = announcements;
    list->handleKeybindingAction(deleteThree);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ask = clarifyVisibleTopLevel<QMessageBox>("inboxDeleteConfirm")); }, 5000));
    ask->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isLoading() && list->inboxTasks().size() == 2; }, 30000));
    EXPECT_EQ(titlesOf(list->inboxTasks()), (QStringList{"Call dentist", "Renew passport"}));
    EXPECT_EQ(list->selectedIndex(), std::optional<int>(2)); // the selection is a position and stays
    // The DONE heading follows the deleted entries in the file but is no row of the list, so it
    // stays.
    EXPECT_EQ(inboxFile(), QStringLiteral("#+TITLE: Inbox\n"
                                          "* TODO Call dentist\n"
                                          "  :PROPERTIES:\n"
                                          "  :CREATED:  [2026-03-05 Thu 10:00]\n"
                                          "  :END:\n"
                                          "* TODO Renew passport\n"
                                          "  Expires in June.\n"
                                          "* DONE Posted the letter\n"));
    // Each deletion announces itself, and the list once more for the lot.
    EXPECT_TRUE(QTest::qWaitFor([&] { return announcements - before >= 3; }, 10000));

    // The selection now lies past the end: deleting does nothing.
    list->handleKeybindingAction(KeybindingAction{KeybindingAction::Kind::delete_, 1, false});
    // The question would open at once, or from a call queued on the way.
    ASSERT_TRUE(RequestBarrier::settle());
    EXPECT_EQ(clarifyVisibleTopLevel<QMessageBox>("inboxDeleteConfirm"), nullptr);
}

TEST_F(InboxPage, AnEmptyInboxShowsTheCaughtUpStateAndNoList)
{
    // The file is not empty: its one heading is DONE, which leaves nothing to process.
    start("#+TITLE: Inbox\n* DONE Posted the letter\n");
    AppState state;
    InboxContentView page(&state);
    page.show();
    // loadedList() would not do here, since the caught-up page has no list view to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.showsCaughtUp(); }, 30000));
    EXPECT_EQ(page.listView(), nullptr);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("caughtUpTitle"))->text(), QStringLiteral("Zero! 🎉"));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("caughtUpLine"))->text(), QStringLiteral("All caught up 🎉"));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("inboxSubtitle"))->text(), QStringLiteral("0 items to process"));

    // The list on its own, with nothing to list, says so in its own words.
    InboxListView list;
    list.show();
    // The wording is checked after a load has been applied, so it speaks for an inbox known to be
    // empty and not for one still unread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.appliedLoads() > 0; }, 30000));
    auto *stack = list.findChild<QStackedWidget *>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("inboxEmpty"));
    EXPECT_EQ(list.findChild<QLabel *>(QStringLiteral("inboxZeroTitle"))->text(), QStringLiteral("Inbox Zero!"));
}

// While halvornd does not answer, the page never claims an inbox it could not
// load: no "Inbox Zero!" (nor "Zero!") for a load that failed, and no count
// above the list that disagrees with it. Its list says it could not load the
// inbox, above the rows it last had, and the subtitle gives no number; when
// halvornd answers again, the list and its count come back by themselves.
TEST_F(InboxPage, WhileHalvorndIsStalledTheInboxIsNotKnownAndNeverZero)
{
    start(kInboxOrg);
    AppState state;
    ThemeManager themes;
    auto *loaded = new InboxContentView(&state);
    ThemeAwareView window(loaded, &themes);
    window.resize(760, 520);
    window.show();
    InboxListView *list = loadedList(*loaded);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->inboxTasks().size(), 4);
    const auto subtitleOf = [](InboxContentView &page) {
        return page.findChild<QLabel *>(QStringLiteral("inboxSubtitle"))->text();
    };
    // False when the page has no list or the list has no such label. Visibility is judged relative
    // to the page, and the text is looked up by key so that the wording is not repeated here.
    const auto showsNotKnown = [](InboxContentView &page) {
        InboxListView *shown = page.listView();
        auto *notice = shown ? shown->findChild<QLabel *>(QStringLiteral("inboxLoadFailed")) : nullptr;
        return notice && notice->isVisibleTo(&page) && notice->text() == L::text(QStringLiteral("inbox.loadFailed"));
    };
    // Zero can be claimed in two places: the page's caught-up state and the list's own empty page.
    // Without a list view the first alone decides.
    const auto claimsZero = [](InboxContentView &page) {
        InboxListView *shown = page.listView();
        const bool listZero = shown && shown->findChild<QStackedWidget *>()->currentWidget()->objectName() == QStringLiteral("inboxEmpty");
        return page.showsCaughtUp() || listZero;
    };
    EXPECT_EQ(subtitleOf(*loaded), QStringLiteral("4 items to process"));

    // Requests to halvornd give up after 1.5 seconds, so the failed loads come well within the
    // 30-second waits.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(1500)};
    const pid_t halvornd = pid_t(daemon->process().pid());
    // The process is suspended, not ended, so requests go unanswered instead of finding no daemon.
    // SIGCONT below lets the same process carry on.
    ASSERT_TRUE(ProcessStop::stop(halvornd));
    {
        SCOPED_TRACE("the open page reloads");
        // A failed load counts as applied too, so the number going up shows that the refresh has
        // finished, and loadFailed() tells how.
        const quint64 applied = list->appliedLoads();
        list->handleKeybindingAction(KeybindingAction::plain(KeybindingAction::Kind::refresh));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->appliedLoads() > applied; }, 30000));
        EXPECT_TRUE(list->loadFailed());
        EXPECT_TRUE(showsNotKnown(*loaded));
        EXPECT_FALSE(claimsZero(*loaded));
        EXPECT_EQ(subtitleOf(*loaded), QString());
        // The rows it last had stay under the notice.
        EXPECT_EQ(list->inboxTasks().size(), 4);
        clarifyScreenshot(&window, QStringLiteral("inbox-not-known-rows"));
    }
    {
        SCOPED_TRACE("a page opened during the stall");
        // A new AppState has no counts from before the stall, unlike the one behind the first
        // window, which has already shown four items.
        AppState fresh;
        auto *opened = new InboxContentView(&fresh);
        ThemeAwareView openedWindow(opened, &themes);
        openedWindow.resize(760, 520);
        openedWindow.show();
        // The counts find no answer: that is no caught-up inbox.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.completedLoads() > 0; }, 30000));
        // The first try at the counts is over without a number, and that must not be taken for
        // zero.
        EXPECT_FALSE(opened->showsCaughtUp());
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened->listView() && opened->listView()->appliedLoads() > 0; }, 30000));
        EXPECT_TRUE(showsNotKnown(*opened));
        EXPECT_FALSE(claimsZero(*opened));
        EXPECT_EQ(subtitleOf(*opened), QString());
        for (const char *id : {"tokyo-night", "light"}) {
            themes.setTheme(themes.theme(QLatin1String(id)));
            QApplication::processEvents();
            clarifyScreenshot(&openedWindow, QStringLiteral("inbox-not-known-%1").arg(QLatin1String(id)));
        }
    }
    ::kill(halvornd, SIGCONT);
    limit.restore();
    // halvornd answers again: with the counts' next try the list loads anew.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->loadFailed() && !list->isLoading(); }, 30000));
    // The test sends no refresh after the stall: the notice goes and the count returns through the
    // page's own retry.
    EXPECT_FALSE(showsNotKnown(*loaded));
    EXPECT_EQ(subtitleOf(*loaded), QStringLiteral("4 items to process"));
}
