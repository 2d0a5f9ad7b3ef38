#include "ScreenStates.h"
#include "GalleryFixture.h"
#include "PaintedContrast.h"
#include "ScreenSettle.h"
#include "SheetCases.h"

#include "areas/AreaDashboard.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaTab.h"
#include "areas/AreasView.h"
#include "base/L.h"
#include "delegates/DelegateListModel.h"
#include "delegates/DelegatesView.h"
#include "home/HomeInboxSectionView.h"
#include "home/HomeSnapshot.h"
#include "home/HomeViewModel.h"
#include "home/InboxSquareBox.h"
#include "kit/KanbanColumnView.h"
#include "kit/ListPageBody.h"
#include "kit/ThemeManager.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectReferencesSection.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "review/GTDListType.h"
#include "review/ArchiveContentView.h"
#include "review/ListsView.h"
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
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

// Every text a window paints reads on what it is drawn on, in both themes:
// labels, buttons and fields, and the rows, cards and captions that item
// delegates paint themselves (secondary greys, coloured accents, dates),
// measured on the picture the window draws (PaintedContrast).

using namespace GalleryFixture;
using PaintedContrast::faintTexts;
using SheetCases::SheetCase;

namespace {

// The ink a text is measured by in `theme`: in the light theme the ink its
// glyphs show as drawn (small text shows lighter than its pen there), in
// the dark one its pen.
PaintedContrast::Ink inkIn(const char *theme)
{
    return QLatin1String(theme) == QLatin1String("light") ? PaintedContrast::Ink::rendered : PaintedContrast::Ink::pen;
}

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
        const QStringList faint = faintTexts(window, scope, &measured, nullptr, inkIn(theme));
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

// The sheets this test measures, from the shared table.
std::vector<SheetCase> measuredSheets()
{
    return SheetCases::pick({QStringLiteral("task-editor"), QStringLiteral("capture-task"),
                             QStringLiteral("capture-project"), QStringLiteral("capture-in-project"),
                             QStringLiteral("build-project"), QStringLiteral("clarify"),
                             QStringLiteral("calendar-event"), QStringLiteral("scheduler-with-due"),
                             QStringLiteral("new-delegate"), QStringLiteral("edit-delegate"),
                             QStringLiteral("checklist"), QStringLiteral("import-checklist"),
                             QStringLiteral("link-reference"), QStringLiteral("settings-add-area"),
                             QStringLiteral("settings-edit-area"), QStringLiteral("settings-add-context"),
                             QStringLiteral("settings-add-delegate"), QStringLiteral("settings-edit-delegate"),
                             QStringLiteral("new-profile")});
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
        const auto measure = [&](const SheetCase &c, QWidget *sheet) {
            int measured = 0;
            const QStringList faint =
                faintTexts(sheet, PaintedContrast::Scope::everything, &measured, nullptr, inkIn(theme));
            EXPECT_GT(measured, 0);
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
            // A sheet whose Create button waits for a title: once more
            // with a title typed, so the button is measured enabled.
            if (titled(sheet)) {
                const QStringList typed =
                    faintTexts(sheet, PaintedContrast::Scope::everything, nullptr, nullptr, inkIn(theme));
                EXPECT_TRUE(typed.isEmpty()) << typed.join(QStringLiteral("\n")).toStdString();
            }
            take(sheet, QStringLiteral("sheet-") + QLatin1String(c.name) + u'-' + QLatin1String(theme));
        };
        ASSERT_NO_FATAL_FAILURE(SheetCases::eachOpened(measuredSheets(), window, measure));
    }
}

// The settings window, each of its tabs with its first row chosen.
TEST_F(ScreenGallery, EveryTextOfTheSettingsReadsInBothThemes)
{
    TarselWindow *settings = nullptr;
    SettingsView *view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSettings(delegate.get(), settings, view));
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
        ProjectDetailView *detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(chooseLaunchProject(view, true, detail));
        EXPECT_GT(expectReadableInBothThemes(window, rows), 0);
    }
    {
        SCOPED_TRACE("tasks board");
        TasksView *tasks = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTasksBoard(view, tasks));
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
    TarselWindow *universal = nullptr;
    UniversalWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(openUniversal(delegate.get(), universal, window));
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
        TarselWindow *window = nullptr;
        ASSERT_NO_FATAL_FAILURE(openWindowWith(delegate.get(), c.open, c.window, window));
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
    const auto inTheFirstTheme = [] {
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(kThemes[1])));
        QCoreApplication::processEvents();
    };
    const auto measure = [](const SheetCase &, QWidget *sheet) {
        titled(sheet);
        EXPECT_GT(expectReadableInBothThemes(sheet), 0);
    };
    ASSERT_NO_FATAL_FAILURE(SheetCases::eachOpened(measuredSheets(), window, measure, inTheFirstTheme));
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
        ProjectDetailView *detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(chooseLaunchProject(view, false, detail));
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

// The page states the pages' test does not reach, each measured whole (its
// painted rows, labels and buttons): a chosen delegate (its row on the
// selection's fill, its avatar's initial and its detail's Edit link), an
// area's projects opened (their date pills, the filter pill and the add-task
// line), a project's Reference tab with a reference linked to it, and the
// Archive's rows with the file each entry came from, one of them chosen.
TEST_F(ScreenGallery, EveryTextOfADelegateAnAreasProjectsReferencesAndTheArchiveReadsInBothThemes)
{
    const auto ask = [this](const char *module, const char *cmd, const QJsonObject &params) {
        const QJsonObject reply = halvornd()->query(
            {{QStringLiteral("module"), QLatin1String(module)}, {QStringLiteral("cmd"), QLatin1String(cmd)},
             {QStringLiteral("params"), params}});
        EXPECT_TRUE(reply.value(QStringLiteral("success")).toBool()) << cmd;
    };
    ask("config", "delegates",
        {{"action", "add"}, {"name", "Birgit Holm"}, {"area_id", "work"}, {"project_ids", QJsonArray{"proj-launch"}}});
    ask("gtd", "create_reference",
        {{"type", "url"}, {"title", "Hosting price list"}, {"uri", "https://example.org/prices"},
         {"project_id", "proj-launch"}, {"area_id", "work"}, {"tags", QJsonArray{"hosting", "prices"}}});
    ask("gtd", "archive", {{"task_id", "task-receipts"}});
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    {
        SCOPED_TRACE("chosen delegate");
        view->select(NavigationItem::Delegates);
        auto *delegates = pageAs<DelegatesView>(view);
        ASSERT_NE(delegates, nullptr);
        DelegateListModel *people = delegates->listModel();
        ASSERT_TRUE(QTest::qWaitFor([people] { return people->rowOf(QStringLiteral("birgit-holm")) >= 0; }, 10000));
        delegates->selectDelegate(people->delegateAt(people->rowOf(QStringLiteral("birgit-holm"))));
        ASSERT_NE(delegates->detailView(), nullptr);
        letLoad(delegates);
        EXPECT_GT(expectReadableInBothThemes(delegates), 0);
        // The chosen row's own texts are among those measured: its avatar's
        // initial and its area's label, on the selection's fill.
        const QModelIndex chosen = people->index(people->rowOf(QStringLiteral("birgit-holm")));
        ASSERT_TRUE(delegates->list()->selectionModel()->isSelected(chosen));
        for (const char *theme : kThemes) {
            SCOPED_TRACE(theme);
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
            QCoreApplication::processEvents();
            QStringList seen;
            const QStringList faint = faintTexts(delegates->list()->viewport(), PaintedContrast::Scope::everything,
                                                 nullptr, &seen, inkIn(theme));
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(seen.contains(QStringLiteral("B"))) << seen.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(seen.contains(chosen.data(DelegateListModel::AreaRole).toString()))
                << seen.join(QStringLiteral(" | ")).toStdString();
        }
        takeInBothThemes(delegates, QStringLiteral("readable-delegate"));
    }
    {
        SCOPED_TRACE("an area's projects");
        view->select(NavigationItem::Areas);
        auto *areas = pageAs<AreasView>(view);
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->dashboard() != nullptr; }, 10000));
        areas->selectArea(QStringLiteral("work"));
        ASSERT_TRUE(QTest::qWaitFor(
            [areas] { return areas->selectedAreaId() == QLatin1String("work") && areas->dashboard(); }, 10000));
        areas->dashboard()->selectTab(AreaTab::projects);
        // The pane's rows are the area's projects: there is nothing to
        // measure until its figures are in.
        ASSERT_NO_FATAL_FAILURE(letAreaFiguresShow(areas));
        letLoad(areas);
        AreaProjectsPane *pane = areas->dashboard()->projectsPane();
        ASSERT_NE(pane, nullptr);
        // One project under the "All" filter, one under "Active".
        pane->list()->setProjectOpen(QStringLiteral("proj-launch"), true);
        pane->list()->setProjectOpen(QStringLiteral("proj-drive"), true);
        pane->list()->setFilter(QStringLiteral("proj-drive"), AreaTaskFilter::active);
        QCoreApplication::processEvents();
        EXPECT_GT(expectReadableInBothThemes(pane), 0);
        takeInBothThemes(pane, QStringLiteral("readable-area-projects"));
    }
    {
        SCOPED_TRACE("a project's references");
        ProjectDetailView *detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(chooseLaunchProject(view, false, detail));
        detail->selectTab(ProjectTab::reference);
        auto *section = detail->findChild<ProjectReferencesSection *>();
        ASSERT_NE(section, nullptr);
        ASSERT_NE(section->referencesView(), nullptr);
        letLoad(section);
        EXPECT_GT(expectReadableInBothThemes(section), 0);
        takeInBothThemes(section, QStringLiteral("readable-project-references"));
    }
    {
        SCOPED_TRACE("archive");
        view->select(NavigationItem::Archive);
        auto *archive = pageAs<ArchiveContentView>(view);
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([archive] { return archive->archivedItems().size() >= 2; }, 10000));
        letLoad(archive);
        EXPECT_GT(expectReadableInBothThemes(archive), 0);
        // Once more with the first row chosen (a click on its title).
        auto *body = archive->findChild<ListPageBody *>();
        ASSERT_NE(body, nullptr);
        QAbstractItemView *rows = body->list();
        const QRect first = rows->visualRect(rows->model()->index(0, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, first.topLeft() + QPoint(40, first.height() / 2));
        QCoreApplication::processEvents();
        EXPECT_GT(expectReadableInBothThemes(archive), 0);
        takeInBothThemes(archive, QStringLiteral("readable-archive"));
    }
}

// An inbox square whose source could not be read, on the page in either
// theme: its dash and its name on the grey tint.
TEST_F(ScreenGallery, AnInboxSquareOfAnUnreadSourceReadsInBothThemes)
{
    QWidget page;
    page.resize(240, 120);
    auto *square = new InboxSquareBox(QStringLiteral("mail"), QStringLiteral("envelope"), QStringLiteral("Mail"),
                                      std::nullopt, &page);
    square->resize(square->sizeHint());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_GT(expectReadableInBothThemes(&page), 0);
}

namespace {

// Expects every text `root` paints to read in the light theme (labels,
// buttons, chips, cards and the rows of the lists alike); how many texts
// were measured.
int expectReadableInTheLightTheme(QWidget *root)
{
    ThemeManager::shared().setTheme(ThemeManager::shared().theme(QStringLiteral("light")));
    QCoreApplication::processEvents();
    int measured = 0;
    const QStringList faint =
        faintTexts(root, PaintedContrast::Scope::everything, &measured, nullptr, PaintedContrast::Ink::rendered);
    EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
    return measured;
}

} // namespace

// Every text of every page of the main window in the light theme, whoever
// paints it, at the default size and with a row chosen in each list: the
// pages as they open, each tab of a chosen area and of a chosen project, a
// chosen delegate, a reference with its area, the Tasks board and every
// list of the Lists page.
TEST_F(ScreenGallery, EveryTextOfEveryPageReadsInTheLightTheme)
{
    const auto ask = [this](const char *module, const char *cmd, const QJsonObject &params) {
        const QJsonObject reply = halvornd()->query(
            {{QStringLiteral("module"), QLatin1String(module)}, {QStringLiteral("cmd"), QLatin1String(cmd)},
             {QStringLiteral("params"), params}});
        EXPECT_TRUE(reply.value(QStringLiteral("success")).toBool()) << cmd;
    };
    ask("config", "delegates",
        {{"action", "add"}, {"name", "Birgit Holm"}, {"area_id", "work"}, {"project_ids", QJsonArray{"proj-launch"}}});
    ask("gtd", "create_reference",
        {{"type", "url"}, {"title", "Holiday rentals"}, {"uri", "https://example.org/rentals"},
         {"area_id", "personal"}, {"tags", QJsonArray{"travel"}}});
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    // The window in front, as the user has it: its chosen rows on the
    // active selection's fill.
    delegate->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->mainWindow()));
    for (NavigationItem item : pages()) {
        SCOPED_TRACE(Navigation::id(item).toStdString());
        view->select(item);
        ASSERT_NE(view->currentPage(), nullptr);
        letLoad(view->currentPage());
        EXPECT_GT(expectReadableInTheLightTheme(view->currentPage()), 0);
        selectFirstRows(view->currentPage());
        EXPECT_GT(expectReadableInTheLightTheme(view->currentPage()), 0);
    }
    {
        view->select(NavigationItem::Areas);
        auto *areas = pageAs<AreasView>(view);
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->dashboard() != nullptr; }, 10000));
        areas->selectArea(QStringLiteral("work"));
        ASSERT_TRUE(QTest::qWaitFor(
            [areas] { return areas->selectedAreaId() == QLatin1String("work") && areas->dashboard(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(letAreaFiguresShow(areas));
        for (AreaTab tab : AreaTabs::all()) {
            SCOPED_TRACE(AreaTabs::rawValue(tab).toStdString());
            areas->dashboard()->selectTab(tab);
            letLoad(areas);
            if (tab == AreaTab::projects) {
                AreaProjectsPane *pane = areas->dashboard()->projectsPane();
                ASSERT_NE(pane, nullptr);
                pane->list()->setProjectOpen(QStringLiteral("proj-launch"), true);
                pane->list()->setProjectOpen(QStringLiteral("proj-drive"), true);
                pane->list()->setFilter(QStringLiteral("proj-drive"), AreaTaskFilter::active);
                QCoreApplication::processEvents();
            }
            EXPECT_GT(expectReadableInTheLightTheme(areas), 0);
        }
        areas->dashboard()->selectTab(AreaTab::overview);
    }
    {
        SCOPED_TRACE("chosen delegate");
        view->select(NavigationItem::Delegates);
        auto *delegates = pageAs<DelegatesView>(view);
        ASSERT_NE(delegates, nullptr);
        DelegateListModel *people = delegates->listModel();
        ASSERT_TRUE(QTest::qWaitFor([people] { return people->rowOf(QStringLiteral("birgit-holm")) >= 0; }, 10000));
        delegates->selectDelegate(people->delegateAt(people->rowOf(QStringLiteral("birgit-holm"))));
        letLoad(delegates);
        EXPECT_GT(expectReadableInTheLightTheme(delegates), 0);
    }
    {
        SCOPED_TRACE("chosen project");
        ProjectDetailView *detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(chooseLaunchProject(view, true, detail));
        for (ProjectTab tab : ProjectTabs::allCases()) {
            SCOPED_TRACE(ProjectTabs::rawValue(tab).toStdString());
            detail->selectTab(tab);
            letLoad(view->currentPage());
            EXPECT_GT(expectReadableInTheLightTheme(view->currentPage()), 0);
        }
    }
    {
        SCOPED_TRACE("tasks board");
        TasksView *tasks = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTasksBoard(view, tasks));
        EXPECT_GT(expectReadableInTheLightTheme(tasks), 0);
        tasks->controller()->setViewMode(TasksViewMode::list);
        letLoad(tasks);
    }
    view->select(NavigationItem::Lists);
    auto *lists = pageAs<ListsView>(view);
    ASSERT_NE(lists, nullptr);
    for (GTDListType type : GTDLists::all()) {
        SCOPED_TRACE(GTDLists::title(type).toStdString());
        lists->selectList(type);
        letLoad(lists);
        selectFirstRows(lists);
        EXPECT_GT(expectReadableInTheLightTheme(lists), 0);
    }
}
