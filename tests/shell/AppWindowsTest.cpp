#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "kit/Theme.h"
#include "kit/ThemeManager.h"
#include "platform/NotificationCenter.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "base/AppNotifications.h"
#include "checklists/ChecklistPicker.h"
#include "checklists/ImportChecklistSheet.h"
#include "settings/SettingsView.h"
#include "home/MainPageRegistry.h"
#include "home/MainView.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/SchedulerPresenter.h"
#include "shell/LaunchSplashView.h"
#include "shell/MainWindowHost.h"
#include "shell/StartupCheckManager.h"
#include "shell/RootViews.h"
#include "shell/TarselWindow.h"
#include "support/TempHome.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

namespace N = AppNotifications;

AppCoordinator::Onboarding completeOnboarding()
{
    return {[] { return true; }, [] { return QStringLiteral("complete"); }};
}

int visibleWindowsTitled(const QString &title)
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TarselWindow *>(w) && w->isVisible() && w->windowTitle() == title)
            ++count;
    }
    return count;
}

QAction *findAction(QMenuBar *bar, const QString &name)
{
    return bar->findChild<QAction *>(name);
}

class AppWindows : public ::testing::Test
{
protected:
    void SetUp() override { delegate.registerNotificationObservers(); }
    void TearDown() override { delegate.closeAllWindows(); }

    TempHome home;
    AppCoordinator coordinator{completeOnboarding()};
    AppDelegate delegate{coordinator, nullptr};
};

struct WindowCase
{
    QString notification;
    QString title;
    QString rootView;
    TarselWindow *(AppDelegate::*slot)() const;
};

const std::vector<WindowCase> &windowCases()
{
    static const std::vector<WindowCase> cases = {
        {N::openCapture, QStringLiteral("Capture - Tarsel"), QStringLiteral("UniversalCaptureSheet"),
         &AppDelegate::captureWindow},
        {N::openUniversalWindow, QStringLiteral("Tarsel - Universal Window"), QStringLiteral("UniversalWindow"),
         &AppDelegate::universalWindow},
        {N::openInbox, QStringLiteral("Inbox - Tarsel"), QStringLiteral("GTDPopoverView"), &AppDelegate::mainWindow},
        {N::openTasks, QStringLiteral("Tasks - Tarsel"), QStringLiteral("TasksView"), &AppDelegate::tasksWindow},
        {N::openProjects, QStringLiteral("Projects - Tarsel"), QStringLiteral("ProjectsView"),
         &AppDelegate::projectsWindow},
        {N::openFocus, QStringLiteral("Focus - Tarsel"), QStringLiteral("TasksView"), &AppDelegate::tasksWindow},
        {N::openToday, QStringLiteral("Today - Tarsel"), QStringLiteral("TasksView"), &AppDelegate::tasksWindow},
        {N::openWelcome, QStringLiteral("Tarsel"), QStringLiteral("WelcomeView"), &AppDelegate::welcomeWindow},
        {N::openSetupAssistant, QStringLiteral("Setup Assistant"), QStringLiteral("OnboardingHostView"),
         &AppDelegate::onboardingWindow},
        {N::openTestWindow, QStringLiteral("Reference Drop Test"), QStringLiteral("ReferenceDropTest"),
         &AppDelegate::testWindow},
    };
    return cases;
}

} // namespace

// Every window request opens its window once; asking again brings the same
// window forward instead of building a second one.
// At launch the main window is built and shown over a few turns of the
// event loop. It comes on screen, and once: a request to open it meanwhile
// (a second start of the program) shows that window at once, and the turns
// still to come build no other.
TEST(AppLaunch, TheMainWindowComesOnScreenOnceOverTurns)
{
    TempHome home;
    const auto mainWindows = [] {
        QList<TarselWindow *> all;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TarselWindow *>(w); window && window->isVisible()
                && qobject_cast<MainWindowHost *>(window->rootView()))
                all.append(window);
        return all;
    };
    for (const bool askedMeanwhile : {false, true}) {
        SCOPED_TRACE(askedMeanwhile ? "asked meanwhile" : "alone");
        AppCoordinator coordinator(completeOnboarding());
        AppDelegate delegate(coordinator, nullptr);
        delegate.finishStartup(AppDelegate::WindowPace::OverTurns);
        if (askedMeanwhile) {
            NotificationCenter::instance().post(N::openMainWindow);
            ASSERT_NE(delegate.mainWindow(), nullptr);
            EXPECT_TRUE(delegate.mainWindow()->isVisible());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.mainWindow() && delegate.mainWindow()->isVisible(); }, 10000));
        const QPointer<TarselWindow> first = delegate.mainWindow();
        const QPointer<MainWindowHost> host = qobject_cast<MainWindowHost *>(first->rootView());
        ASSERT_NE(host, nullptr);
        // Its start-up checks end long after the last turn.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host || host->splash()->manager()->isComplete(); }, 10000));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(delegate.mainWindow(), first.data());
        EXPECT_EQ(mainWindows(), QList<TarselWindow *>{first.data()});
        delegate.applicationWillTerminate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AppWindows, EachNotificationOpensItsWindowOnce)
{
    for (const WindowCase &c : windowCases()) {
        SCOPED_TRACE(c.notification.toStdString());
        NotificationCenter::instance().post(c.notification);
        TarselWindow *first = (delegate.*c.slot)();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), c.title);
        ASSERT_NE(first->rootView(), nullptr);
        EXPECT_EQ(first->rootView()->objectName(), c.rootView);
        EXPECT_NE(first->menuBar(), nullptr);

        const bool replaces = c.notification == N::openSetupAssistant || c.notification == N::openTestWindow;
        NotificationCenter::instance().post(c.notification);
        QCoreApplication::processEvents();
        if (!replaces) {
            EXPECT_EQ((delegate.*c.slot)(), first);
        }
        EXPECT_EQ(visibleWindowsTitled(c.title), 1);
        delegate.closeAllWindows();
        QCoreApplication::processEvents();
    }
}

// The welcome window cannot be made smaller than its view needs to show
// whole: the view asks for more than the window's own minimum.
TEST_F(AppWindows, TheWelcomeWindowNeverShrinksBelowWhatItsViewNeeds)
{
    delegate.openWelcomeWindow();
    TarselWindow *window = delegate.welcomeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->minimumSize().width(), std::min(window->minimumSizeHint().width(), 650));
    EXPECT_GE(window->minimumSize().height(), std::min(window->minimumSizeHint().height(), 550));
    EXPECT_GE(window->minimumSize().width(), 600);
    EXPECT_GE(window->minimumSize().height(), 500);
}

namespace {

// Where `window` cannot be shrunk to what its content needs at its least:
// "" when its minimum holds the whole content, and at that minimum `view`
// (the content, or the part of it shown now) keeps the room it needs.
std::string squashed(TarselWindow *window, QWidget *view)
{
    // The content lays itself out again as its parts settle: the minimum
    // follows within a few rounds of the event loop. A minimum that does not
    // follow is measured as it stands, and the caller's check names it.
    (void)QTest::qWaitFor([window] { return window->minimumSize().expandedTo(window->minimumSizeHint()) == window->minimumSize(); },
                    2000);
    const QSize needs = window->minimumSizeHint();
    const QSize least = window->minimumSize();
    auto text = [](QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); };
    if (least.width() < needs.width() || least.height() < needs.height())
        return "minimum " + text(least) + " < content's " + text(needs);
    window->resize(least);
    QCoreApplication::processEvents();
    if (view->width() < view->minimumSizeHint().width() || view->height() < view->minimumSizeHint().height())
        return view->objectName().toStdString() + " at " + text(view->size()) + " < its " + text(view->minimumSizeHint());
    return {};
}

} // namespace

// No window can be made smaller than its content needs to show whole: every
// window the application builds, with each page of the main window and each
// tab of the settings window, keeps a minimum at least as large as its
// content's, and at that minimum the page or tab shown keeps its room.
TEST_F(AppWindows, NoWindowShrinksBelowWhatItsContentNeeds)
{
    struct Case
    {
        const char *name;
        void (AppDelegate::*open)();
        TarselWindow *(AppDelegate::*window)() const;
    };
    const Case cases[] = {
        {"welcome", &AppDelegate::openWelcomeWindow, &AppDelegate::welcomeWindow},
        {"inbox", &AppDelegate::openInboxWindow, &AppDelegate::mainWindow},
        {"capture", &AppDelegate::openCaptureWindow, &AppDelegate::captureWindow},
        {"universal", &AppDelegate::openUniversalWindow, &AppDelegate::universalWindow},
        {"projects", &AppDelegate::openProjectsWindow, &AppDelegate::projectsWindow},
        {"tasks", &AppDelegate::openTasksWindow, &AppDelegate::tasksWindow},
        {"focus", &AppDelegate::openFocusWindow, &AppDelegate::tasksWindow},
        {"today", &AppDelegate::openTodayWindow, &AppDelegate::tasksWindow},
        {"onboarding", &AppDelegate::openOnboardingWindow, &AppDelegate::onboardingWindow},
        {"test", &AppDelegate::openTestWindow, &AppDelegate::testWindow},
        {"settings", &AppDelegate::openSettings, &AppDelegate::settingsWindow},
        {"main", &AppDelegate::openMainWindow, &AppDelegate::mainWindow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (delegate.*c.open)();
        TarselWindow *window = (delegate.*c.window)();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->rootView(), nullptr);
        EXPECT_EQ(squashed(window, window->rootView()), "");
        if (auto *settings = window->findChild<SettingsView *>()) {
            for (SettingsTab tab : settings->tabs()) {
                ASSERT_TRUE(settings->selectTab(tab));
                EXPECT_EQ(squashed(window, settings->tabWidget(tab)), "") << SettingsTabs::id(tab).toStdString();
            }
        }
        if (auto *main = window->findChild<MainView *>()) {
            for (NavigationItem item : Navigation::allItems()) {
                main->select(item);
                ASSERT_NE(main->currentPage(), nullptr);
                EXPECT_EQ(squashed(window, main->currentPage()), "") << Navigation::id(item).toStdString();
            }
        }
        delegate.closeAllWindows();
        QCoreApplication::processEvents();
    }
}

// Every window command of the menu bar opens its window; the checklist items
// post their notifications (what answers them is tested below).
TEST_F(AppWindows, MenuCommandsPostTheirRequests)
{
    for (const WindowCase &c : windowCases()) {
        if (c.notification == N::openWelcome)
            continue;
        SCOPED_TRACE(c.notification.toStdString());
        delegate.openWelcomeWindow();
        QAction *action = findAction(delegate.welcomeWindow()->menuBar(), c.notification);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_NE((delegate.*c.slot)(), nullptr);
        EXPECT_EQ((delegate.*c.slot)()->windowTitle(), c.title);
        EXPECT_TRUE((delegate.*c.slot)()->isVisible());
        delegate.closeAllWindows();
        QCoreApplication::processEvents();
    }
    delegate.openWelcomeWindow();
    QMenuBar *bar = delegate.welcomeWindow()->menuBar();
    int posted = 0;
    QObject owner;
    for (const QString &name : {N::openChecklist, N::newChecklist, N::createChecklistFromProject,
                                N::openChecklistSettings})
        NotificationCenter::instance().observe(name, &owner, [&](const Notification &) { ++posted; });
    for (const QString &name : {N::openChecklist, N::newChecklist, N::createChecklistFromProject,
                                N::openChecklistSettings})
        findAction(bar, name)->trigger();
    EXPECT_EQ(posted, 4);
    EXPECT_EQ(findAction(bar, N::openCapture)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    EXPECT_EQ(findAction(bar, N::openInbox)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));

    findAction(bar, QStringLiteral("openSettings"))->trigger();
    ASSERT_NE(delegate.settingsWindow(), nullptr);
    EXPECT_EQ(delegate.settingsWindow()->windowTitle(), QStringLiteral("Settings - Tarsel"));
}

// The Checklists menu: "Run Checklist..." offers the checklists to open,
// "New Checklist..." and "Create from Project..." open the import sheet on the
// settings window's Checklists tab, "Manage Templates..." opens that tab.
TEST_F(AppWindows, ChecklistMenuOpensTheChecklistScreens)
{
    const auto visible = [](auto *type) {
        using T = std::remove_pointer_t<decltype(type)>;
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<T *>(widget) && widget->isVisible())
                ++count;
        return count;
    };
    delegate.openWelcomeWindow();
    QMenuBar *bar = delegate.welcomeWindow()->menuBar();
    findAction(bar, N::openChecklist)->trigger();
    EXPECT_EQ(visible(static_cast<ChecklistPicker *>(nullptr)), 1);

    findAction(bar, N::openChecklistSettings)->trigger();
    ASSERT_NE(delegate.settingsWindow(), nullptr);
    auto *settings = delegate.settingsWindow()->findChild<SettingsView *>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->currentTab(), SettingsTab::Checklists);

    for (const QString &name : {N::newChecklist, N::createChecklistFromProject}) {
        findAction(bar, name)->trigger();
        EXPECT_EQ(visible(static_cast<ImportChecklistSheet *>(nullptr)), 1) << name.toStdString();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<ImportChecklistSheet *>(widget))
                widget->close();
        QCoreApplication::processEvents();
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(widget))
            widget->close();
}

TEST_F(AppWindows, OpenTaskWithIdOpensTheTasksWindowOnThatTask)
{
    QString selected;
    QObject owner;
    NotificationCenter::instance().observe(N::selectTaskInTasksView, &owner, [&](const Notification &n) {
        selected = n.userInfo.value(QStringLiteral("taskId")).toString();
    });

    NotificationCenter::instance().post(N::openTaskWithId, nullptr, {{QStringLiteral("taskId"), 42}});
    NotificationCenter::instance().post(N::openTaskWithId);
    EXPECT_EQ(delegate.tasksWindow(), nullptr);

    NotificationCenter::instance().post(N::openTaskWithId, nullptr, {{QStringLiteral("taskId"), QStringLiteral("abc")}});
    ASSERT_NE(delegate.tasksWindow(), nullptr);
    EXPECT_EQ(delegate.tasksWindow()->windowTitle(), QStringLiteral("Tasks - Tarsel"));
    EXPECT_EQ(delegate.tasksWindow()->rootView()->property("initialTaskId").toString(), QStringLiteral("abc"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected == QLatin1String("abc"); }, 2000));
}

// Focus while the Tasks window is open fronts that window and switches its filter.
TEST_F(AppWindows, FocusFrontsAnOpenTasksWindowAndPostsItsFilter)
{
    int focusPosts = 0;
    QObject owner;
    NotificationCenter::instance().observe(N::setFocusFilter, &owner, [&](const Notification &) { ++focusPosts; });
    delegate.openTasksWindow();
    TarselWindow *tasks = delegate.tasksWindow();
    delegate.openFocusWindow();
    EXPECT_EQ(delegate.tasksWindow(), tasks);
    EXPECT_EQ(tasks->windowTitle(), QStringLiteral("Tasks - Tarsel"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusPosts == 1; }, 2000));
}

TEST_F(AppWindows, InboxWhileTheMainWindowIsVisibleFrontsTheMainWindow)
{
    delegate.openMainWindow();
    TarselWindow *main = delegate.mainWindow();
    delegate.openInboxWindow();
    EXPECT_EQ(delegate.mainWindow(), main);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tarsel"));
    EXPECT_EQ(visibleWindowsTitled(QStringLiteral("Inbox - Tarsel")), 0);
}

// A second start of the program asks for a reopen: the main window opens
// only when no window is visible.
TEST_F(AppWindows, ReopenOpensTheMainWindowOnlyWithoutVisibleWindows)
{
    delegate.openProjectsWindow();
    delegate.applicationShouldHandleReopen();
    EXPECT_EQ(delegate.mainWindow(), nullptr);
    delegate.projectsWindow()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate.hasVisibleWindows());
    delegate.applicationShouldHandleReopen();
    ASSERT_NE(delegate.mainWindow(), nullptr);
    EXPECT_EQ(delegate.mainWindow()->windowTitle(), QStringLiteral("Tarsel"));
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
}

// The View menu's "Main Window" brings the main window from any window, the
// Inbox window included; Ctrl+W closes the window it is typed in.
TEST_F(AppWindows, TheMainWindowIsAlwaysAMenuEntryAwayAndCtrlWCloses)
{
    delegate.openInboxWindow();
    TarselWindow *inbox = delegate.mainWindow();
    ASSERT_NE(inbox, nullptr);
    QAction *main = findAction(inbox->menuBar(), N::openMainWindow);
    ASSERT_NE(main, nullptr);
    main->trigger();
    ASSERT_NE(delegate.mainWindow(), nullptr);
    EXPECT_EQ(delegate.mainWindow()->windowTitle(), QStringLiteral("Tarsel"));
    EXPECT_TRUE(delegate.mainWindow()->isVisible());

    const std::pair<QString, TarselWindow *(AppDelegate::*)() const> windows[] = {
        {N::openTasks, &AppDelegate::tasksWindow},
        {N::openProjects, &AppDelegate::projectsWindow},
        {N::openFocus, &AppDelegate::tasksWindow},
        {N::openToday, &AppDelegate::tasksWindow},
    };
    for (const auto &[request, slot] : windows) {
        SCOPED_TRACE(request.toStdString());
        NotificationCenter::instance().post(request);
        QPointer<TarselWindow> front = (delegate.*slot)();
        ASSERT_NE(front, nullptr);
        ASSERT_TRUE(front->isVisible());
        QAction *close = findAction(front->menuBar(), QStringLiteral("closeWindow"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        close->trigger();
        EXPECT_TRUE(!front || !front->isVisible());
        QCoreApplication::processEvents();
    }
    delegate.openSettings();
    QAction *close = findAction(delegate.settingsWindow()->menuBar(), QStringLiteral("closeWindow"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    EXPECT_TRUE(delegate.settingsWindow() == nullptr || !delegate.settingsWindow()->isVisible());
}

// "Open in Editor" that cannot start its terminal says so, naming it, and
// opens the General settings, so a window is up whatever was closed.
TEST_F(AppWindows, AnEditorThatCannotStartIsNamedAndLeadsToTheSettings)
{
    EXPECT_FALSE(delegate.hasVisibleWindows());
    NotificationCenter::instance().post(N::editorOpenFailed, nullptr,
                                        {{QStringLiteral("terminal"), QStringLiteral("Ghostty")}});
    QMessageBox *notice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("editorFailedNotice") && w->isVisible())
                notice = qobject_cast<QMessageBox *>(w);
        return notice != nullptr;
    }, 5000));
    EXPECT_TRUE(notice->informativeText().contains(QStringLiteral("\"Ghostty\""))) << notice->informativeText().toStdString();
    ASSERT_NE(delegate.settingsWindow(), nullptr);
    EXPECT_TRUE(delegate.settingsWindow()->isVisible());
    auto *view = delegate.settingsWindow()->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentTab(), SettingsTab::General);
    notice->close();
}

// In Danish the notice's buttons are Danish, Close too (Qt gives its
// standard buttons their English text).
TEST_F(AppWindows, TheEditorNoticesButtonsSpeakTheInterfaceLanguage)
{
    QString error;
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"), &error);
    ASSERT_TRUE(danish.has_value()) << error.toStdString();
    struct EnglishAgain
    {
        ~EnglishAgain() { LanguageManager::setActiveTable(StringTable()); }
    } englishAgain;
    LanguageManager::setActiveTable(*danish);
    NotificationCenter::instance().post(N::editorOpenFailed, nullptr,
                                        {{QStringLiteral("terminal"), QStringLiteral("Ghostty")}});
    QPointer<QMessageBox> notice;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("editorFailedNotice") && w->isVisible())
                notice = qobject_cast<QMessageBox *>(w);
        return notice != nullptr;
    }, 5000));
    QStringList texts;
    for (QAbstractButton *button : notice->buttons())
        texts.append(button->text().remove(QLatin1Char('&')));
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Luk"), QStringLiteral("Åbn generelle indstillinger")}));
    notice->close();
}

TEST_F(AppWindows, ThemeChangeRecoloursOpenWindowsButNotTheProjectsWindow)
{
    delegate.openSettings();
    delegate.openProjectsWindow();
    const bool projectsBefore = delegate.projectsWindow()->property("tarselDarkAppearance").toBool();
    QObject notATheme;
    NotificationCenter::instance().post(N::themeDidChange, &notATheme);
    ASSERT_TRUE(ThemeManager::shared().setThemeById(QStringLiteral("light")));
    EXPECT_FALSE(delegate.settingsWindow()->property("tarselDarkAppearance").toBool());
    EXPECT_EQ(delegate.settingsWindow()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(delegate.projectsWindow()->property("tarselDarkAppearance").toBool(), projectsBefore);
    ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
}

// Each standard window is handed to the window-manager placement once it is
// shown, with its kind; a second request for an open window places nothing.
TEST_F(AppWindows, ShownWindowsAreHandedToPlacementWithTheirKind)
{
    std::vector<std::pair<QString, WindowSpec::Kind>> placed;
    delegate.setHooks({{}, {}, {}, [&placed](QWidget *window, WindowSpec::Kind kind) {
                           placed.emplace_back(window->windowTitle(), kind);
                       }});
    NotificationCenter::instance().post(N::openCapture);
    NotificationCenter::instance().post(N::openTasks);
    NotificationCenter::instance().post(N::openCapture);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], std::make_pair(QStringLiteral("Capture - Tarsel"), WindowSpec::Kind::Capture));
    EXPECT_EQ(placed[1], std::make_pair(QStringLiteral("Tasks - Tarsel"), WindowSpec::Kind::Tasks));
}

// Every title of the menu bar comes from the string table: in Danish no
// menu or command keeps its English title, and the windows are titled in
// Danish too.
TEST_F(AppWindows, MenusAndWindowTitlesFollowTheLanguage)
{
    const auto titles = [](QMenuBar *bar) {
        QStringList all;
        for (QAction *action : bar->findChildren<QAction *>()) {
            if (!action->isSeparator() && !action->text().isEmpty())
                all.append(action->text());
        }
        return all;
    };
    delegate.openWelcomeWindow();
    const QStringList english = titles(delegate.welcomeWindow()->menuBar());
    delegate.closeAllWindows();
    QCoreApplication::processEvents();

    QString error;
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"), &error);
    ASSERT_TRUE(danish.has_value()) << error.toStdString();
    struct EnglishAgain
    {
        ~EnglishAgain() { LanguageManager::setActiveTable(StringTable()); }
    } englishAgain;
    LanguageManager::setActiveTable(*danish);
    delegate.openWelcomeWindow();
    QMenuBar *bar = delegate.welcomeWindow()->menuBar();
    const QStringList translated = titles(bar);
    ASSERT_EQ(translated.size(), english.size());
    ASSERT_GE(english.size(), 20);
    for (qsizetype i = 0; i < english.size(); ++i)
        EXPECT_NE(translated.at(i), english.at(i)) << english.at(i).toStdString();
    QStringList menus;
    for (QAction *action : bar->actions())
        menus.append(action->text());
    EXPECT_EQ(menus, (QStringList{QStringLiteral("Filer"), QStringLiteral("Vis"), QStringLiteral("Fejlsøgning")}));
    EXPECT_EQ(findAction(bar, QStringLiteral("quit"))->text(), QStringLiteral("Afslut"));
    findAction(bar, N::openInbox)->trigger();
    ASSERT_NE(delegate.mainWindow(), nullptr);
    EXPECT_EQ(delegate.mainWindow()->windowTitle(), QStringLiteral("Indbakke - Tarsel"));
}

// Menus are windows of their own, outside the themed root view: they take
// the application palette, which follows the theme.
TEST_F(AppWindows, PopupMenusFollowTheTheme)
{
    delegate.openWelcomeWindow();
    QMenu *file = delegate.welcomeWindow()->menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    for (const char *id : {"light", "tokyo-night"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(ThemeManager::shared().setThemeById(QString::fromLatin1(id)));
        const Theme *theme = ThemeManager::shared().currentTheme();
        EXPECT_EQ(file->palette().color(QPalette::Window), theme->background());
        EXPECT_EQ(file->palette().color(QPalette::WindowText), theme->text());
        EXPECT_EQ(file->palette().color(QPalette::Active, QPalette::Highlight), theme->accent());
    }
}

// The capture window shows the universal capture sheet; its Cancel hides the
// window, and the next request builds a fresh one.
TEST_F(AppWindows, CaptureWindowHidesOnCancelAndComesBackEmpty)
{
    delegate.openCaptureWindow();
    TarselWindow *window = delegate.captureWindow();
    ASSERT_NE(window, nullptr);
    auto *title = window->rootView()->findChild<QLineEdit *>(QStringLiteral("captureTitle"));
    ASSERT_NE(title, nullptr);
    title->setText(QStringLiteral("Half typed"));
    auto *cancel = window->rootView()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(window->isVisible());
    delegate.openCaptureWindow();
    ASSERT_NE(delegate.captureWindow(), nullptr);
    EXPECT_TRUE(delegate.captureWindow()->isVisible());
    auto *fresh = delegate.captureWindow()->rootView()->findChild<QLineEdit *>(QStringLiteral("captureTitle"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->text().isEmpty());
}

// The main window's Capture page holds the same sheet; finishing it goes to
// the Inbox.
TEST_F(AppWindows, CapturePageCompletesIntoTheInbox)
{
    RootViews::registerMainPages();
    // The task menus of every screen can now build a project from a task.
    EXPECT_TRUE(BuildProjectPresenter::available());
    EXPECT_TRUE(SchedulerPresenter::available());
    std::vector<NavigationItem> visited;
    MainPageRegistry::Context context;
    context.navigate = [&visited](NavigationItem item) { visited.push_back(item); };
    std::unique_ptr<QWidget> page(MainPageRegistry::createPage(NavigationItem::Capture, context));
    ASSERT_NE(page, nullptr);
    auto *cancel = page->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(visited, std::vector<NavigationItem>{NavigationItem::Inbox});
}
