/*
 * Wires the application's screens together, so that pages, sheets and settings tabs are reached
 * through registries and presenters. mainView fills the page registry and then builds the main
 * view; settingsView does the same for the settings tabs. The register functions mostly store
 * factories, which build a new widget when called. Two pieces of state live here: a search text
 * handed from the delegates page to the next Tasks page, and the flag that lets the permission
 * hooks be installed once per process.
 */
#include "shell/RootViews.h"

#include "clarify/InboxContentView.h"
#include "checklists/ChecklistSettingsView.h"
#include "capture/BuildProjectSheet.h"
#include "capture/CapturePage.h"
#include "capture/UniversalCaptureSheet.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/sections/GTDStore.h"
#include "delegates/DelegateDetailExpandedView.h"
#include "delegates/DelegatesView.h"
#include "home/HomePageActions.h"
#include "home/MainPageRegistry.h"
#include "home/MainView.h"
#include "home/WelcomeView.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TaskContextMenu.h"
#include "kit/sections/GTDPopoverView.h"
#include "settings/AreasSettingsTab.h"
#include "settings/ContextsSettingsTab.h"
#include "settings/DelegatesSettingsTab.h"
#include "settings/InboxSourcesSettingsTab.h"
#include "onboarding/views/OnboardingHostView.h"
#include "onboarding/views/PermissionAlertDialog.h"
#include "onboarding/views/PermissionsSettingsView.h"
#include "shell/AppCoordinator.h"
#include "shell/desktop/HotkeyDiagnostics.h"
#include "onboarding/PermissionAlerts.h"
#include "platform/AccessibilityTrust.h"
#include "shell/desktop/GlobalHotkeyManager.h"
#include "settings/SettingsTabRegistry.h"
#include "settings/SettingsView.h"
#include "shell/desktop/AeroSpaceManager.h"
#include "shell/desktop/AeroSpaceSettingsTab.h"
#include "references/ReferenceDropTest.h"
#include "references/ReferencesView.h"
#include "review/ArchiveContentView.h"
#include "review/FocusView.h"
#include "review/ListsView.h"
#include "base/L.h"
#include "shell/TarselWindow.h"
#include "areas/AreasView.h"
#include "projects/ProjectReferencesSection.h"
#include "projects/ProjectsView.h"
#include "tasks/TasksFilterBar.h"
#include "tasks/TasksView.h"
#include "shell/AppDelegate.h"
#include "universal/UniversalWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <QVariant>

#include <optional>
#include <utility>

namespace {
// The search the next Tasks page opens with: a project's title, when the
// delegates screen asks to see all of that project's tasks.
std::optional<QString> &pendingTasksSearch()
{
    // Created on first use and kept for the process; no value means the next Tasks page opens
    // without a search.
    static std::optional<QString> search;
    return search;
}
} // namespace

QWidget *RootViews::mainView()
{
    // Registration comes first, so the factories are in place should the view ask for a page while
    // it is being built.
    registerMainPages();
    return new MainView;
}

void RootViews::registerMainPages()
{
    // Each screen, once built, adds its page here; a destination without one
    // shows its title.
    registerTaskPages();
    registerTaskSheets();
    registerScreenPages();
    registerReviewPages();
}

void RootViews::registerTaskPages()
{
    MainPageRegistry::setFactory(NavigationItem::Tasks, [](const MainPageRegistry::Context &) {
        auto *view = new TasksView;
        // std::exchange takes the text and empties the slot in one step, so the search applies to
        // one Tasks page and a page opened later starts without it.
        if (const std::optional<QString> search = std::exchange(pendingTasksSearch(), std::nullopt))
            view->filterBar()->searchField()->setText(*search);
        return view;
    });
    // The Search page is the task list with its today filter on.
    MainPageRegistry::setFactory(NavigationItem::Search, [](const MainPageRegistry::Context &) {
        auto *view = new TasksView;
        view->setInitialTodayFilter(true);
        return view;
    });
    MainPageRegistry::setFactory(NavigationItem::Capture, [](const MainPageRegistry::Context &context) {
        // The callback can outlive the context reference, so it holds its own copy of navigate. An
        // empty one is allowed and makes the callback do nothing.
        auto navigate = context.navigate;
        return new CapturePage([navigate] {
            if (navigate)
                navigate(NavigationItem::Inbox);
        });
    });
}

void RootViews::registerTaskSheets()
{
    // The sheet that turns a task into a project, from the task menus.
    BuildProjectPresenter::setFactory([](const TaskMenuData &task, std::function<void()> onSave, QWidget *parent) {
        return new BuildProjectSheet(task.id, task.title, task.areaId, std::move(onSave), parent);
    });

    // The scheduling popover, from the task menus' "Schedule...".
    SchedulerPresenter::setOpener(
        [](const SchedulerPresenter::Target &target, QWidget *parent, std::function<void()> onApply) {
            SchedulerState::Input input;
            input.objectId = target.id;
            input.objectTitle = target.title;
            input.objectType = target.isProject ? SchedulableType::project : SchedulableType::task;
            input.objectState = target.state;
            input.currentDefer = target.defer;
            input.currentDue = target.due;
            UniversalScheduler *popover = UniversalScheduler::present(input, parent, std::move(onApply));
            // Focus goes to the due calendar for a deadline, otherwise to the defer one. The
            // calendar is found by object name, so these strings must match the names used in the
            // popover; a null popover or a missing calendar leaves focus alone.
            const QString calendar = target.onDeadline ? QStringLiteral("schedulerDueCalendar")
                                                       : QStringLiteral("schedulerDeferCalendar");
            if (auto *days = popover ? popover->findChild<QWidget *>(calendar) : nullptr)
                days->setFocus(Qt::OtherFocusReason);
        });

    // The task editor, opened from task menus and the home page's rows.
    TaskContextMenu::setEditorFactory(
        [](const QString &taskId, QWidget *parent) -> QDialog * { return new UniversalTaskEditSheet(taskId, parent); });
    // Only the task's id is passed on, so the editor does not depend on the row's copy of the
    // other fields.
    HomePageActions::setEditTask([](QWidget *parent, const TaskItem &task, std::function<void()> onSaved) {
        UniversalTaskEditSheet::openFor(task.taskId, parent, std::move(onSaved));
    });
}

void RootViews::registerScreenPages()
{
    MainPageRegistry::setFactory(NavigationItem::Projects, [](const MainPageRegistry::Context &) {
        return new ProjectsView;
    });
    MainPageRegistry::setFactory(NavigationItem::Areas, [](const MainPageRegistry::Context &) {
        return new AreasView;
    });
    // A project's Reference tab is the references screen limited to it.
    ProjectReferencesSection::setViewFactory([](const QString &projectId, QWidget *parent) -> QWidget * {
        ReferencesView::Options options;
        options.filterByProjectId = projectId;
        options.autoExpandAll = true;
        return new ReferencesView(options, parent);
    });
    MainPageRegistry::setFactory(NavigationItem::Inbox, [](const MainPageRegistry::Context &context) {
        return new InboxContentView(context.appState);
    });
    MainPageRegistry::setFactory(NavigationItem::Settings,
                                 [](const MainPageRegistry::Context &) { return settingsView(); });
    MainPageRegistry::setFactory(NavigationItem::References,
                                 [](const MainPageRegistry::Context &) { return new ReferencesView; });
    MainPageRegistry::setFactory(NavigationItem::DropTest,
                                 [](const MainPageRegistry::Context &) { return new ReferenceDropTest; });
}

void RootViews::registerReviewPages()
{
    // The delegates page; "View All Tasks" of a delegate's project shows the
    // Tasks page searching for that project.
    MainPageRegistry::setFactory(NavigationItem::Delegates, [](const MainPageRegistry::Context &context) {
        auto navigate = context.navigate;
        // The opener is a static hook, set again whenever a Delegates page is built, so it carries
        // the navigate function of the page built last.
        DelegateDetailExpandedView::setTasksOpener([navigate](const ProjectEntry &project) {
            if (!navigate)
                return;
            // The title without its statistics cookie ("[1/3]", "[33%]").
            static const QRegularExpression cookie(QStringLiteral(R"(\s*\[\d*(/\d*|%)\]\s*$)"));
            // Stored before navigating, because the Tasks factory takes the search when it builds
            // the page. The cookie is cut from a copy of the title: "Paint fence [1/3]" and "Paint
            // fence [33%]" both become "Paint fence", while "Plan [draft]" is kept whole.
            pendingTasksSearch() = QString(project.title).remove(cookie);
            navigate(NavigationItem::Tasks);
        });
        return new DelegatesView;
    });
    // The review pages; the lists page opens the tasks and projects screens
    // with its presets.
    MainPageRegistry::setFactory(NavigationItem::Focus, [](const MainPageRegistry::Context &) { return new FocusView; });
    MainPageRegistry::setFactory(NavigationItem::Archive,
                                 [](const MainPageRegistry::Context &) { return new ArchiveContentView; });
    MainPageRegistry::setFactory(NavigationItem::Lists, [](const MainPageRegistry::Context &context) {
        return new ListsView(std::nullopt, context.appState);
    });
    ListsView::setTasksFactory([](const ListsTaskPreset &preset) -> QWidget * {
        // The filters are set before the view is handed over, so the lists page receives it
        // already narrowed to the preset.
        auto *view = new TasksView;
        view->setInitialStateFilter(preset.stateFilter);
        view->setInitialOverdueFilter(preset.overdueFilter);
        view->setShowFilterBar(preset.showFilterBar);
        return view;
    });
    ListsView::setProjectsFactory([](bool onlyStuck) -> QWidget * { return new ProjectsView(onlyStuck); });
}

void RootViews::registerSettingsTabs()
{
    // The shell's own tab; the other hosted tabs register here as they are built.
    SettingsTabRegistry::setFactory(SettingsTab::AeroSpace, [](const SettingsTabRegistry::Context &) {
        return new AeroSpaceSettingsTab(AeroSpaceManager::shared());
    });
    SettingsTabRegistry::setFactory(SettingsTab::InboxSources,
                                    [](const SettingsTabRegistry::Context &) { return new InboxSourcesSettingsTab; });
    SettingsTabRegistry::setFactory(SettingsTab::Areas,
                                    [](const SettingsTabRegistry::Context &) { return new AreasSettingsTab; });
    SettingsTabRegistry::setFactory(SettingsTab::Contexts, [](const SettingsTabRegistry::Context &context) {
        // The config pointer is dereferenced without a test, so whoever opens this tab must supply
        // one; the Delegates tab below needs the same.
        return new ContextsSettingsTab(*context.config, context.onSave);
    });
    SettingsTabRegistry::setFactory(SettingsTab::Delegates, [](const SettingsTabRegistry::Context &context) {
        return new DelegatesSettingsTab(*context.config, context.onSave);
    });
    SettingsTabRegistry::setFactory(SettingsTab::Checklists,
                                    [](const SettingsTabRegistry::Context &) { return new ChecklistSettingsView; });
    // Runs before the Permissions factory is registered, so a view built from it finds the hooks
    // set. Later calls return at once.
    installPermissionHooks();
    SettingsTabRegistry::setFactory(SettingsTab::Permissions,
                                    [](const SettingsTabRegistry::Context &) { return new PermissionsSettingsView; });
}

QWidget *RootViews::settingsView()
{
    // Comes before the view, so the tab factories are there when its constructor runs.
    registerSettingsTabs();
    return new SettingsView;
}
QWidget *RootViews::welcomeView(std::function<void()> openSettings)
{
    auto *view = new WelcomeView(std::move(openSettings));
    // The footer names the capture keys actually grabbed; the grabs are made
    // after the first window shows and again after a permission change.
    GlobalHotkeyManager &hotkeys = GlobalHotkeyManager::shared();
    // Read now for grabs already made, then again on each grabsChanged. Passing the view as the
    // connection's context ends the connection when the view is destroyed, so the captured pointer
    // is not used afterwards.
    view->setGlobalCaptureKeys(hotkeys.grabbedCaptureKeys());
    QObject::connect(&hotkeys, &GlobalHotkeyManager::grabsChanged, view,
                     [view, &hotkeys] { view->setGlobalCaptureKeys(hotkeys.grabbedCaptureKeys()); });
    return view;
}
QWidget *RootViews::gtdPopoverView(GTDStore *store)
{
    QWidget *view = new GTDPopoverView(store);
    // Kept as a dynamic property under a QObject pointer, so code holding a plain QWidget can read
    // the store without knowing the view's class.
    view->setProperty("store", QVariant::fromValue<QObject *>(store));
    return view;
}
QWidget *RootViews::universalWindow()
{
    // The search reads the store start-up created as its sign of readiness.
    AppDelegate *delegate = AppDelegate::instance();
    return new UniversalWindow(delegate ? delegate->gtdStore() : nullptr);
}
QWidget *RootViews::projectsView() { return new ProjectsView; }
QWidget *RootViews::referenceDropTest() { return new ReferenceDropTest; }

QWidget *RootViews::captureWindowView(GTDStore *store, std::function<void()> onClose)
{
    UniversalCaptureSheet::Options options;
    // Saving and cancelling both run onClose, so the caller cannot tell from it which one
    // happened.
    options.onSave = onClose;
    options.onCancel = onClose;
    QWidget *view = new UniversalCaptureSheet(std::move(options));
    // The store is not among the options set above; it travels as a property, which does not own
    // it.
    view->setProperty("store", QVariant::fromValue<QObject *>(store));
    return view;
}

QWidget *RootViews::tasksView(const TasksOptions &options)
{
    auto *view = new TasksView;
    view->setInitialTaskId(options.initialTaskId);
    view->setInitialFocusFilter(options.initialFocusFilter);
    view->setInitialTodayFilter(options.initialTodayFilter);
    // The options are repeated as dynamic properties, readable through the plain QWidget returned.
    // This one is set when there is a task id, so reading it otherwise gives an invalid QVariant;
    // the two flags below are set in both states.
    if (options.initialTaskId)
        view->setProperty("initialTaskId", *options.initialTaskId);
    view->setProperty("initialFocusFilter", options.initialFocusFilter);
    view->setProperty("initialTodayFilter", options.initialTodayFilter);
    return view;
}

QWidget *RootViews::onboardingHostView(std::function<void()> onComplete)
{
    // Onboarding may be shown before a settings view is built, so it makes sure of the hooks
    // itself.
    installPermissionHooks();
    return new OnboardingHostView(std::move(onComplete));
}

void RootViews::installPermissionHooks()
{
    // Both onboarding and the settings tabs call this, and the flag lets the first call do the
    // work. It is a plain bool, so calls belong on one thread.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Whether global key grabs work is fixed for the session: read it once,
    // here on the main thread, so the permission checks may run anywhere.
    AccessibilityTrust::setProbe([trusted = GlobalHotkeyManager::isAccessibilityTrusted()] { return trusted; });
    PermissionAlertDialog::install();
    PermissionsSettingsView::Hooks hooks;
    hooks.hotkeysRegistered = [] {
        const GlobalHotkeyManager &manager = GlobalHotkeyManager::shared();
        // Registration alone is not enough: a manager that is registered but holds no grabs
        // reports false.
        return manager.isRegistered() && manager.holdsGrabs();
    };
    hooks.registerHotkeys = [] {
        GlobalHotkeyManager &manager = GlobalHotkeyManager::shared();
        // Tries the registration first, so the status returned reflects this attempt.
        manager.registerHotkeys();
        return manager.getStatus();
    };
    hooks.showHotkeyReport = [] { HotkeyDiagnostics::showReportDialog(QApplication::activeWindow()); };
    hooks.exportDiagnostics = [] { return AppCoordinator::shared().exportDiagnostics(); };
    // The folder holding the file; the file managers differ in how they
    // select one, so the folder is what every desktop can show.
    hooks.revealFile = [](const QString &path) {
        // absolutePath drops the file name: for /tmp/a/report.txt this opens /tmp/a.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
    hooks.quit = [] { QCoreApplication::quit(); };
    PermissionsSettingsView::setHooks(std::move(hooks));
    // "Open System Settings": the permission's folder when it has one,
    // otherwise Tarsel's own Integrations settings.
    PermissionAlerts::setSettingsOpener([](const QString &, const QString &folder) {
        if (!folder.isEmpty()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
            return;
        }
        AppDelegate *delegate = AppDelegate::instance();
        if (!delegate)
            return;
        // The window is looked up after openSettings, since it may not exist before then. If the
        // window or its settings view is not found, no tab is selected.
        delegate->openSettings();
        if (TarselWindow *window = delegate->settingsWindow()) {
            if (auto *view = window->findChild<SettingsView *>())
                view->selectTab(SettingsTab::Integrations);
        }
    });
}
