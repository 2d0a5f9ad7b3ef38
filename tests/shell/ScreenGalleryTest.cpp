#include "ScreenStates.h"
#include "GalleryFixture.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "ScreenSettle.h"
#include "ScreenTexts.h"
#include "SheetCases.h"

#include "areas/AreaDashboard.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaTab.h"
#include "areas/AreasView.h"
#include "data/GTDCache.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "home/WelcomeView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectKanbanTab.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectTabButton.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "review/ListsView.h"
#include "review/ListsViewModel.h"
#include "settings/AreaDetailPane.h"
#include "settings/ProfilesSettingsTab.h"
#include "settings/SettingsView.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchSplashView.h"
#include "shell/MainWindowHost.h"
#include "shell/StartupCheckManager.h"
#include "shell/TarselWindow.h"
#include "shell/WindowSpec.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "tasks/TasksController.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"
#include "universal/SearchField.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchView.h"
#include "universal/UniversalWindow.h"
#include "universal/UniversalWindowCoordinator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Pictures of every page of the main window, every window and the common
// sheets, at the windows' default sizes and at 1600x1000, in both themes,
// and of the main pages and the capture and editor sheets in Danish, over a
// fixture tree served by our real daemons. They go to the build's
// screenshots folder for people to look at; the test checks that each one
// was taken and shows more than a blank area.

using namespace GalleryFixture;
using SheetCases::SheetCase;

namespace {

// Types `query` into the search field of the universal window's search and
// waits for its hits.
void searchFor(UniversalWindow *window, const QString &query)
{
    auto *search = window->findChild<SearchView *>();
    if (!search)
        return;
    search->searchField()->setText(query);
    EXPECT_TRUE(QTest::qWaitFor([search] { return !search->viewModel()->results().isEmpty(); }, 30000)) << query.toStdString();
    QCoreApplication::processEvents();
}

// `root` itself when it is a `W`, else its `W` children.
template<typename W>
QList<W *> selfAndChildren(QWidget *root)
{
    if (auto *own = qobject_cast<W *>(root))
        return {own};
    return root->findChildren<W *>();
}

// Waits until `root` shows the data settled() cannot see arrive: the lists
// page's counts, an area's figures and the Profiles tab's data-folder line.
void letDataShow(QWidget *root)
{
    for (AreasView *areas : selfAndChildren<AreasView>(root))
        letAreaFiguresShow(areas);
    for (ListsView *lists : selfAndChildren<ListsView>(root)) {
        ListsViewModel *counts = lists->viewModel();
        EXPECT_TRUE(QTest::qWaitFor([counts] { return counts->hasAllCounts() && !counts->isLoading(); }, 30000))
            << "the lists' counts";
    }
    for (ProfilesSettingsTab *profiles : selfAndChildren<ProfilesSettingsTab>(root)) {
        EXPECT_TRUE(QTest::qWaitFor([profiles] { return !profiles->isLoading() && profiles->currentProfileInfo(); },
                                    30000))
            << "the profile's data folder";
    }
    QCoreApplication::processEvents();
}

} // namespace

// Every page of the main window at its default size and at 1600x1000, in
// both themes.
TEST_F(ScreenGallery, EveryPageOfTheMainWindow)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    for (QSize size : {WindowSpec::main().contentSize, kLarge}) {
        window->resize(size);
        for (NavigationItem item : pages()) {
            view->select(item);
            ASSERT_NE(view->currentPage(), nullptr) << Navigation::id(item).toStdString();
            letLoad(view->currentPage());
            letDataShow(view->currentPage());
            takeInBothThemes(window, QStringLiteral("page-") + Navigation::id(item).toLower() + u'-' + sizeName(size));
        }
    }
    EXPECT_EQ(taken, 2 * 2 * pages().size());
}

// Every window besides the main one at its default size and at 1600x1000
// (the settings window with each of its tabs), in both themes.
TEST_F(ScreenGallery, EveryWindow)
{
    struct WindowCase
    {
        const char *name;
        WindowSpec spec;
        void (AppDelegate::*open)();
        TarselWindow *(AppDelegate::*window)() const;
    };
    const WindowCase cases[] = {
        {"welcome", WindowSpec::welcome(), &AppDelegate::openWelcomeWindow, &AppDelegate::welcomeWindow},
        {"capture", WindowSpec::capture(), &AppDelegate::openCaptureWindow, &AppDelegate::captureWindow},
        {"universal", WindowSpec::universal(), &AppDelegate::openUniversalWindow, &AppDelegate::universalWindow},
        {"projects", WindowSpec::projects(), &AppDelegate::openProjectsWindow, &AppDelegate::projectsWindow},
        {"tasks", WindowSpec::tasks(), &AppDelegate::openTasksWindow, &AppDelegate::tasksWindow},
        {"inbox", WindowSpec::inbox(), &AppDelegate::openInboxWindow, &AppDelegate::mainWindow},
    };
    delegate->closeAllWindows();
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        TarselWindow *window = nullptr;
        ASSERT_NO_FATAL_FAILURE(openWindowWith(delegate.get(), c.open, c.window, window));
        if (auto *welcome = window->findChild<WelcomeView *>())
            welcome->skipSplash();
        EXPECT_TRUE(QTest::qWaitFor([window] { return !keepsItselfOnScreen(window); }, 10000))
            << "the window still keeps itself on screen";
        for (QSize size : {c.spec.contentSize, kLarge}) {
            window->resize(size);
            letLoad(window);
            takeInBothThemes(window, QStringLiteral("window-") + QLatin1String(c.name) + u'-' + sizeName(size));
        }
        window->close();
        QCoreApplication::processEvents();
    }

    TarselWindow *settings = nullptr;
    SettingsView *view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSettings(delegate.get(), settings, view));
    EXPECT_TRUE(QTest::qWaitFor([settings] { return !keepsItselfOnScreen(settings); }, 10000))
        << "the settings window still keeps itself on screen";
    for (QSize size : {WindowSpec::settings().contentSize, kLarge}) {
        settings->resize(size);
        for (SettingsTab tab : view->tabs()) {
            ASSERT_TRUE(view->selectTab(tab));
            letLoad(view->tabWidget(tab));
            letDataShow(view->tabWidget(tab));
            takeInBothThemes(settings, QStringLiteral("window-settings-") + SettingsTabs::id(tab).toLower() + u'-'
                                           + sizeName(size));
        }
    }
}

// The common sheets over the main window in both themes; the capture and
// editor sheets, the capture window and five pages in Danish too, where the
// sheets and the capture window show no English text (nor tip) that has its
// Danish in the string table.
TEST_F(ScreenGallery, CommonSheetsAndDanishPages)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    QSet<QString> english;
    auto noEnglish = [&english](QWidget *root) {
        for (const QString &text : shownTexts(root, true))
            EXPECT_FALSE(english.contains(text)) << text.toStdString();
    };
    auto sheets = [&](const QString &suffix, const QStringList &only) {
        const auto look = [&](const SheetCase &c, QWidget *sheet) {
            if (!english.isEmpty())
                noEnglish(sheet);
            takeInBothThemes(sheet, QStringLiteral("sheet-") + QLatin1String(c.name) + suffix);
        };
        ASSERT_NO_FATAL_FAILURE(SheetCases::eachOpened(SheetCases::pick(only), window, look));
    };
    const QStringList common = {QStringLiteral("task-editor"),     QStringLiteral("capture-task"),
                                QStringLiteral("capture-project"), QStringLiteral("capture-in-project"),
                                QStringLiteral("build-project"),   QStringLiteral("new-project"),
                                QStringLiteral("scheduler"),       QStringLiteral("checklist-picker")};
    sheets(QString(), common);

    ASSERT_NO_FATAL_FAILURE(useLanguage("da"));
    english = englishOnly(LanguageManager::activeTable());
    view = openMain();
    ASSERT_NE(view, nullptr);
    window = delegate->mainWindow();
    window->resize(WindowSpec::main().contentSize);
    for (NavigationItem item : {NavigationItem::Home, NavigationItem::Inbox, NavigationItem::Tasks,
                                NavigationItem::Projects, NavigationItem::Areas}) {
        view->select(item);
        ASSERT_NE(view->currentPage(), nullptr);
        letLoad(view->currentPage());
        takeInBothThemes(window, QStringLiteral("da-page-") + Navigation::id(item).toLower());
    }
    sheets(QStringLiteral("-da"), common);

    delegate->openCaptureWindow();
    TarselWindow *capture = delegate->captureWindow();
    ASSERT_NE(capture, nullptr);
    letLoad(capture);
    if (auto *title = capture->findChild<QLineEdit *>(QStringLiteral("captureTitle")))
        title->setText(QStringLiteral("Vand planterne"));
    noEnglish(capture);
    takeInBothThemes(capture, QStringLiteral("da-window-capture"));
}

// The settings window in Danish, each tab at the window's default size, and
// the universal window's search in Danish.
TEST_F(ScreenGallery, SettingsAndUniversalWindowsInDanish)
{
    ASSERT_NO_FATAL_FAILURE(useLanguage("da"));
    ThemeManager::shared().setTheme(ThemeManager::shared().theme(QStringLiteral("light")));
    TarselWindow *settings = nullptr;
    SettingsView *view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSettings(delegate.get(), settings, view));
    settings->resize(WindowSpec::settings().contentSize);
    for (SettingsTab tab : view->tabs()) {
        ASSERT_TRUE(view->selectTab(tab));
        letLoad(view->tabWidget(tab));
        letDataShow(view->tabWidget(tab));
        // The first area's detail loads after the list.
        if (auto *detail = view->tabWidget(tab)->findChild<AreaDetailPane *>()) {
            EXPECT_TRUE(QTest::qWaitFor([detail] { return detail->showsDetail(); }, 10000)) << "the area's detail";
        }
        take(settings, QStringLiteral("da-window-settings-") + SettingsTabs::id(tab).toLower());
    }
    settings->close();
    TarselWindow *universal = nullptr;
    UniversalWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(openUniversal(delegate.get(), universal, window));
    EXPECT_TRUE(QTest::qWaitFor([universal] { return !keepsItselfOnScreen(universal); }, 10000))
        << "the universal window still keeps itself on screen";
    universal->resize(WindowSpec::universal().contentSize);
    window->coordinator()->switchMode(WindowModeType::search);
    letLoad(universal);
    take(universal, QStringLiteral("da-window-universal-search"));
    searchFor(window, QStringLiteral("re"));
    take(universal, QStringLiteral("da-window-universal-search-hits"));
}

// The launch splash once its checks are done, the daemons running: every
// check passed, Bridge and Calendar included, in both themes.
TEST_F(ScreenGallery, LaunchSplashWithEveryCheckDone)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/calendars/personal/displayname"), "Personal"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/reminders/inbox/displayname"), "Inbox"));
    delegate->openMainWindow();
    TarselWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    auto *host = qobject_cast<MainWindowHost *>(window->rootView());
    ASSERT_NE(host, nullptr);
    StartupCheckManager *checks = host->splash()->manager();
    ASSERT_TRUE(QTest::qWaitFor([checks] { return checks->isComplete(); }, 60000));
    for (const StartupCheck &check : checks->checks())
        EXPECT_EQ(check.status, StartupCheck::Status::Success) << check.id.toStdString();
    host->splash()->resize(WindowSpec::main().contentSize);
    takeInBothThemes(host->splash(), QStringLiteral("splash-checks-done"));
}

// The universal window's search with hits: a project without its statistics
// cookie and a done task drawn as done, in both themes.
TEST_F(ScreenGallery, UniversalSearchHits)
{
    delegate->closeAllWindows();
    TarselWindow *universal = nullptr;
    UniversalWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(openUniversal(delegate.get(), universal, window));
    EXPECT_TRUE(QTest::qWaitFor([universal] { return !keepsItselfOnScreen(universal); }, 10000))
        << "the universal window still keeps itself on screen";
    universal->resize(WindowSpec::universal().contentSize);
    window->coordinator()->switchMode(WindowModeType::search);
    for (const char *query : {"re", "launch"}) {
        searchFor(window, QLatin1String(query));
        takeInBothThemes(universal, QStringLiteral("window-universal-search-") + QLatin1String(query));
    }
}

// The sheets the common ones above do not show, over the main window in both
// themes: the project's edit sheet, the waiting-for sheet of the boards, the
// clarify sheet of a board and the new profile sheet of the settings.
TEST_F(ScreenGallery, MoreSheets)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    const auto look = [this](const SheetCase &c, QWidget *sheet) {
        takeInBothThemes(sheet, QStringLiteral("sheet-") + QLatin1String(c.name));
    };
    ASSERT_NO_FATAL_FAILURE(
        SheetCases::eachOpened(SheetCases::pick({QStringLiteral("edit-project"), QStringLiteral("waiting-for"),
                                                 QStringLiteral("clarify-from-board"), QStringLiteral("new-profile")}),
                               window, look));
}


// The states a user sees daily that a page shows only after a choice: a
// project opened in Projects (its board and its timeline), an area opened
// in Areas (its overview and its projects), the Tasks board and the Agenda
// list, at the main window's default size and at 1600x1000, in both themes;
// a chosen project and the Agenda in Danish too.
TEST_F(ScreenGallery, ChosenStatesOfThePages)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    for (QSize size : {WindowSpec::main().contentSize, kLarge}) {
        SCOPED_TRACE(sizeName(size).toStdString());
        window->resize(size);
        const QString suffix = u'-' + sizeName(size);

        ProjectDetailView *detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(chooseLaunchProject(view, true, detail));
        takeInBothThemes(window, QStringLiteral("page-projects-chosen") + suffix);
        detail->selectTab(ProjectTab::timeline);
        QCoreApplication::processEvents();
        takeInBothThemes(window, QStringLiteral("page-projects-timeline") + suffix);
        detail->selectTab(ProjectTab::kanban);

        view->select(NavigationItem::Areas);
        auto *areas = pageAs<AreasView>(view);
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->dashboard() != nullptr; }, 10000));
        areas->selectArea(QStringLiteral("work"));
        ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->selectedAreaId() == QLatin1String("work") && areas->dashboard(); }, 10000));
        letLoad(areas);
        letDataShow(areas);
        takeInBothThemes(window, QStringLiteral("page-areas-chosen") + suffix);
        areas->dashboard()->selectTab(AreaTab::projects);
        letLoad(areas);
        if (AreaProjectsPane *pane = areas->dashboard()->projectsPane()) {
            for (const QString &id : {QStringLiteral("proj-launch"), QStringLiteral("proj-drive")})
                pane->list()->setProjectOpen(id, true);
            QCoreApplication::processEvents();
        }
        takeInBothThemes(window, QStringLiteral("page-areas-projects") + suffix);
        areas->dashboard()->selectTab(AreaTab::overview);

        TasksView *tasks = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTasksBoard(view, tasks));
        takeInBothThemes(window, QStringLiteral("page-tasks-board") + suffix);
        tasks->controller()->setViewMode(TasksViewMode::list);

        view->select(NavigationItem::Lists);
        auto *lists = pageAs<ListsView>(view);
        ASSERT_NE(lists, nullptr);
        lists->selectList(GTDListType::agenda);
        letLoad(lists);
        letDataShow(lists);
        takeInBothThemes(window, QStringLiteral("page-lists-agenda") + suffix);
    }

    // A chosen project and the Agenda in Danish at the default size.
    ASSERT_NO_FATAL_FAILURE(useLanguage("da"));
    view = openMain();
    ASSERT_NE(view, nullptr);
    window = delegate->mainWindow();
    window->resize(WindowSpec::main().contentSize);
    ProjectDetailView *detail = nullptr;
    ASSERT_NO_FATAL_FAILURE(chooseLaunchProject(view, false, detail));
    takeInBothThemes(window, QStringLiteral("da-page-projects-chosen"));
    view->select(NavigationItem::Lists);
    auto *lists = pageAs<ListsView>(view);
    ASSERT_NE(lists, nullptr);
    lists->selectList(GTDListType::agenda);
    letLoad(lists);
    letDataShow(lists);
    takeInBothThemes(window, QStringLiteral("da-page-lists-agenda"));
    EXPECT_EQ(taken, 2 * 2 * 6 + 2 * 2);
}
