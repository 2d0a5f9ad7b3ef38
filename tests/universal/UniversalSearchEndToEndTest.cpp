/*
 * Runs the universal window's search against a live halvornd over a temporary home folder, from
 * key presses down to drawn pixels. The fixture writes org files, starts the daemon and empties
 * the shared cache; a test then shows the window in a themed host, presses Ctrl+P to reach the
 * search and types into its field. Tasks travel from the daemon through the shared data service to
 * the view model, whose results, selection and drawing are checked. Loading and searching finish
 * later than the key press that starts them, so the tests poll with a timeout before they look.
 * The data service, cache, defaults and notification centre are shared by the whole process, so
 * state can pass from one test to the next unless it is reset.
 */
#include "base/AppNotifications.h"
#include "data/GTDCache.h"
#include "data/GTDDataService.h"
#include "data/GTDOps.h"
#include "data/HalvornChangeMonitor.h"
#include "base/L.h"
#include "kit/ListRowPaint.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/DaemonUnderTest.h"
#include "support/SavedPicture.h"
#include "support/TempHome.h"
#include "universal/SearchField.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchView.h"
#include "universal/KeyHandlerView.h"
#include "universal/UniversalWindow.h"
#include "universal/UniversalStyle.h"
#include "universal/UniversalWindowCoordinator.h"
#include "universal/HelpOverlay.h"
#include "universal/WindowModeType.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace UniversalSearchEndToEndTest {

// The IDs written here are what the tests expect back as result IDs, so renaming one breaks them.
// The host task sits under the project and carries a tag, which lets one hit show both in its
// subtitle. Headings without an ID are looked up by title.
const char kWorkOrg[] = "* PROJECT Launch site\n"
                        "  :PROPERTIES:\n"
                        "  :ID: proj-launch\n"
                        "  :END:\n"
                        "** NEXT Write the landing copy\n"
                        "   :PROPERTIES:\n"
                        "   :ID: task-copy\n"
                        "   :END:\n"
                        "** TODO Pick a host :errands:\n"
                        "* NEXT Renew passport\n"
                        "  :PROPERTIES:\n"
                        "  :ID: task-passport\n"
                        "  :END:\n"
                        "* WAITING Parcel from Ann\n"
                        "* TODO Prepare the weekly review\n"
                        "* SOMEDAY Learn to sail :boats:\n";

// A small GTD tree served by the real halvornd; the window shows the
// search over the data service's list, loaded by the search itself.
class UniversalSearch : public ::testing::Test
{
public:
    // Declared before the daemon, so it is destroyed after it: the daemon object never outlives
    // the home it was started on.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    QObject store;

    // The org files are written before the daemon starts, so its first reading already finds them.
    // A failed assertion leaves this method early, and the test body is then skipped.
    void SetUp() override
    {
        Defaults::resetForTesting();
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Sort the post\n"));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Work/work.org", kWorkOrg));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        // The cache is shared by the process, so tasks from an earlier test could otherwise answer
        // the first search here.
        GTDCache::shared().clear();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp gave up early, for instance because a file could not be
        // written, and then there is no daemon to stop.
        if (halvornd)
            halvornd->stop();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }
    // Polled while a search may still be pending, so an empty list is an ordinary answer and is
    // ruled out before the first result is read.
    static bool listsFirst(SearchModeViewModel *model, const QString &title)
    {
        return !model->results().isEmpty() && model->results().first().title == title;
    }
    // Looks for the title at any rank, for cases where being found matters and the order does not.
    static bool lists(SearchModeViewModel *model, const QString &title)
    {
        for (const SearchResult &result : model->results()) {
            if (result.title == title)
                return true;
        }
        return false;
    }
};

TEST_F(UniversalSearch, TypingFindsAFixtureTaskAndReturnOpensIt)
{
    auto *window = new UniversalWindow(&store);
    ThemeAwareView host(window);
    host.resize(900, 650);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Ctrl+P goes to the window's key view, not the search field, and switches the window to
    // search mode. The search view is looked up only after that.
    QTest::keyClick(window->keyView(), Qt::Key_P, Qt::ControlModifier);
    auto *view = window->findChild<SearchView *>();
    ASSERT_NE(view, nullptr);
    SearchModeViewModel *model = view->viewModel();

    // Nothing announced a change: the search loads the list itself.
    ASSERT_TRUE(QTest::qWaitFor([] { return GTDDataService::shared().tasks().size() >= 6; }, 60000));

    // Typed letter by letter, so the query passes through "p", "pa" and so on. The wait below
    // therefore looks for the expected first hit and not merely for some results.
    QTest::keyClicks(view->searchField(), QStringLiteral("passp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsFirst(model, QStringLiteral("Renew passport")); }, 30000));
    EXPECT_EQ(model->selectedResult()->id, QStringLiteral("task-passport"));
    EXPECT_EQ(model->results().first().metadata.value("state").toString(), QStringLiteral("NEXT"));

    // The observer is in place before Return is pressed. The list is compared right after the key
    // press with no wait, so the notification has to be delivered before keyClick returns.
    QStringList opened;
    QObject owner;
    NotificationCenter::instance().observe(AppNotifications::openTaskWithId, &owner, [&](const Notification &n) {
        opened << n.userInfo.value(QStringLiteral("taskId")).toString();
    });
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList({"task-passport"}));
    // Opening a hit leaves the window in search mode, which the rest of the test relies on to go
    // on using the same field and query.
    EXPECT_EQ(window->coordinator()->currentMode(), WindowModeType::search);

    // A task added elsewhere shows up under the same query; it ranks first,
    // but the selection stays where it was.
    ASSERT_TRUE(GTDOps::shared().createTask(QStringLiteral("Passport photos"), QStringLiteral("TODO")).has_value());
    // The field still holds "passp" and the test asks for no refresh, so the new task can only
    // show up if the view model searches again on its own when the data changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lists(model, QStringLiteral("Passport photos")); }, 60000));
    EXPECT_EQ(model->selectedResult()->id, QStringLiteral("task-passport"));

    // A tag finds its task; the project's name leads the subtitle.
    view->searchField()->setText(QStringLiteral("errand"));
    // No title letter helps here: "Pick a host" has no "e", so "errand" can match only through the
    // tag "errands". The subtitle then joins the project's name and the tag with a bullet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsFirst(model, QStringLiteral("Pick a host")); }, 30000));
    EXPECT_EQ(model->results().first().subtitle, QStringLiteral("Launch site • errands"));
}

// A first load that halvornd did not answer is tried again as the user
// types, and a task another program adds is found without a refresh.
TEST_F(UniversalSearch, AFailedLoadIsRetriedAndOutsideEditsAreFound)
{
    // SetUp left a running daemon. Stopping it before the window exists makes the window's first
    // load go unanswered.
    halvornd->stop();
    auto *window = new UniversalWindow(&store);
    ThemeAwareView host(window);
    host.resize(900, 650);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::keyClick(window->keyView(), Qt::Key_P, Qt::ControlModifier);
    auto *view = window->findChild<SearchView *>();
    ASSERT_NE(view, nullptr);
    SearchModeViewModel *model = view->viewModel();
    ASSERT_TRUE(QTest::qWaitFor([] { return !GTDDataService::shared().isLoading(); }, 60000));

    // The licence task is written while no daemon runs, so the new daemon reads it at its start.
    // Finding it proves that the list was loaded again after the failure.
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Sort the post\n* TODO Renew the boat licence\n"));
    halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    // Started only once the new daemon is ready, on the same home's cache folder. It is what
    // announces the later outside edit, since the test never calls refresh.
    HalvornChangeMonitor monitor(home.cacheDir());
    monitor.start();

    QTest::keyClicks(view->searchField(), QStringLiteral("boat lic"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists(model, QStringLiteral("Renew the boat licence")); }, 60000));

    // Saved by another program: halvornd sees it, the monitor announces it.
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org",
                               "* TODO Sort the post\n* TODO Renew the boat licence\n* TODO Boat licence photo\n"));
    // Replaces the whole text in one step, where keyClicks would have added to "boat lic". The
    // longer query would match the new title too; the shorter one makes this a fresh search.
    view->searchField()->setText(QStringLiteral("boat"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lists(model, QStringLiteral("Boat licence photo")); }, 60000));
}

// In the search field Down and Up move the selection and Return opens the
// selected hit; a project reads without its statistics cookie, and a done
// task reads as done.
TEST_F(UniversalSearch, DownInTheFieldMovesTheSelectionAndHitsReadAsTheyStand)
{
    // Two tasks share the title "Pack the bags" and differ in state and ID, for the drawing check
    // at the end. The Danish task lies outside the project, so it can match "lisb" only by its own
    // letters.
    ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Personal/trips.org",
                               "* PROJECT Lisbon trip [1/4]\n:PROPERTIES:\n:ID: proj-lisbon\n:END:\n"
                               "** TODO Book flights for Lisbon\n:PROPERTIES:\n:ID: task-flights\n:END:\n"
                               "** TODO Pack the bags\n:PROPERTIES:\n:ID: task-pack-open\n:END:\n"
                               "** DONE Pack the bags\n:PROPERTIES:\n:ID: task-pack-done\n:END:\n"
                               "** TODO Find a hotel\n** TODO Buy a guide\n"
                               "* NEXT Learn Danish verbs\n:PROPERTIES:\n:ID: task-danish\n:END:\n"));
    // The daemon from SetUp started before this file existed, so it is replaced by one that reads
    // it. The refresh and the wait for the project then make sure the data service has the new
    // data before the window opens.
    halvornd->stop();
    halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    GTDDataService::shared().refresh();
    ASSERT_TRUE(QTest::qWaitFor([] { return GTDDataService::shared().project(QStringLiteral("proj-lisbon")).has_value(); },
                                60000));
    auto *window = new UniversalWindow(&store);
    ThemeAwareView host(window);
    host.resize(900, 650);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::keyClick(window->keyView(), Qt::Key_P, Qt::ControlModifier);
    auto *view = window->findChild<SearchView *>();
    ASSERT_NE(view, nullptr);
    SearchModeViewModel *model = view->viewModel();

    QTest::keyClicks(view->searchField(), QStringLiteral("lisb"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists(model, QStringLiteral("Book flights for Lisbon")); }, 30000));
    // "Learn Danish verbs" is a hit without containing "lisb": its letters l, i, s and b stand in
    // that order at positions 0, 9, 10 and 16. Only the first three titles are compared, so
    // further hits may follow them.
    QStringList titles;
    for (const SearchResult &result : model->results())
        titles << result.title;
    // The matcher's formula ranks the short title with an early match first.
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"Lisbon trip", "Learn Danish verbs", "Book flights for Lisbon"}));
    EXPECT_EQ(model->results().at(2).subtitle, QStringLiteral("Lisbon trip"));

    QStringList opened;
    QObject owner;
    NotificationCenter::instance().observe(AppNotifications::openTaskWithId, &owner, [&](const Notification &n) {
        opened << n.userInfo.value(QStringLiteral("taskId")).toString();
    });
    // The selection starts at index 0. Down twice gives 2, the flights task; Up gives 1, the
    // Danish task; Down gives 2 again, so Return must open the flights task and nothing else.
    EXPECT_EQ(model->selectedResult()->title, QStringLiteral("Lisbon trip"));
    QTest::keyClick(view->searchField(), Qt::Key_Down);
    QTest::keyClick(view->searchField(), Qt::Key_Down);
    EXPECT_EQ(model->selectedResult()->id, QStringLiteral("task-flights"));
    QTest::keyClick(view->searchField(), Qt::Key_Up);
    EXPECT_EQ(model->selectedResult()->id, QStringLiteral("task-danish"));
    QTest::keyClick(view->searchField(), Qt::Key_Down);
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{"task-flights"});
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("lisb"));

    // The open and the done task of the same title and score differ in
    // their rows' drawing.
    view->searchField()->setText(QStringLiteral("pack the bags"));
    // The "lisb" search listed at least three hits, so a count of exactly two cannot be the old
    // list still showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->results().size() == 2; }, 30000));
    QApplication::processEvents();
    QListView *list = view->resultList();
    // A selected row could be drawn with a highlight, and the two pictures would then differ for
    // that reason alone. Clearing the selection and letting the list repaint leaves the task's
    // state as the difference.
    model->setSelectedResult(std::nullopt);
    QApplication::processEvents();
    const QImage rows = list->viewport()->grab().toImage();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // Images of unequal size count as different whatever they show, so equal row sizes are
    // required before the contents are compared.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(rows.copy(first), rows.copy(second));
}

// The preview's icon as the selected hit now reads.
QImage previewIconOf(SearchView *view)
{
    // The label is found by its object name, which has to stay "previewIcon" for the lookup to
    // work; the pointer is used without a check.
    const QPixmap shown = view->findChild<QLabel *>(QStringLiteral("previewIcon"))->pixmap();
    return shown.toImage();
}

// Draws the expected icon from the result's own symbol and colour under the view's current theme.
// The tests compare it with the preview pixel for pixel, so the size and colour passed here must
// stay in step with what the preview draws.
QImage iconFor(SearchView *view, const SearchResult &result)
{
    return UniversalStyle::symbol(result.icon(), result.iconColor(ThemeAwareView::themeFor(view)), 20, view).toImage();
}

// A task completed through halvornd while it is the selected hit: its row
// and the preview beside it both read as done, without the selection moving.
TEST_F(UniversalSearch, ThePreviewFollowsAChangeToTheSelectedHit)
{
    auto *window = new UniversalWindow(&store);
    ThemeAwareView host(window);
    host.resize(900, 650);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::keyClick(window->keyView(), Qt::Key_P, Qt::ControlModifier);
    auto *view = window->findChild<SearchView *>();
    ASSERT_NE(view, nullptr);
    SearchModeViewModel *model = view->viewModel();
    ASSERT_TRUE(QTest::qWaitFor([] { return GTDDataService::shared().tasks().size() >= 6; }, 60000));

    QTest::keyClicks(view->searchField(), QStringLiteral("passp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsFirst(model, QStringLiteral("Renew passport")); }, 30000));
    ASSERT_EQ(model->selectedResult()->id, QStringLiteral("task-passport"));
    // Kept for the end of the test. The check that follows shows that the expected and the drawn
    // icon agree before the change, so a later mismatch points to the change and not to the way
    // icons are built.
    const QImage nextIcon = previewIconOf(view);
    ASSERT_TRUE(nextIcon == iconFor(view, *model->selectedResult()));

    ASSERT_TRUE(GTDOps::shared().completeTask(QStringLiteral("task-passport")));
    // The query is left alone, so the same hit has to come back first with its new state, found
    // again by the search that the change sets off.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !model->results().isEmpty() && model->results().first().metadata.state() == QStringLiteral("DONE");
    }, 60000));
    // The same hit stays selected, and the preview reads as the row does.
    ASSERT_EQ(model->selectedResult()->id, QStringLiteral("task-passport"));
    // The selection holds a result of its own, so it is checked apart from the list: a row that
    // reads DONE does not prove that the selected copy was updated.
    EXPECT_EQ(model->selectedResult()->metadata.state(), QStringLiteral("DONE"));
    EXPECT_TRUE(previewIconOf(view) == iconFor(view, model->results().first())) << "the preview's icon is not the row's";
    // Needed beside the check above it: if both states had the same icon, a preview that never
    // changed would pass that one.
    EXPECT_FALSE(previewIconOf(view) == nextIcon) << "the preview still shows the NEXT icon";
}

// The picture saved for people to look at, read back for the test.
SavedPicture screenshot(QWidget *widget, const QString &name)
{
    // The folder is a macro that the build must define as a string literal. A failed save is
    // reported with EXPECT because the fatal ASSERT forms work only in functions returning void.
    SavedPicture shot(widget, QStringLiteral(TARSEL_SCREENSHOT_DIR), name);
    EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
    return shot;
}

TEST_F(UniversalSearch, ScreenshotsInBothThemes)
{
    GTDDataService::shared().refresh();
    ASSERT_TRUE(QTest::qWaitFor([] { return GTDDataService::shared().tasks().size() >= 6; }, 60000));
    // Outlives each host made in the loop, since the hosts are given its address. The theme is set
    // before the window and host are built, so they start out in it.
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *window = new UniversalWindow(&store);
        ThemeAwareView host(window, &themes);
        host.resize(900, 650);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        const Theme &theme = ThemeAwareView::themeFor(window);
        // The colour checks below compare against this theme, so they mean something only if the
        // manager's choice has reached the window.
        ASSERT_EQ(theme.id(), QLatin1String(id));
        // The expected side of the lightness checks. In the light theme ink must be below 0.5 and
        // surfaces above it; in the dark theme both comparisons must come out false.
        const bool light = theme.colorScheme() == Theme::ColorScheme::Light;
        // Every mode has its tab, named; the footer says how to get help.
        const SavedPicture capture = screenshot(&host, QStringLiteral("universal-capture-") + QLatin1String(id));
        for (WindowModeType mode : WindowModeTypes::allCases()) {
            const QString name = WindowModeTypes::displayName(mode);
            EXPECT_TRUE(capture.textsIn().contains(name)) << name.toStdString() << " not in "
                                                         << capture.textsIn().join(" | ").toStdString();
        }
        // The drawn texts are joined with spaces first, so the hint is still found if it was drawn
        // in several pieces.
        EXPECT_TRUE(capture.textsIn().join(u' ').contains(L::UniversalWindow::footerHint()))
            << capture.textsIn().join(" | ").toStdString();
        QTest::keyClick(window->keyView(), Qt::Key_P, Qt::ControlModifier);
        auto *view = window->findChild<SearchView *>();
        ASSERT_NE(view, nullptr);
        QTest::keyClicks(view->searchField(), QStringLiteral("re"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewModel()->results().size() >= 3; }, 30000));
        QApplication::processEvents();
        // Each hit's title is drawn in its row, readable on the list (dark
        // ink in the light theme, light in the dark one); the list's empty
        // part is the theme's list colour.
        const SavedPicture search = screenshot(&host, QStringLiteral("universal-search-") + QLatin1String(id));
        QListView *list = view->resultList();
        const QStringList onList = search.textsOn(list->viewport());
        const QRect listArea = search.rectOf(list->viewport());
        for (const SearchResult &result : view->viewModel()->results()) {
            EXPECT_TRUE(onList.contains(result.title)) << result.title.toStdString() << " not in " << onList.join(" | ").toStdString();
            // Limited to the list's area, so the same title drawn elsewhere in the window, such as
            // beside the list, cannot supply the colour.
            const QColor ink = search.inkOf(result.title, listArea);
            EXPECT_EQ(ink.lightnessF() < 0.5, light) << result.title.toStdString() << " " << ink.name().toStdString();
        }
        EXPECT_TRUE(search.textsOn(view->searchField()).contains(QStringLiteral("re")));
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        // Makes sure the sample below lands on empty list. With a viewport 400 pixels high the
        // last row ends at 379 or above, and the sample is taken at 394.
        ASSERT_LT(list->visualRect(last).bottom() + 20, list->viewport()->height());
        const QColor empty = search.colorAt(list->viewport(), QPoint(6, list->viewport()->height() - 6));
        const QColor base = ListRowPaint::listBase(list->viewport());
        // The list's base colour may be invalid, in which case the theme's background is expected
        // instead. The lightness check after it does not depend on either colour being right for
        // the theme.
        EXPECT_TRUE(SavedPicture::near(empty, base.isValid() ? base : theme.background())) << empty.name().toStdString();
        EXPECT_EQ(empty.lightnessF() > 0.5, light) << empty.name().toStdString();
        // Shown over the search that is still open. The window is made anew for each theme, so the
        // help does not stay up for the next round.
        window->setShowHelp(true);
        QApplication::processEvents();
        // The help lists the shortcuts under its heading in the theme's text
        // colour, on the window's surface, over the dimmed search.
        const SavedPicture help = screenshot(&host, QStringLiteral("universal-help-") + QLatin1String(id));
        QWidget *panel = window->helpOverlay()->panel();
        const QStringList onHelp = help.textsOn(panel);
        for (const QString &text : {L::UniversalWindow::keyboardShortcuts(), L::UniversalWindow::modeSwitching(),
                                    WindowModeTypes::displayName(WindowModeType::search)})
            EXPECT_TRUE(onHelp.contains(text)) << text.toStdString() << " not in " << onHelp.join(" | ").toStdString();
        const QColor heading = help.inkOf(L::UniversalWindow::keyboardShortcuts(), help.rectOf(panel));
        EXPECT_EQ(heading.lightnessF() < 0.5, light) << heading.name().toStdString();
        // Text colour must match the theme exactly, while the surface below is only compared for
        // nearness.
        EXPECT_EQ(heading, theme.text()) << heading.name().toStdString();
        // Sampled at the middle of the panel's width, 4 pixels above its bottom: a panel of 300 by
        // 200 is read at (150, 196).
        const QColor panelSurface = help.colorAt(panel, QPoint(panel->width() / 2, panel->height() - 4));
        EXPECT_TRUE(SavedPicture::near(panelSurface, theme.background())) << panelSurface.name().toStdString();
        EXPECT_EQ(panelSurface.lightnessF() > 0.5, light) << panelSurface.name().toStdString();
    }
}

} // namespace UniversalSearchEndToEndTest
