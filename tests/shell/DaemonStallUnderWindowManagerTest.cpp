#include "HomeUnderWindowManager.h"

#include "base/L.h"
#include "capture/UniversalCaptureSheet.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/BridgeClient.h"
#include "data/BridgeSilence.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "home/HomeContentView.h"
#include "home/HomeRow.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "home/NavigationSidebar.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectKanbanBoard.h"
#include "projects/ProjectKanbanTab.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"
#include "support/BridgeFailures.h"
#include "support/DaemonStall.h"
#include "support/ProcessStop.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// A daemon that stops answering (SIGSTOP, as a debugger or a stalled mount
// leaves it) while Tarsel is used as a user uses it: the main window on the
// display that openbox runs, real clicks and keys of the X server, over the
// gallery's tree served by the real daemons. The client's time limit is
// short while the daemon is stopped, so that a case takes seconds; what is
// checked is what was asked and shown, never how long it took.

using namespace GalleryFixture;
using namespace std::chrono_literals;

namespace DaemonStallUnderWindowManagerTest {

class DaemonStallUnderWindowManager : public HomeUnderWindowManager
{
protected:
    // The gallery's tree and one calendar for the bridge to list.
    bool writeFixtureTree(TempHome &home) override
    {
        return writeTree(home) && QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars/personal")));
    }

    // halvornd logs each request (-v), also those it handles after a stall.
    RealDaemons::Options daemonOptions() const override
    {
        RealDaemons::Options options;
        options.halvorndArgs << QStringLiteral("-v");
        return options;
    }
};

// halvorn-bridge stopped, the user on another page clicks Home: Home asks
// the bridge for the events once, gets no answer within the bridge's limit,
// asks it nothing more (not the calendars) and shows today's work with the
// line saying the events are not known, never "Loading tasks…" for a
// second limit.
TEST_F(DaemonStallUnderWindowManager, HomeClickedBesideAStoppedBridgeShowsItsWorkAfterOneBridgeLimit)
{
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    view->select(NavigationItem::Projects);
    letLoad(view->currentPage());

    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Bridge};
    DaemonStall bridge(*daemons.bridge());
    bridge.stop();
    limit.set(3000ms);
    BridgeFailures failures;
    NavigationSidebar *sidebar = view->sidebar();
    const QModelIndex homeRow = sidebar->model()->indexOf(NavigationItem::Home);
    ASSERT_TRUE(homeRow.isValid());
    ASSERT_TRUE(clickAt(sidebar->list()->viewport(), sidebar->list()->visualRect(homeRow).center()));

    ASSERT_TRUE(QTest::qWaitFor([view] { return qobject_cast<HomeContentView *>(view->currentPage()); }, 20000));
    QPointer<HomeContentView> page = qobject_cast<HomeContentView *>(view->currentPage());
    const QString eventsNotKnown = L::text(QStringLiteral("home.eventsNotKnown"));
    const auto shown = [&] {
        return page && page->viewModel()->snapshot().calendarFailed && !page->viewModel()->isLoading()
               && rowTexts(page, HomeRow::Kind::Empty).contains(eventsNotKnown);
    };
    const bool whole = QTest::qWaitFor(shown, 120000);
    const int failed = failures.count();
    limit.restore();
    bridge.resume();
    ASSERT_TRUE(whole) << (page ? rowTexts(page, HomeRow::Kind::Empty).join(QStringLiteral(" | ")).toStdString()
                                : std::string("Home is gone"));
    EXPECT_EQ(failed, 1) << "the bridge was asked again after it had not answered";
    EXPECT_EQ(rowTexts(page, HomeRow::Kind::Task).mid(0, 2),
              (QStringList{QStringLiteral("Write the landing copy"), QStringLiteral("Renew passport")}));
    EXPECT_EQ(view->selectedItem(), std::optional<NavigationItem>(NavigationItem::Home));
    take(delegate->mainWindow(), QStringLiteral("home-bridge-stopped"));
}

// halvorn-bridge stopped: once Home's first load gave up on it, the user
// goes to Tasks and back to Home, and Home shows its work with "Events not
// known" at once instead of waiting for the bridge another limit (which is
// now far longer than the case waits). Once the bridge runs again, the next
// visit shows its events.
TEST_F(DaemonStallUnderWindowManager, HomeVisitedAgainBesideASilentBridgeWaitsNoSecondBridgeLimit)
{
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    NavigationSidebar *sidebar = view->sidebar();
    const auto visit = [&](NavigationItem item) {
        const QModelIndex row = sidebar->model()->indexOf(item);
        return row.isValid() && clickAt(sidebar->list()->viewport(), sidebar->list()->visualRect(row).center())
               && QTest::qWaitFor([&] { return view->selectedItem() == std::optional<NavigationItem>(item); }, 20000);
    };
    const QString eventsNotKnown = L::text(QStringLiteral("home.eventsNotKnown"));
    // The Home page of the latest visit (each visit makes its own), its load
    // shown whole.
    const auto homeShown = [&](quint64 published, int within) {
        return QTest::qWaitFor([&] {
            auto *page = qobject_cast<HomeContentView *>(view->currentPage());
            return page && page->viewModel()->loadsPublished() > published && !page->viewModel()->isLoading();
        }, within);
    };
    const auto home = [&] { return qobject_cast<HomeContentView *>(view->currentPage()); };

    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Bridge};
    DaemonStall bridge(*daemons.bridge());
    bridge.stop();
    limit.set(3000ms);
    ASSERT_TRUE(visit(NavigationItem::Tasks));
    ASSERT_TRUE(visit(NavigationItem::Home));
    ASSERT_TRUE(homeShown(0, 120000));
    ASSERT_TRUE(home()->viewModel()->snapshot().calendarFailed);

    limit.set(std::chrono::minutes(30));
    ASSERT_TRUE(visit(NavigationItem::Tasks));
    ASSERT_TRUE(visit(NavigationItem::Home));
    const bool again = homeShown(0, 60000) && home()->viewModel()->snapshot().calendarFailed;
    ASSERT_TRUE(again) << "Home waited for the silent bridge again";
    EXPECT_TRUE(rowTexts(home(), HomeRow::Kind::Empty).contains(eventsNotKnown))
        << rowTexts(home(), HomeRow::Kind::Empty).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rowTexts(home(), HomeRow::Kind::Task).mid(0, 2),
              (QStringList{QStringLiteral("Write the landing copy"), QStringLiteral("Renew passport")}));

    bridge.resume();
    ASSERT_TRUE(QTest::qWaitFor([] { return !BridgeSilence::isSilent(BridgeClient::socketPath()); }, 60000));
    limit.restore();
    ASSERT_TRUE(visit(NavigationItem::Tasks));
    ASSERT_TRUE(visit(NavigationItem::Home));
    ASSERT_TRUE(homeShown(0, 120000));
    EXPECT_FALSE(home()->viewModel()->snapshot().calendarFailed);
    EXPECT_FALSE(rowTexts(home(), HomeRow::Kind::Empty).contains(eventsNotKnown));
}

// halvornd stopped when the user opens a project: its board says the tasks
// could not be loaded (neither "No tasks in this project" nor a count of
// "(0/0)"), and once halvornd runs again the tasks show without the user
// doing anything.
TEST_F(DaemonStallUnderWindowManager, AProjectOpenedBesideAStoppedHalvorndSaysSoAndLoadsOnceItAnswers)
{
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    view->select(NavigationItem::Projects);
    QPointer<ProjectsView> projects = qobject_cast<ProjectsView *>(view->currentPage());
    ASSERT_TRUE(projects);
    std::optional<ProjectItem> tax;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const ProjectItem &project : projects->viewModel()->projects())
            if (project.title == QLatin1String("Tax return"))
                tax = project;
        return tax.has_value();
    }, 60000));

    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    DaemonStall stall(*halvornd());
    stall.stop();
    limit.set(3000ms);
    // The tasks a page read before are not at hand: this load must ask.
    GTDCache::shared().clear();
    projects->selectProject(*tax);
    QPointer<ProjectDetailView> detail = projects->detailView();
    ASSERT_TRUE(detail);
    const bool ended = QTest::qWaitFor([&] { return detail && detail->hasLoadedTasks() && !detail->isLoadingTasks(); },
                                       120000);
    limit.restore();
    ASSERT_TRUE(ended);
    ProjectKanbanTab *kanban = detail->kanbanTab();
    auto *count = kanban->findChild<QLabel *>(QStringLiteral("projectTaskCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(kanban->emptyLabel()->isVisible());
    EXPECT_EQ(kanban->emptyLabel()->text(), L::text(QStringLiteral("projects.tasksLoadFailed")));
    EXPECT_FALSE(count->isVisible()) << count->text().toStdString();
    take(delegate->mainWindow(), QStringLiteral("project-halvornd-stopped"));

    stall.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail && detail->projectTasks().size() == 2; }, 60000))
        << "the project's tasks were not loaded again once halvornd answered";
    EXPECT_FALSE(kanban->emptyLabel()->isVisible());
    EXPECT_TRUE(kanban->board()->isVisible());
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(kanban->countText(), QStringLiteral("(1/2)"));
}

// halvornd stopped, the user presses Save in the task editor opened from a
// Home row: the save's first read goes unanswered, nothing is sent, and the
// sheet says the changes were not saved, keeping the typed title and giving
// the keys back to Save. Once halvornd runs again, Save renames the task
// with one update.
TEST_F(DaemonStallUnderWindowManager, TheEditorsSaveBesideAStoppedHalvorndSendsNothingAndSavesOnceAfter)
{
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    auto *page = qobject_cast<HomeContentView *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    const QList<HomeRow> &rows = page->rowsModel()->rows();
    int passport = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).kind == HomeRow::Kind::Task && rows.at(i).task->title == QLatin1String("Renew passport"))
            passport = i;
    ASSERT_GE(passport, 0) << rowTexts(page, HomeRow::Kind::Task).join(QStringLiteral(" | ")).toStdString();
    QListView *list = page->listView();
    list->scrollTo(page->rowsModel()->index(passport));
    ASSERT_TRUE(clickAt(list->viewport(), list->visualRect(page->rowsModel()->index(passport)).center()));
    QPointer<UniversalTaskEditSheet> sheet;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = delegate->mainWindow()->findChild<UniversalTaskEditSheet *>();
        return sheet && sheet->isVisible() && !sheet->isLoading() && sheet->isActiveWindow();
    }, 60000));
    ASSERT_TRUE(sheet->task().has_value());
    auto *title = sheet->findChild<QLineEdit *>(QStringLiteral("editorTitle"));
    ASSERT_TRUE(clickAt(title, title->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }, 10000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Renew the passport")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->text() == QLatin1String("Renew the passport"); }, 10000))
        << title->text().toStdString();
    auto *save = sheet->findChild<QPushButton *>(QStringLiteral("editorSave"));
    ASSERT_NE(save, nullptr);

    {
        const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
        DaemonStall stall(*halvornd());
        stall.stop();
        limit.set(3000ms);
        QSignalSpy finished(sheet.data(), &UniversalTaskEditSheet::saveFinished);
        ASSERT_TRUE(clickAt(save, save->rect().center()));
        const bool ended = QTest::qWaitFor([&] { return !finished.isEmpty(); }, 120000);
        limit.restore();
        stall.resume();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(finished.first().first().toBool());
    }
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->errorText(), L::TaskEditor::saveFailed());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Renew the passport"));
    // The keys are back on Save, where the click put them, not on the
    // control that took them while Save was disabled.
    EXPECT_EQ(QApplication::focusWidget(), save)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    take(sheet, QStringLiteral("task-editor-halvornd-stopped"));

    QSignalSpy accepted(sheet.data(), &QDialog::accepted);
    ASSERT_TRUE(clickAt(save, save->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, 60000))
        << (sheet ? sheet->errorText().toStdString() : std::string("the sheet is gone"));
    // Every request queued while halvornd was stopped is handled before
    // this one, which it accepts after them.
    EXPECT_FALSE(halvornd()->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}}).isEmpty());
    const QByteArray log = halvornd()->log();
    EXPECT_EQ(log.count("req gtd/update"), 1) << log.constData();
    const QByteArray work = home.readFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"));
    EXPECT_EQ(work.count("Renew the passport"), 1) << work.constData();
    EXPECT_FALSE(work.contains("* NEXT Renew passport")) << work.constData();
}

// halvorn-bridge stopped (as while it still starts and lists its calendars)
// when the capture window opens: the form shows once halvornd has answered,
// takes the typed title at once, and fills the calendar menu when the
// bridge answers; Return then creates the task once.
TEST_F(DaemonStallUnderWindowManager, TheCaptureFormShowsBeforeTheBridgeAnswers)
{
    ASSERT_NE(openOnHome(), nullptr);
    // A limit the case never reaches: the form may not wait for the bridge.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Bridge, std::chrono::minutes(10)};
    DaemonStall bridge(*daemons.bridge());
    bridge.stop();
    delegate->openCaptureWindow();
    QPointer<TarselWindow> window = delegate->captureWindow();
    ASSERT_TRUE(window);
    QPointer<UniversalCaptureSheet> sheet = window->findChild<UniversalCaptureSheet *>();
    ASSERT_TRUE(sheet);
    const bool shown = QTest::qWaitFor([&] { return !sheet || !sheet->isLoading(); }, 60000);
    const bool bridgeStillStopped = ProcessStop::isStopped(pid_t(daemons.bridge()->process().pid()));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(shown) << "the form waited for the stopped bridge";
    EXPECT_TRUE(bridgeStillStopped);
    EXPECT_TRUE(sheet->isLoadingCalendars());
    auto *calendars = sheet->findChild<QComboBox *>(QStringLiteral("calendarMenu"));
    ASSERT_NE(calendars, nullptr);
    EXPECT_EQ(calendars->count(), 1) << "only the Select entry";

    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->isActiveWindow(); }, 20000));
    auto *title = sheet->findChild<QLineEdit *>(QStringLiteral("captureTitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }, 10000));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Call the tax office")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->text() == QLatin1String("Call the tax office"); }, 10000))
        << title->text().toStdString();
    take(window, QStringLiteral("capture-bridge-stopped"));

    bridge.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet && !sheet->isLoadingCalendars(); }, 60000));
    EXPECT_EQ(calendars->count(), 2) << "the Select entry and the bridge's calendar";
    EXPECT_EQ(title->text(), QStringLiteral("Call the tax office"));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const auto inbox = [&] { return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox().contains("Call the tax office"); }, 60000)) << inbox().constData();
    EXPECT_EQ(inbox().count("Call the tax office"), 1) << inbox().constData();
}

} // namespace DaemonStallUnderWindowManagerTest
