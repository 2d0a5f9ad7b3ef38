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
#include "settings/AreaDetailPane.h"
#include "settings/ProfileEditorSheet.h"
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
