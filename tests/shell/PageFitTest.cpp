#include "GalleryFixture.h"
#include "PageFitChecks.h"
#include "base/L.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "ScreenSettle.h"
#include "ScreenTexts.h"
#include "WindowManagerDisplay.h"

#include "areas/AreaDashboard.h"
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
#include "kit/Contrast.h"
#include "kit/DraggableTabButton.h"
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
#include "review/GTDListType.h"
#include "review/ListTypeRowDelegate.h"
#include "review/ListsSidebarModel.h"
#include "review/ListsView.h"
#include "settings/AreaDetailPane.h"
#include "settings/ProfileEditorSheet.h"
#include "settings/SettingsView.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowHost.h"
#include "shell/TarselWindow.h"
#include "shell/WindowSpec.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "tasks/TasksController.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"
#include "universal/UniversalWindow.h"
#include "universal/UniversalWindowCoordinator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QLocale>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Pages and sheets at the main window's default size as a user sees them:
// on the X display that the openbox window manager runs for the test run
// (the "wm" fixture), with real window frames, in both themes and in
// English and Danish: no control cut at the window's edge, no text drawn
// elided where the page has room, no stray horizontal scroll bar, and
// every label reading on the surface under it.

using namespace GalleryFixture;
using namespace PageFitChecks;

namespace {
QStringList faintLabels(QWidget *root);
} // namespace

// Pages that showed horizontal scroll bars or cut controls at the main
// window's default size, looked at there over the same tree.
class PageFit : public ScreenGallery
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onTheWindowManagersDisplay) << "needs the window-manager display of the test run";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ScreenGallery::SetUp();
    }
};


namespace {

// Expects the chosen project of `view`'s page whole: every tab and header
// button inside the detail, no tab or button elided, no label squeezed and
// nothing cut at the window's edge.
void expectProjectWhole(MainView *view, ProjectDetailView *detail)
{
    view->currentPage()->grab(); // drawn as a user sees it
    for (ProjectTab tab : ProjectTabs::allCases()) {
        QWidget *button = detail->tabButton(tab);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(insideViewport(button, detail)) << ProjectTabs::rawValue(tab).toStdString();
    }
    for (QToolButton *button : {detail->focusButton(), detail->archiveButton(), detail->deleteButton()}) {
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_TRUE(insideViewport(button, detail)) << button->objectName().toStdString();
    }
    const QStringList cut = squashed(view->currentPage()) + shortened(view->currentPage()) + cutAtTheEdge(view->currentPage());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// A chosen project at the main window's default size, in English and in
// Danish: every tab and header button lies whole inside the detail, no text
// on the page is cut off (a title longer than the detail is wide is elided,
// whole in its tooltip), and the only horizontal scroll bar is the board's
// own.
TEST_F(PageFit, AChosenProjectShowsEveryTabAndButtonWithOneSidewaysScrollBar)
{
    for (const char *language : {"en", "da"}) {
    SCOPED_TRACE(language);
    ASSERT_NO_FATAL_FAILURE(useLanguage(language));
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    for (const char *taskId : {"proj-launch", "proj-drive"}) {
        SCOPED_TRACE(taskId);
        ProjectDetailView *detail = chooseProject(view, QLatin1String(taskId));
        ASSERT_NE(detail, nullptr);
        const QStringList cutOnPage = squashed(view->currentPage());
        EXPECT_TRUE(cutOnPage.isEmpty()) << cutOnPage.join(QStringLiteral(", ")).toStdString();
        for (ProjectTab tab : ProjectTabs::allCases()) {
            QWidget *button = detail->tabButton(tab);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(insideViewport(button, detail)) << ProjectTabs::rawValue(tab).toStdString();
        }
        for (QToolButton *button : {detail->focusButton(), detail->archiveButton(), detail->deleteButton()}) {
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            EXPECT_TRUE(insideViewport(button, detail)) << button->objectName().toStdString();
        }
        const QStringList cut = squashed(detail);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
        const QStringList atTheEdge = cutAtTheEdge(view->currentPage());
        EXPECT_TRUE(atTheEdge.isEmpty()) << atTheEdge.join(QStringLiteral(", ")).toStdString();
        view->currentPage()->grab(); // drawn as a user sees it
        const QStringList elided = shortened(view->currentPage());
        EXPECT_TRUE(elided.isEmpty()) << elided.join(QStringLiteral(", ")).toStdString();
        auto *title = detail->findChild<QLabel *>(QStringLiteral("projectTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->toolTip().startsWith(title->text())) << title->toolTip().toStdString();
        const QList<QAbstractScrollArea *> sideways = sidewaysScrolled(view->currentPage());
        EXPECT_LE(sideways.size(), 1);
        for (QAbstractScrollArea *area : sideways)
            EXPECT_TRUE(detail->kanbanTab()->isAncestorOf(area)) << area->objectName().toStdString();
        // The short timeline tab fits the default size: nothing to scroll.
        detail->selectTab(ProjectTab::timeline);
        QCoreApplication::processEvents();
        EXPECT_FALSE(detail->verticalScrollBar()->isVisible());
        // Each tab, once chosen, is whole at the window's edge too.
        for (ProjectTab tab : ProjectTabs::allCases()) {
            SCOPED_TRACE(ProjectTabs::rawValue(tab).toStdString());
            detail->selectTab(tab);
            letLoad(detail);
            const QStringList cutInTab = cutAtTheEdge(view->currentPage());
            EXPECT_TRUE(cutInTab.isEmpty()) << cutInTab.join(QStringLiteral(", ")).toStdString();
        }
        detail->selectTab(ProjectTab::kanban);
    }
    }
}

// The Inbox page and the project list at the main window's default size
// show no horizontal scroll bar, a title too long for a row included.
TEST_F(PageFit, TheInboxAndTheProjectListHaveNoSidewaysScrollBar)
{
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    for (NavigationItem item : {NavigationItem::Inbox, NavigationItem::Projects}) {
        SCOPED_TRACE(Navigation::id(item).toStdString());
        view->select(item);
        ASSERT_NE(view->currentPage(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([view] { return settled(view->currentPage()); }, 10000));
        if (auto *projects = pageAs<ProjectsView>(view)) {
            if (projects->sidebar()->expandedAreas().isEmpty())
                projects->sidebar()->toggleAllAreas();
        }
        QCoreApplication::processEvents();
        for (QAbstractScrollArea *area : sidewaysScrolled(view->currentPage()))
            ADD_FAILURE() << area->metaObject()->className() << " " << area->objectName().toStdString();
    }
}

// The build-project sheet and the task editor at their default sizes, in
// English and Danish: the area box shows its chosen area whole once the
// areas have loaded, and the editor's repeat summary is not cut (its
// "sched" is the short name the summary is made of, not a cut word).
TEST_F(PageFit, SheetsShowTheirChoicesAndSummariesWhole)
{
    for (const char *language : {"en", "da"}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(useLanguage(language));
        MainView *view = openMain();
        ASSERT_NE(view, nullptr);
        TarselWindow *window = delegate->mainWindow();
        window->resize(WindowSpec::main().contentSize);

        QPointer<BuildProjectSheet> build = new BuildProjectSheet(
            QStringLiteral("task-passport"), QStringLiteral("Renew passport"), QStringLiteral("personal"), {}, window);
        build->setAttribute(Qt::WA_DeleteOnClose);
        build->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(build));
        auto *areas = build->findChild<QComboBox *>(QStringLiteral("areaMenu"));
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([areas] { return areas->count() > 2; }, 10000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(areas->currentText().contains(QLatin1String("Personal")));
        QStringList cut = shortened(build) + squashed(build) + cutAtTheEdge(build);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
        for (const char *theme : kThemes) {
            SCOPED_TRACE(theme);
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
            QCoreApplication::processEvents();
            const QStringList faint = faintLabels(build);
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
        }
        takeInBothThemes(build, QStringLiteral("fit-build-project-") + QLatin1String(language));
        build->close();

        QPointer<UniversalTaskEditSheet> editor = UniversalTaskEditSheet::openFor(QStringLiteral("task-copy"), window);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        ASSERT_TRUE(QTest::qWaitFor([editor] { return editor && editor->task().has_value(); }, 10000));
        auto *repeat = editor->findChild<QCheckBox *>(QStringLiteral("repeatEnabled"));
        ASSERT_NE(repeat, nullptr);
        repeat->click();
        QCoreApplication::processEvents();
        auto *summary = editor->findChild<QLabel *>(QStringLiteral("repeatSummary"));
        ASSERT_NE(summary, nullptr);
        ASSERT_TRUE(summary->isVisible());
        for (const char *theme : kThemes) {
            SCOPED_TRACE(theme);
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
            QCoreApplication::processEvents();
            const QStringList faint = faintLabels(editor);
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
        }
        cut = squashed(editor) + cutAtTheEdge(editor);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
        takeInBothThemes(editor, QStringLiteral("fit-task-editor-repeat-") + QLatin1String(language));
        // The keys in the form, as after a click on a task: Tab rings the
        // title.
        if (QWidget *form = editor->findChild<QWidget *>(QStringLiteral("editorForm"))) {
            form->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(form, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), editor->findChild<QLineEdit *>(QStringLiteral("editorTitle")));
            takeInBothThemes(editor, QStringLiteral("fit-task-editor-tab-") + QLatin1String(language));
        }
        editor->close();
        QCoreApplication::processEvents();
    }
}

// The Inbox page with lists long enough to scroll (10, 18 and 21 entries),
// in both themes and on a second visit: its rows stay inside the list's
// width, with no horizontal scroll bar, as they were before the vertical
// scroll bar appeared and narrowed the list.
TEST_F(PageFit, ALongInboxHasNoSidewaysScrollBarOnAnyVisit)
{
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    int made = 4; // the tree's own inbox entries
    for (int entries : {10, 18, 21}) {
        SCOPED_TRACE(entries);
        for (; made < entries; ++made) {
            const QJsonObject reply = halvornd()->query(
                {{QStringLiteral("module"), QStringLiteral("gtd")},
                 {QStringLiteral("cmd"), QStringLiteral("create")},
                 {QStringLiteral("params"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Inbox entry %1").arg(made)},
                                                        {QStringLiteral("state"), QStringLiteral("TODO")}}}});
            ASSERT_TRUE(reply.value(QStringLiteral("success")).toBool());
        }
        for (const char *theme : kThemes) {
            SCOPED_TRACE(theme);
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
            for (int visit = 1; visit <= 2; ++visit) {
                SCOPED_TRACE(visit);
                view->select(NavigationItem::Home);
                QCoreApplication::processEvents();
                view->select(NavigationItem::Inbox);
                auto *list = view->currentPage()->findChild<QListView *>(QStringLiteral("inboxList"));
                ASSERT_NE(list, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([list, entries] { return list->isVisible() && list->model()->rowCount() == entries; }, 10000));
                EXPECT_TRUE(QTest::qWaitFor([list] { return list->verticalScrollBar()->isVisible(); }, 5000));
                // Laid out for the narrower list within a moment, as the
                // user would see it; a row left at the old width keeps the
                // horizontal scroll bar for good.
                auto rowsFit = [list, entries] {
                    for (int row = 0; row < entries; ++row) {
                        if (list->visualRect(list->model()->index(row, 0)).right() > list->viewport()->width())
                            return false;
                    }
                    return !list->horizontalScrollBar()->isVisible();
                };
                EXPECT_TRUE(QTest::qWaitFor(rowsFit, 3000))
                    << "row width " << list->visualRect(list->model()->index(0, 0)).width() << ", list "
                    << list->viewport()->width();
            }
        }
    }
}

// The Lists page at the default size, in English and Danish: every list's
// subtitle shows whole (on a second line where one is too short).
TEST_F(PageFit, TheListsSubtitlesShowWhole)
{
    for (const char *language : {"en", "da"}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(useLanguage(language));
        MainView *view = openMainAtDefaultSize();
        ASSERT_NE(view, nullptr);
        view->select(NavigationItem::Lists);
        auto *lists = pageAs<ListsView>(view);
        ASSERT_NE(lists, nullptr);
        letLoad(lists);
        auto *sidebar = lists->findChild<QListView *>(QStringLiteral("listsSidebarList"));
        ASSERT_NE(sidebar, nullptr);
        auto *rows = qobject_cast<ListTypeRowDelegate *>(sidebar->itemDelegate());
        ASSERT_NE(rows, nullptr);
        auto *model = qobject_cast<ListsSidebarModel *>(sidebar->model());
        ASSERT_NE(model, nullptr);
        int checked = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const std::optional<GTDListType> type = model->listAt(row);
            if (!type)
                continue;
            QStyleOptionViewItem option;
            option.rect = sidebar->visualRect(model->index(row, 0));
            option.widget = sidebar;
            const QStringList lines = rows->subtitleLines(option, model->index(row, 0));
            EXPECT_EQ(lines.join(u' '), GTDLists::subtitle(*type)) << GTDLists::title(*type).toStdString();
            // The row is tall enough for the lines it shows.
            EXPECT_GE(option.rect.height(), rows->sizeHint(option, model->index(row, 0)).height());
            ++checked;
        }
        EXPECT_EQ(checked, 8);
        takeInBothThemes(delegate->mainWindow(), QStringLiteral("fit-lists-") + QLatin1String(language));
    }
}

// Every page of the main window, and each list the Lists page opens, fits
// the window at its default size in English and Danish: choosing one leaves
// the window as wide as it was (a page whose parts need more than the window
// has makes the window grow under the user's pointer), and nothing on it is
// cut at the window's edge. A project chosen in the Projects and Stuck
// Projects lists shows whole beside the two sidebars: every tab and button
// whole, none elided.
TEST_F(PageFit, EveryPageAndListKeepsTheWindowAtItsDefaultSize)
{
    for (const char *language : {"en", "da"}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(useLanguage(language));
        MainView *view = openMainAtDefaultSize();
        ASSERT_NE(view, nullptr);
        TarselWindow *window = delegate->mainWindow();
        const QSize opened = window->size();
        ASSERT_EQ(window->size(), WindowSpec::main().contentSize);
        auto expectFits = [&](const QString &shown) {
            SCOPED_TRACE(shown.toStdString());
            letLoad(view->currentPage());
            QCoreApplication::processEvents();
            // The window takes its layout's least size as its own and grows
            // to it a moment later: the least size tells at once.
            EXPECT_LE(window->minimumSize().width(), opened.width());
            EXPECT_LE(window->minimumSize().height(), opened.height());
            EXPECT_EQ(window->size(), opened);
            const QStringList atTheEdge = cutAtTheEdge(view->currentPage());
            EXPECT_TRUE(atTheEdge.isEmpty()) << atTheEdge.join(QStringLiteral(", ")).toStdString();
            // A board's columns run sideways: nothing else scrolls that way.
            for (QAbstractScrollArea *area : sidewaysScrolled(view->currentPage())) {
                if (!area->inherits("KanbanBoardView"))
                    ADD_FAILURE() << area->metaObject()->className() << " " << area->objectName().toStdString()
                                  << " scrolls sideways";
            }
            // Each page from the default size, whatever the one before did.
            window->resize(opened);
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == opened; }, 5000));
        };
        for (NavigationItem item : pages()) {
            view->select(item);
            ASSERT_NE(view->currentPage(), nullptr);
            expectFits(Navigation::id(item));
            auto *lists = pageAs<ListsView>(view);
            if (!lists)
                continue;
            for (GTDListType type : GTDLists::all()) {
                lists->selectList(type);
                expectFits(GTDLists::targetKey(type));
                if (type == GTDListType::nextActions || type == GTDListType::projects)
                    takeInBothThemes(window, QStringLiteral("fit-list-%1-%2").arg(GTDLists::targetKey(type), QLatin1String(language)));
                // The project lists with a project chosen beside them: the
                // project whole, as on the Projects page.
                if (type == GTDListType::projects || type == GTDListType::stuckProjects) {
                    SCOPED_TRACE(GTDLists::targetKey(type).toStdString());
                    const QStringList unchosen = squashed(view->currentPage()) + cutAtTheEdge(view->currentPage());
                    EXPECT_TRUE(unchosen.isEmpty()) << unchosen.join(QStringLiteral(", ")).toStdString();
                    const QString project = type == GTDListType::projects ? QStringLiteral("proj-launch")
                                                                          : QStringLiteral("proj-tax");
                    ProjectDetailView *detail = chooseProject(qobject_cast<ProjectsView *>(lists->content()), project);
                    ASSERT_NE(detail, nullptr);
                    expectFits(QStringLiteral("a list's project chosen"));
                    expectProjectWhole(view, detail);
                    takeInBothThemes(window, QStringLiteral("fit-list-%1-chosen-%2").arg(GTDLists::targetKey(type), QLatin1String(language)));
                }
            }
        }
    }
}

namespace {

// The colour under `widget`: the nearest widget at or above it that fills
// its own background, else its window's.
QColor surfaceUnder(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
            area && area->viewport() == w && w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
    }
    return {};
}

// The labels inside `root` whose text does not reach body-text contrast on
// the surface under them (3:1 for large or bold text).
QStringList faintLabels(QWidget *root)
{
    QStringList found;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty() || !label->pixmap().isNull()
            || !label->isEnabled())
            continue;
        const QColor ink = label->palette().color(label->foregroundRole());
        const QColor surface = surfaceUnder(label);
        const QFont font = label->font();
        const bool large = font.pointSizeF() >= 18 || (font.pointSizeF() >= 14 && font.bold());
        const double ratio = Contrast::ratio(ink, surface);
        if (ratio < (large ? Contrast::largeText : Contrast::bodyText))
            found.append(QStringLiteral("%1 '%2' %3 on %4 (%5:1)")
                             .arg(label->objectName(), label->text().left(30), ink.name(QColor::HexArgb), surface.name())
                             .arg(ratio, 0, 'f', 1));
    }
    return found;
}

} // namespace

// Every label on every page of the main window reads on the page at the
// default size, in both themes.
TEST_F(PageFit, EveryLabelOnThePagesReadsInBothThemes)
{
    MainView *view = openMainAtDefaultSize();
    ASSERT_NE(view, nullptr);
    for (NavigationItem item : pages()) {
        SCOPED_TRACE(Navigation::id(item).toStdString());
        view->select(item);
        ASSERT_NE(view->currentPage(), nullptr);
        letLoad(view->currentPage());
        for (const char *theme : kThemes) {
            SCOPED_TRACE(theme);
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
            QCoreApplication::processEvents();
            const QStringList faint = faintLabels(view->currentPage());
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
        }
    }
}
