#include "GalleryFixture.h"
#include "PaintedContrast.h"
#include "ScreenSettle.h"

#include "base/L.h"
#include "capture/BuildProjectSheet.h"
#include "capture/CaptureContext.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/ModularCaptureSheet.h"
#include "checklists/ChecklistDetailSheet.h"
#include "checklists/ChecklistTemplate.h"
#include "checklists/ImportChecklistSheet.h"
#include "clarify/ClarifySheet.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/AreaOption.h"
#include "data/Delegate.h"
#include "data/GTDReferenceModel.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"
#include "delegates/AreaEntry.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/NewDelegateSheet.h"
#include "home/HomeInboxSectionView.h"
#include "home/HomeSnapshot.h"
#include "home/HomeViewModel.h"
#include "delegates/ProjectEntry.h"
#include "kit/KanbanColumnView.h"
#include "kit/ThemeManager.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "references/LinkToTaskSheet.h"
#include "review/GTDListType.h"
#include "review/ListsView.h"
#include "settings/AddAreaSheet.h"
#include "settings/AddContextSheet.h"
#include "settings/AddDelegateSheet.h"
#include "settings/ConfigAreaItem.h"
#include "settings/DelegateItem.h"
#include "settings/EditAreaSheet.h"
#include "settings/EditDelegateSheet.h"
#include "settings/ProfileEditorSheet.h"
#include "settings/SettingsView.h"
#include "shell/WindowSpec.h"
#include "tasks/TasksController.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"
#include "universal/SearchField.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchView.h"
#include "universal/UniversalWindow.h"
#include "universal/UniversalWindowCoordinator.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Every text a window paints reads on what it is drawn on, in both themes:
// labels, buttons and fields, and the rows, cards and captions that item
// delegates paint themselves (secondary greys, coloured accents, dates),
// measured on the picture the window draws (PaintedContrast).

using namespace GalleryFixture;
using PaintedContrast::faintTexts;

namespace {

// Expects every text `window` paints (in `scope`) to read, in each theme;
// returns how many texts were measured.
int expectReadableInBothThemes(QWidget *window, PaintedContrast::Scope scope = PaintedContrast::Scope::everything)
{
    int total = 0;
    for (const char *theme : kThemes) {
        SCOPED_TRACE(theme);
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
        QCoreApplication::processEvents();
        int measured = 0;
        const QStringList faint = faintTexts(window, scope, &measured);
        EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
        total += measured;
    }
    return total;
}

// Chooses the first row of every list inside `root` that has rows, so the
// rows are measured on the selection's fill too.
void selectFirstRows(QWidget *root)
{
    for (QAbstractItemView *list : root->findChildren<QAbstractItemView *>()) {
        if (list->isVisible() && list->model() && list->model()->rowCount() > 0 && list->selectionModel()
            && !list->selectionModel()->hasSelection())
            list->setCurrentIndex(list->model()->index(0, 0));
    }
    QCoreApplication::processEvents();
}

QWidget *opened(QDialog *sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// Types a title into the capture sheets' title or project name field;
// whether `sheet` has one.
bool titled(QWidget *sheet)
{
    for (const char *name : {"captureTitle", "projectName"}) {
        if (auto *field = sheet->findChild<QLineEdit *>(QLatin1String(name)); field && field->isVisible()) {
            field->setText(QStringLiteral("Water the plants"));
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

struct SheetCase
{
    const char *name;
    std::function<QWidget *(QWidget *parent)> open;
};

std::vector<SheetCase> sheetCases()
{
    AreaOption work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    ProjectOption launch;
    launch.id = QStringLiteral("proj-launch");
    launch.title = QStringLiteral("Launch site");
    launch.areaId = QStringLiteral("work");
    TaskItem milk;
    milk.taskId = QStringLiteral("inbox-milk");
    milk.title = QStringLiteral("Buy milk");
    Delegate anna;
    anna.id = QStringLiteral("anna");
    anna.name = QStringLiteral("Anna");
    anna.areaId = QStringLiteral("work");
    anna.projectIds = {QStringLiteral("proj-launch")};
    anna.notes = QStringLiteral("Web designer");
    const QList<AreaEntry> areas = {{QStringLiteral("work"), QStringLiteral("Work"), QString(), 1}};
    const QList<ProjectEntry> projects = {
        {QStringLiteral("proj-launch"), QStringLiteral("Launch site"), QStringLiteral("work"), QString(), 1}};
    GTDReferenceModel reference;
    reference.id = QStringLiteral("ref-1");
    reference.title = QStringLiteral("Design notes");
    reference.uri = QStringLiteral("https://example.org/design");
    ConfigAreaItem area;
    area.id = QStringLiteral("work");
    area.name = QStringLiteral("Work");
    area.color = QStringLiteral("#FE9C12");
    DelegateItem person;
    person.personId = QStringLiteral("anna");
    person.name = QStringLiteral("Anna");
    person.email = QStringLiteral("anna@example.org");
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
        {"clarify",
         [=](QWidget *parent) -> QWidget * { return opened(new ClarifySheet(milk, {work}, {launch}, {}, {}, parent)); }},
        {"calendar-event",
         [](QWidget *parent) -> QWidget * {
             return CreateCalendarEventSheet::present({QStringLiteral("Personal")}, QStringLiteral("Buy milk"), parent);
         }},
        {"scheduler",
         [](QWidget *parent) -> QWidget * {
             SchedulerState::Input input;
             input.objectId = QStringLiteral("task-copy");
             input.objectTitle = QStringLiteral("Write the landing copy");
             input.objectState = QStringLiteral("NEXT");
             input.currentDue = QDateTime::currentDateTime().addDays(2);
             return UniversalScheduler::present(input, parent, {});
         }},
        {"new-delegate",
         [=](QWidget *parent) -> QWidget * { return opened(new NewDelegateSheet(areas, {}, {}, parent)); }},
        {"edit-delegate",
         [=](QWidget *parent) -> QWidget * {
             return opened(new DelegateEditSheet(anna, areas, projects, {}, {}, parent));
         }},
        {"checklist",
         [](QWidget *parent) -> QWidget * {
             ChecklistTemplate weekly;
             weekly.id = weekly.checklistId = weekly.slug = QStringLiteral("weekly-review");
             weekly.title = QStringLiteral("Weekly review");
             weekly.description = QStringLiteral("Get clear, get current, get creative");
             return opened(new ChecklistDetailSheet(weekly, {}, parent));
         }},
        {"import-checklist", [](QWidget *parent) -> QWidget * { return opened(new ImportChecklistSheet({}, parent)); }},
        {"link-reference",
         [=](QWidget *parent) -> QWidget * { return opened(new LinkToTaskSheet(reference, parent)); }},
        {"settings-add-area", [](QWidget *parent) -> QWidget * { return opened(new AddAreaSheet({}, parent)); }},
        {"settings-edit-area",
         [=](QWidget *parent) -> QWidget * { return opened(new EditAreaSheet(area, {}, parent)); }},
        {"settings-add-context",
         [](QWidget *parent) -> QWidget * {
             return opened(new AddContextSheet(QStringLiteral("@email"), QStringLiteral("Email"), QString(), parent));
         }},
        {"settings-add-delegate", [](QWidget *parent) -> QWidget * { return opened(new AddDelegateSheet(parent)); }},
        {"settings-edit-delegate",
         [=](QWidget *parent) -> QWidget * { return opened(new EditDelegateSheet(person, parent)); }},
        {"settings-new-profile",
         [](QWidget *parent) -> QWidget * { return opened(new ProfileEditorSheet(std::nullopt, parent)); }},
    };
}

} // namespace

// The sheets of the clarify flow, the delegates, checklists and references
// and the settings, over the main window, each opened in each theme (and
// saved to the gallery's pictures).
TEST_F(ScreenGallery, EveryTextOfTheSheetsReadsInBothThemes)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    for (const char *theme : kThemes) {
        SCOPED_TRACE(theme);
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
        QCoreApplication::processEvents();
        for (const SheetCase &c : sheetCases()) {
            SCOPED_TRACE(c.name);
            QPointer<QWidget> sheet = c.open(window);
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            letLoad(sheet);
            int measured = 0;
            const QStringList faint = faintTexts(sheet, PaintedContrast::Scope::everything, &measured);
            EXPECT_GT(measured, 0);
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
            // A sheet whose Create button waits for a title: once more
            // with a title typed, so the button is measured enabled.
            if (titled(sheet)) {
                const QStringList typed = faintTexts(sheet, PaintedContrast::Scope::everything);
                EXPECT_TRUE(typed.isEmpty()) << typed.join(QStringLiteral("\n")).toStdString();
            }
            take(sheet, QStringLiteral("sheet-") + QLatin1String(c.name) + u'-' + QLatin1String(theme));
            sheet->close();
            QCoreApplication::processEvents();
        }
    }
}

// The settings window, each of its tabs with its first row chosen.
TEST_F(ScreenGallery, EveryTextOfTheSettingsReadsInBothThemes)
{
    delegate->openSettings();
    TarselWindow *settings = delegate->settingsWindow();
    ASSERT_NE(settings, nullptr);
    auto *view = settings->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
    settings->resize(WindowSpec::settings().contentSize);
    ASSERT_GE(view->tabs().size(), 5);
    for (SettingsTab tab : view->tabs()) {
        SCOPED_TRACE(SettingsTabs::id(tab).toStdString());
        ASSERT_TRUE(view->selectTab(tab));
        letLoad(view->tabWidget(tab));
        selectFirstRows(view->tabWidget(tab));
        EXPECT_GT(expectReadableInBothThemes(settings), 0);
    }
}

// What the lists' item delegates paint on every page of the main window at
// its default size (rows, cards, group headers, badges drawn by hand), and
// on the states a page shows after a choice: a chosen project's board, the
// Tasks board, the Tasks list with a row chosen and every list of the Lists
// page with its first row chosen.
TEST_F(ScreenGallery, EveryTextPaintedOnThePagesReadsInBothThemes)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    const auto rows = PaintedContrast::Scope::itemDelegates;
    window->resize(WindowSpec::main().contentSize);
    int onPages = 0;
    for (NavigationItem item : pages()) {
        SCOPED_TRACE(Navigation::id(item).toStdString());
        view->select(item);
        ASSERT_NE(view->currentPage(), nullptr);
        letLoad(view->currentPage());
        onPages += expectReadableInBothThemes(window, rows);
    }
    EXPECT_GT(onPages, 0);

    {
        SCOPED_TRACE("chosen project");
        view->select(NavigationItem::Projects);
        auto *projects = pageAs<ProjectsView>(view);
        ASSERT_NE(projects, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000));
        if (projects->sidebar()->expandedAreas().isEmpty())
            projects->sidebar()->toggleAllAreas();
        for (const ProjectItem &project : projects->viewModel()->projects()) {
            if (project.taskId == QLatin1String("proj-launch") || project.id == QLatin1String("proj-launch"))
                projects->selectProject(project);
        }
        ProjectDetailView *detail = projects->detailView();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([detail] { return detail->hasLoadedTasks(); }, 10000));
        letLoad(detail);
        EXPECT_GT(expectReadableInBothThemes(window, rows), 0);
    }
    {
        SCOPED_TRACE("tasks board");
        view->select(NavigationItem::Tasks);
        auto *tasks = pageAs<TasksView>(view);
        ASSERT_NE(tasks, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([tasks] { return !tasks->viewModel()->isLoading(); }, 10000));
        tasks->controller()->setViewMode(TasksViewMode::kanban);
        letLoad(tasks);
        EXPECT_GT(expectReadableInBothThemes(window, rows), 0);
        // The columns' headers too: each column's title and count on its
        // tinted band, after the change of theme.
        const QList<KanbanColumnView *> columns = tasks->findChildren<KanbanColumnView *>();
        ASSERT_FALSE(columns.isEmpty());
        for (KanbanColumnView *column : columns) {
            if (column->isVisible()) {
                EXPECT_GT(expectReadableInBothThemes(column), 0);
            }
        }
        tasks->controller()->setViewMode(TasksViewMode::list);
        letLoad(tasks);
        selectFirstRows(tasks);
        SCOPED_TRACE("tasks list, first row chosen");
        EXPECT_GT(expectReadableInBothThemes(window, rows), 0);
    }
    view->select(NavigationItem::Lists);
    auto *lists = pageAs<ListsView>(view);
    ASSERT_NE(lists, nullptr);
    for (GTDListType type : GTDLists::all()) {
        SCOPED_TRACE(GTDLists::title(type).toStdString());
        lists->selectList(type);
        letLoad(lists);
        selectFirstRows(lists);
        EXPECT_GT(expectReadableInBothThemes(window, rows), 0);
    }
}

// The universal window's search hits: tasks and projects in their states.
TEST_F(ScreenGallery, EveryTextPaintedInTheSearchHitsReadsInBothThemes)
{
    delegate->closeAllWindows();
    delegate->openUniversalWindow();
    TarselWindow *universal = delegate->universalWindow();
    ASSERT_NE(universal, nullptr);
    auto *window = universal->findChild<UniversalWindow *>();
    ASSERT_NE(window, nullptr);
    window->coordinator()->switchMode(WindowModeType::search);
    auto *search = window->findChild<SearchView *>();
    ASSERT_NE(search, nullptr);
    for (const char *query : {"re", "launch"}) {
        SCOPED_TRACE(query);
        search->searchField()->setText(QLatin1String(query));
        ASSERT_TRUE(QTest::qWaitFor([search] { return !search->viewModel()->results().isEmpty(); }, 30000));
        QCoreApplication::processEvents();
        selectFirstRows(universal);
        EXPECT_GT(expectReadableInBothThemes(universal, PaintedContrast::Scope::itemDelegates), 0);
    }
}

// What the lists paint in the windows besides the main one: the Inbox
// window with its sections panel, the projects and tasks windows, and the
// capture window, empty and with a title typed.
TEST_F(ScreenGallery, EveryTextPaintedInTheOtherWindowsReadsInBothThemes)
{
    struct WindowCase
    {
        const char *name;
        void (AppDelegate::*open)();
        TarselWindow *(AppDelegate::*window)() const;
    };
    const WindowCase cases[] = {
        {"inbox", &AppDelegate::openInboxWindow, &AppDelegate::mainWindow},
        {"projects", &AppDelegate::openProjectsWindow, &AppDelegate::projectsWindow},
        {"tasks", &AppDelegate::openTasksWindow, &AppDelegate::tasksWindow},
        {"capture", &AppDelegate::openCaptureWindow, &AppDelegate::captureWindow},
    };
    delegate->closeAllWindows();
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        ((*delegate).*c.open)();
        TarselWindow *window = ((*delegate).*c.window)();
        ASSERT_NE(window, nullptr);
        letLoad(window);
        selectFirstRows(window);
        EXPECT_GT(expectReadableInBothThemes(window), 0);
        if (titled(window)) {
            EXPECT_GT(expectReadableInBothThemes(window), 0);
            takeInBothThemes(window, QStringLiteral("readable-window-") + QLatin1String(c.name));
        }
        window->close();
        QCoreApplication::processEvents();
    }
}

// A sheet open while the theme changes: every text follows the change (the
// sheet is opened in one theme and measured in the other, and back).
TEST_F(ScreenGallery, EveryTextOfASheetFollowsAThemeChangeWhileItIsOpen)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    for (const SheetCase &c : sheetCases()) {
        SCOPED_TRACE(c.name);
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(kThemes[1])));
        QCoreApplication::processEvents();
        QPointer<QWidget> sheet = c.open(window);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        letLoad(sheet);
        titled(sheet);
        EXPECT_GT(expectReadableInBothThemes(sheet), 0);
        sheet->close();
        QCoreApplication::processEvents();
    }
}

// The home page as a whole (its section headers with their count badges,
// the Today filter buttons, the inbox line, chips and hints), and a chosen
// project's page with its filter button, each in both themes.
TEST_F(ScreenGallery, EveryTextOfTheHomePageAndAChosenProjectReadsInBothThemes)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    window->resize(WindowSpec::main().contentSize);
    {
        SCOPED_TRACE("home");
        view->select(NavigationItem::Home);
        ASSERT_NE(view->currentPage(), nullptr);
        letLoad(view->currentPage());
        EXPECT_GT(expectReadableInBothThemes(view->currentPage()), 0);
        takeInBothThemes(window, QStringLiteral("readable-home"));
    }
    {
        SCOPED_TRACE("chosen project");
        view->select(NavigationItem::Projects);
        auto *projects = pageAs<ProjectsView>(view);
        ASSERT_NE(projects, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000));
        for (const ProjectItem &project : projects->viewModel()->projects()) {
            if (project.taskId == QLatin1String("proj-launch") || project.id == QLatin1String("proj-launch"))
                projects->selectProject(project);
        }
        ProjectDetailView *detail = projects->detailView();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([detail] { return detail->hasLoadedTasks(); }, 10000));
        letLoad(detail);
        ASSERT_NE(detail->findChild<QWidget *>(QStringLiteral("projectTaskFilter")), nullptr);
        EXPECT_GT(expectReadableInBothThemes(detail), 0);
        takeInBothThemes(window, QStringLiteral("readable-project"));
    }
}

// The home page's inbox section at inbox zero: its celebration in green, as
// it reads on the page in either theme.
TEST_F(ScreenGallery, TheInboxZeroCelebrationReadsInBothThemes)
{
    HomeViewModel model;
    model.publish(model.beginLoad(), HomeSnapshot());
    QWidget page;
    page.resize(600, 200);
    auto *inbox = new HomeInboxSectionView(&model, [](const QString &) {}, &page);
    inbox->resize(600, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(inbox->titleLabel()->text(), L::text(QStringLiteral("home.inboxZeroCelebration")));
    EXPECT_GT(expectReadableInBothThemes(&page), 0);
}
