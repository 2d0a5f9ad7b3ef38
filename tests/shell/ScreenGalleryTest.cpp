#include "base/L.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "ScreenSettle.h"
#include "ScreenTexts.h"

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

// Pictures of every page of the main window, every window and the common
// sheets, at the windows' default sizes and at 1600x1000, in both themes,
// and of the main pages and the capture and editor sheets in Danish, over a
// fixture tree served by our real daemons. They go to the build's
// screenshots folder for people to look at; the test checks that each one
// was taken and shows more than a blank area.

namespace {

const char *const kThemes[] = {"tokyo-night", "light"};
const QSize kLarge(1600, 1000);

QString orgDate(int dayOffset)
{
    const QDate day = QDate::currentDate().addDays(dayOffset);
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"));
}

// A small tree with something on every page: inbox entries and a project
// task with a link and emphasis, two areas with projects, next, waiting,
// someday and done tasks, focus tasks and a focus project, dates this year
// and next, and an archive.
bool writeTree(TempHome &home)
{
    const QByteArray nextYear = orgDate(400).toLatin1();
    const QByteArray inbox = "* Buy milk\n"
                             "* TODO Read [[https://example.org/tickets/1131][#1131]] about the *new* plan\n"
                             "* TODO Call the dentist\n"
                             "* Ask the landlord whether the balcony railing can be repainted before the spring "
                             "inspection, and who pays for the scaffolding\n";
    const QByteArray work = "* PROJECT Launch site [0/3]\n"
                            "  DEADLINE: <" + nextYear + ">\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-launch\n"
                            "  :OUTCOME: The new site is live\n"
                            "  :END:\n"
                            "** NEXT Write the landing copy\n"
                            "   DEADLINE: <" + orgDate(0).toLatin1() + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-copy\n"
                            "   :FOCUS: t\n"
                            "   :END:\n"
                            "** NEXT Review [[https://example.org/design][the /draft/ design]] with =Anna=\n"
                            "   DEADLINE: <" + nextYear + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-design\n"
                            "   :FOCUS: t\n"
                            "   :END:\n"
                            "** WAITING Quote from the hosting company :@email:\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-quote\n"
                            "   :WAITING_FOR: Anna\n"
                            "   :END:\n"
                            "** TODO Pick a host\n"
                            "   SCHEDULED: <" + nextYear + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-host\n"
                            "   :END:\n"
                            "* PROJECT Tax return\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-tax\n"
                            "  :END:\n"
                            "** TODO Gather receipts\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-receipts\n"
                            "   :END:\n"
                            "** DONE File last year's return\n"
                            "   CLOSED: [" + orgDate(-3).toLatin1() + " 10:00]\n"
                            "* PROJECT Move the team's shared drive to the new document server before the audit\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-drive\n"
                            "  :END:\n"
                            "** NEXT List the folders nobody has opened since the last migration\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-folders\n"
                            "   :END:\n"
                            "* NEXT Renew passport\n"
                            "  DEADLINE: <" + orgDate(-1).toLatin1() + ">\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-passport\n"
                            "  :END:\n";
    const QByteArray personal = "* PROJECT Holidays & trips\n"
                                "  :PROPERTIES:\n"
                                "  :ID: proj-trips\n"
                                "  :FOCUS: t\n"
                                "  :END:\n"
                                "** NEXT Book the ferry\n"
                                "   SCHEDULED: <" + orgDate(1).toLatin1() + ">\n"
                                "   :PROPERTIES:\n"
                                "   :ID: task-ferry\n"
                                "   :END:\n"
                                "** SOMEDAY Learn to sail\n"
                                "   :PROPERTIES:\n"
                                "   :ID: task-sail\n"
                                "   :END:\n";
    const QByteArray archive = "* DONE Clean the garage\n"
                               "  CLOSED: [" + orgDate(-10).toLatin1() + " 09:00]\n"
                               "  :PROPERTIES:\n"
                               "  :ARCHIVE_TIME: " + orgDate(-9).toLatin1() + " 09:00\n"
                               "  :END:\n";
    return home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox)
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), work)
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Personal/personal.org"), personal)
           && home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), archive);
}

AppCoordinator::Onboarding completeOnboarding()
{
    return {[] { return true; }, [] { return QStringLiteral("complete"); }};
}

// Whether the picture shows anything: more than a handful of colours.
bool showsSomething(const QImage &image)
{
    if (image.isNull())
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 8)
                return true;
        }
    }
    return false;
}

class ScreenGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(writeTree(home));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        delegate = std::make_unique<AppDelegate>(coordinator, nullptr);
        delegate->setDeferredDelay(3600 * 1000);
        delegate->finishStartup();
    }

    void TearDown() override
    {
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QStringLiteral("tokyo-night")));
        LanguageManager::setActiveTable(StringTable());
        if (delegate) {
            delegate->closeAllWindows();
            delegate->applicationWillTerminate();
        }
        delegate.reset();
        bridge.reset();
        halvornd.reset();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    // Saves `widget` as it shows now, once in each theme, as
    // "<name>-<theme>.png".
    void takeInBothThemes(QWidget *widget, const QString &name)
    {
        for (const char *id : kThemes) {
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(id)));
            QCoreApplication::processEvents();
            take(widget, name + u'-' + QLatin1String(id));
        }
    }

    void take(QWidget *widget, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        const QImage image = widget->grab().toImage();
        EXPECT_TRUE(showsSomething(image));
        EXPECT_TRUE(image.save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/gallery-") + name + QStringLiteral(".png")));
        ++taken;
    }

    // The main window with its main view on screen.
    MainView *openMain()
    {
        delegate->openMainWindow();
        TarselWindow *window = delegate->mainWindow();
        if (!window)
            return nullptr;
        auto *host = qobject_cast<MainWindowHost *>(window->rootView());
        if (!host || !QTest::qWaitFor([host] { return host->currentPageName() == QLatin1String("MainView"); }, 30000))
            return nullptr;
        return host->findChild<MainView *>();
    }

    static QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    std::unique_ptr<DaemonUnderTest> bridge;
    AppCoordinator coordinator{completeOnboarding()};
    std::unique_ptr<AppDelegate> delegate;
    int taken = 0;
};

QList<NavigationItem> pages()
{
    QList<NavigationItem> items;
    for (NavigationItem item : Navigation::allItems()) {
        if (item != NavigationItem::DropTest)
            items.append(item);
    }
    return items;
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
        QTest::qWaitFor([window] { return !keepsItselfOnScreen(window); }, 10000);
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
    QTest::qWaitFor([settings] { return !keepsItselfOnScreen(settings); }, 10000);
    auto *view = settings->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
    for (QSize size : {WindowSpec::settings().contentSize, kLarge}) {
        settings->resize(size);
        for (SettingsTab tab : view->tabs()) {
            ASSERT_TRUE(view->selectTab(tab));
            letLoad(view->tabWidget(tab));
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

    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    LanguageManager::setActiveTable(*danish);
    english = englishOnly(*danish);
    delegate->closeAllWindows();
    QCoreApplication::processEvents();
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
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    LanguageManager::setActiveTable(*danish);
    delegate->closeAllWindows();
    QCoreApplication::processEvents();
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
        // The first area's detail loads after the list.
        if (auto *detail = view->tabWidget(tab)->findChild<AreaDetailPane *>())
            QTest::qWaitFor([detail] { return detail->showsDetail(); }, 4000);
        take(settings, QStringLiteral("da-window-settings-") + SettingsTabs::id(tab).toLower());
    }
    settings->close();
    delegate->openUniversalWindow();
    TarselWindow *universal = delegate->universalWindow();
    ASSERT_NE(universal, nullptr);
    auto *window = universal->findChild<UniversalWindow *>();
    ASSERT_NE(window, nullptr);
    QTest::qWaitFor([universal] { return !keepsItselfOnScreen(universal); }, 10000);
    universal->resize(WindowSpec::universal().contentSize);
    window->coordinator()->switchMode(WindowModeType::search);
    letLoad(universal);
    take(universal, QStringLiteral("da-window-universal-search"));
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

namespace {

// The page of `view` on screen as a `Page`: the page itself or the view it
// wraps.
template<typename Page>
Page *pageAs(MainView *view)
{
    QWidget *page = view->currentPage();
    if (!page)
        return nullptr;
    if (auto *own = qobject_cast<Page *>(page))
        return own;
    return page->findChild<Page *>();
}

} // namespace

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
        takeInBothThemes(window, QStringLiteral("page-lists-agenda") + suffix);
    }

    // A chosen project and the Agenda in Danish at the default size.
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    LanguageManager::setActiveTable(*danish);
    delegate->closeAllWindows();
    QCoreApplication::processEvents();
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
    takeInBothThemes(window, QStringLiteral("da-page-lists-agenda"));
    EXPECT_EQ(taken, 2 * 2 * 6 + 2 * 2);
}

// Pages that showed horizontal scroll bars or cut controls at the main
// window's default size, looked at there over the same tree.
class PageFit : public ScreenGallery
{
};

namespace {

// The scroll areas inside `root` that show a horizontal scroll bar.
QList<QAbstractScrollArea *> sidewaysScrolled(QWidget *root)
{
    QList<QAbstractScrollArea *> found;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            found.append(area);
    }
    return found;
}

// Whether `widget` lies whole inside what `view`'s viewport shows.
bool insideViewport(QWidget *widget, QAbstractScrollArea *view)
{
    const QRect rect(widget->mapTo(view->viewport(), QPoint(0, 0)), widget->size());
    return view->viewport()->rect().contains(rect);
}

// The labels and buttons inside `root` given less width than their text
// needs: text cut off instead of wrapped or elided.
QStringList squashed(QWidget *root)
{
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
            || qobject_cast<QLineEdit *>(w->parentWidget())) // a line edit's own icon buttons
            continue;
        if (w->width() + 1 < w->minimumSizeHint().width()) {
            const auto *label = qobject_cast<QLabel *>(w);
            found.append(w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(" '")
                         + (label ? label->text().left(40) : QString()) + u'\'');
        }
    }
    return found;
}

// Whether a scroll area between `widget` and the window can bring it into
// view sideways: one that shows a horizontal scroll bar.
bool scrollsSideways(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (area && area->horizontalScrollBar()->isVisible())
            return true;
    }
    return false;
}

// The controls and texts inside `root` that a user sees only in part: cut
// at the right or left edge by the window or by a parent narrower than they
// are, with no sideways scroll bar to reach the rest. This looks at the
// window as drawn, not at one scroll area's viewport: a page laid out wider
// than its window is cut at the window's edge.
QStringList cutAtTheEdge(QWidget *root)
{
    QStringList found;
    QWidget *window = root->window();
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0
            || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                 || qobject_cast<QComboBox *>(w))
            || qobject_cast<QLineEdit *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())
            || scrollsSideways(w))
            continue;
        const int left = w->mapTo(window, QPoint(0, 0)).x();
        int shownLeft = left;
        int shownRight = left + w->width();
        for (QWidget *a = w->parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget()) {
            const int aLeft = a->mapTo(window, QPoint(0, 0)).x();
            shownLeft = std::max(shownLeft, aLeft);
            shownRight = std::min(shownRight, aLeft + a->width());
        }
        if (shownLeft > left || shownRight < left + w->width()) {
            const auto *label = qobject_cast<QLabel *>(w);
            const auto *button = qobject_cast<QAbstractButton *>(w);
            found.append(w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(" '")
                         + (label ? label->text().left(30) : button ? button->text().left(30) : QString())
                         + QStringLiteral("' shows %1 of %2 px").arg(std::max(0, shownRight - shownLeft)).arg(w->width()));
        }
    }
    return found;
}

// The buttons and boxes inside `root` that show their text elided or cut:
// a tool button (a tab, a chip) narrower than its text needs, a combo box
// whose field is narrower than its current entry.
QStringList shortened(QWidget *root)
{
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *tab = qobject_cast<DraggableTabButton *>(w)) {
            // A tab draws its title elided, whole in its tooltip, when it is
            // too narrow: what was drawn last tells.
            if (!tab->toolTip().isEmpty())
                found.append(QStringLiteral("tab '%1' elided at %2 px").arg(tab->text()).arg(tab->width()));
        } else if (auto *button = qobject_cast<QToolButton *>(w)) {
            if (!button->text().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly
                && button->width() < button->sizeHint().width())
                found.append(QStringLiteral("button '%1' %2 of %3 px")
                                 .arg(button->text())
                                 .arg(button->width())
                                 .arg(button->sizeHint().width()));
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            const int needed = box->fontMetrics().horizontalAdvance(box->currentText())
                               + (box->itemIcon(box->currentIndex()).isNull() ? 0 : box->iconSize().width() + 4);
            if (field.width() < needed)
                found.append(QStringLiteral("box %1 '%2' %3 of %4 px")
                                 .arg(box->objectName(), box->currentText())
                                 .arg(field.width())
                                 .arg(needed));
        }
    }
    return found;
}

// The projects page with its groups open, the project of `taskId` chosen
// and its tasks loaded.
ProjectDetailView *chooseProject(MainView *view, const QString &taskId)
{
    view->select(NavigationItem::Projects);
    auto *projects = pageAs<ProjectsView>(view);
    if (!projects || !QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000))
        return nullptr;
    // The groups open, as they are when a user picks a project in them.
    if (projects->sidebar()->expandedAreas().isEmpty())
        projects->sidebar()->toggleAllAreas();
    for (const ProjectItem &project : projects->viewModel()->projects()) {
        if (project.taskId == taskId || project.id == taskId) {
            projects->selectProject(project);
            ProjectDetailView *detail = projects->detailView();
            if (!detail || !QTest::qWaitFor([detail] { return detail->hasLoadedTasks(); }, 10000))
                return nullptr;
            QCoreApplication::processEvents();
            return detail;
        }
    }
    return nullptr;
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
    if (QLatin1String(language) == QLatin1String("da")) {
        const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
        ASSERT_TRUE(danish);
        LanguageManager::setActiveTable(*danish);
        delegate->closeAllWindows();
        QCoreApplication::processEvents();
    }
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    delegate->mainWindow()->resize(WindowSpec::main().contentSize);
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
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    delegate->mainWindow()->resize(WindowSpec::main().contentSize);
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
        if (QLatin1String(language) == QLatin1String("da")) {
            const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
            ASSERT_TRUE(danish);
            LanguageManager::setActiveTable(*danish);
            delegate->closeAllWindows();
            QCoreApplication::processEvents();
        }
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
        cut = squashed(editor) + cutAtTheEdge(editor);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
        takeInBothThemes(editor, QStringLiteral("fit-task-editor-repeat-") + QLatin1String(language));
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
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    delegate->mainWindow()->resize(WindowSpec::main().contentSize);
    int made = 4; // the tree's own inbox entries
    for (int entries : {10, 18, 21}) {
        SCOPED_TRACE(entries);
        for (; made < entries; ++made) {
            const QJsonObject reply = halvornd->query(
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
        if (QLatin1String(language) == QLatin1String("da")) {
            const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
            ASSERT_TRUE(danish);
            LanguageManager::setActiveTable(*danish);
            delegate->closeAllWindows();
            QCoreApplication::processEvents();
        }
        MainView *view = openMain();
        ASSERT_NE(view, nullptr);
        delegate->mainWindow()->resize(WindowSpec::main().contentSize);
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
