#include "GalleryFixture.h"
#include "base/L.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "ScreenSettle.h"
#include "ScreenTexts.h"

#include "areas/AreaDashboard.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaTab.h"
#include "areas/AreasView.h"
#include "capture/BuildProjectSheet.h"
#include "capture/CaptureContext.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/ModularCaptureSheet.h"
#include "checklists/ChecklistPicker.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDCache.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "home/WelcomeView.h"
#include "kit/ThemeManager.h"
#include "kit/WaitingDelegateSheet.h"
#include "kit/sections/TaskClarifySheet.h"
#include "platform/Defaults.h"
#include "projects/CreateProjectSheet.h"
#include "projects/EditProjectSheet.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectKanbanTab.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectTabButton.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "review/ListsView.h"
#include "review/ListsViewModel.h"
#include "settings/AreaDetailPane.h"
#include "settings/ProfileEditorSheet.h"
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
    for (AreaDashboard *dashboard : selfAndChildren<AreaDashboard>(root)) {
        AreaDashboardViewModel *area = dashboard->viewModel();
        EXPECT_TRUE(QTest::qWaitFor([area] { return area->hasData() && !area->isLoading(); }, 30000))
            << "the area's figures";
    }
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
        ((*delegate).*c.open)();
        TarselWindow *window = ((*delegate).*c.window)();
        ASSERT_NE(window, nullptr);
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

    delegate->openSettings();
    TarselWindow *settings = delegate->settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([settings] { return !keepsItselfOnScreen(settings); }, 10000))
        << "the settings window still keeps itself on screen";
    auto *view = settings->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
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

namespace {

// The common sheets, each built over `parent`.
struct SheetCase
{
    const char *name;
    std::function<QWidget *(QWidget *parent)> open;
};

// `sheet` opened over its window, to be deleted when it closes.
QWidget *opened(QDialog *sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

std::vector<SheetCase> sheetCases()
{
    return {
        {"task-editor",
         [](QWidget *parent) -> QWidget * { return UniversalTaskEditSheet::openFor(QStringLiteral("task-copy"), parent); }},
        {"capture-task",
         [](QWidget *parent) -> QWidget * {
             GTDCaptureSheet::Options options;
             options.mode = CaptureMode::full;
             return opened(new GTDCaptureSheet(options, parent));
         }},
        {"capture-project",
         [](QWidget *parent) -> QWidget * {
             GTDCaptureSheet::Options options;
             options.itemType = CaptureItemType::project;
             return opened(new GTDCaptureSheet(options, parent));
         }},
        {"capture-in-project",
         [](QWidget *parent) -> QWidget * {
             CaptureContext context;
             context.showOutcome = context.showSchedule = context.showWaitingFor = context.showFocus = true;
             context.showLocation = context.showDescription = true;
             context.presetProjectId = QStringLiteral("proj-launch");
             context.titleLabel = L::text(QStringLiteral("capture.whatNeedsDone"));
             context.titlePlaceholder = L::text(QStringLiteral("capture.taskTitle"));
             return opened(new ModularCaptureSheet(context, false, {}, parent));
         }},
        {"build-project",
         [](QWidget *parent) -> QWidget * {
             return opened(new BuildProjectSheet(QStringLiteral("task-passport"), QStringLiteral("Renew passport"),
                                                 QStringLiteral("work"), {}, parent));
         }},
        {"new-project",
         [](QWidget *parent) -> QWidget * {
             AreaOption work;
             work.id = QStringLiteral("work");
             work.name = QStringLiteral("Work");
             return opened(new CreateProjectSheet({work}, parent));
         }},
        {"scheduler",
         [](QWidget *parent) -> QWidget * {
             SchedulerState::Input input;
             input.objectId = QStringLiteral("task-copy");
             input.objectTitle = QStringLiteral("Write the landing copy");
             input.objectState = QStringLiteral("NEXT");
             return UniversalScheduler::present(input, parent, {});
         }},
        {"checklist-picker", [](QWidget *parent) -> QWidget * { return ChecklistPicker::present(parent); }},
    };
}

} // namespace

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
        for (const SheetCase &c : sheetCases()) {
            if (!only.isEmpty() && !only.contains(QLatin1String(c.name)))
                continue;
            SCOPED_TRACE(c.name);
            QPointer<QWidget> sheet = c.open(window);
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            letLoad(sheet);
            if (!english.isEmpty())
                noEnglish(sheet);
            takeInBothThemes(sheet, QStringLiteral("sheet-") + QLatin1String(c.name) + suffix);
            sheet->close();
            QCoreApplication::processEvents();
        }
    };
    sheets(QString(), {});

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
    sheets(QStringLiteral("-da"), {QStringLiteral("task-editor"), QStringLiteral("capture-task"),
                                   QStringLiteral("capture-project"), QStringLiteral("capture-in-project"),
                                   QStringLiteral("build-project"), QStringLiteral("scheduler"),
                                   QStringLiteral("new-project"), QStringLiteral("checklist-picker")});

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
    delegate->openSettings();
    TarselWindow *settings = delegate->settingsWindow();
    ASSERT_NE(settings, nullptr);
    auto *view = settings->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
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
    delegate->openUniversalWindow();
    TarselWindow *universal = delegate->universalWindow();
    ASSERT_NE(universal, nullptr);
    auto *window = universal->findChild<UniversalWindow *>();
    ASSERT_NE(window, nullptr);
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
    delegate->openUniversalWindow();
    TarselWindow *universal = delegate->universalWindow();
    ASSERT_NE(universal, nullptr);
    auto *window = universal->findChild<UniversalWindow *>();
    ASSERT_NE(window, nullptr);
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
    ProjectItem project;
    project.id = project.taskId = QStringLiteral("proj-launch");
    project.title = QStringLiteral("Launch site");
    project.areaId = QStringLiteral("work");
    project.properties.insert(QStringLiteral("OUTCOME"), QStringLiteral("The new site is live"));
    AreaOption work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    const std::vector<SheetCase> cases = {
        {"edit-project", [&](QWidget *parent) -> QWidget * { return opened(new EditProjectSheet(project, {work}, parent)); }},
        {"waiting-for",
         [](QWidget *parent) -> QWidget * {
             return opened(new WaitingDelegateSheet(QStringLiteral("task-quote"),
                                                    QStringLiteral("Quote from the hosting company"), parent));
         }},
        {"clarify-from-board",
         [](QWidget *parent) -> QWidget * {
             return opened(new TaskClarifySheet(QStringLiteral("task-host"), QStringLiteral("Pick a host"),
                                                QStringLiteral("TODO"), {}, parent));
         }},
        {"new-profile", [](QWidget *parent) -> QWidget * { return opened(new ProfileEditorSheet(std::nullopt, parent)); }},
    };
    for (const SheetCase &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> sheet = c.open(window);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        letLoad(sheet);
        takeInBothThemes(sheet, QStringLiteral("sheet-") + QLatin1String(c.name));
        sheet->close();
        QCoreApplication::processEvents();
    }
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

        view->select(NavigationItem::Projects);
        auto *projects = pageAs<ProjectsView>(view);
        ASSERT_NE(projects, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000));
        std::optional<ProjectItem> launch;
        for (const ProjectItem &project : projects->viewModel()->projects()) {
            if (project.taskId == QLatin1String("proj-launch") || project.id == QLatin1String("proj-launch"))
                launch = project;
        }
        ASSERT_TRUE(launch);
        if (projects->sidebar()->expandedAreas().isEmpty())
            projects->sidebar()->toggleAllAreas();
        projects->selectProject(*launch);
        ProjectDetailView *detail = projects->detailView();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([detail] { return detail->hasLoadedTasks(); }, 10000));
        letLoad(detail);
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

        view->select(NavigationItem::Tasks);
        auto *tasks = pageAs<TasksView>(view);
        ASSERT_NE(tasks, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([tasks] { return !tasks->viewModel()->isLoading(); }, 10000));
        tasks->controller()->setViewMode(TasksViewMode::kanban);
        letLoad(tasks);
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
    view->select(NavigationItem::Projects);
    auto *projects = pageAs<ProjectsView>(view);
    ASSERT_NE(projects, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000));
    for (const ProjectItem &project : projects->viewModel()->projects()) {
        if (project.taskId == QLatin1String("proj-launch") || project.id == QLatin1String("proj-launch"))
            projects->selectProject(project);
    }
    ASSERT_NE(projects->detailView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([projects] { return projects->detailView()->hasLoadedTasks(); }, 10000));
    letLoad(projects->detailView());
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
