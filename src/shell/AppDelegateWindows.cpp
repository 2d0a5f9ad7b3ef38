/*
 * Answers the delegate's requests to open windows. Most requests first try to front a visible
 * window from the matching delegate slot; failing that they build one, put it in the slot, which
 * releases the window held before, and then show it. Some requests share a slot: the main and
 * Inbox windows use one, the task, Focus and Today windows another, and onboarding and the setup
 * assistant a third, so opening one can front or replace another. Windows are built hidden, so
 * that content, saved frame and modality are settled before the first show.
 */
#include "shell/AppDelegateWindows.h"

#include "checklists/ChecklistPicker.h"
#include "checklists/ChecklistSettingsView.h"
#include "base/AppNotifications.h"
#include "base/L.h"
#include "kit/FontScaleManager.h"
#include "kit/SymbolIcon.h"
#include "platform/NotificationCenter.h"
#include "settings/SettingsView.h"
#include "shell/AppDelegate.h"
#include "shell/AppLog.h"
#include "shell/AppMenus.h"
#include "shell/DaemonManager.h"
#include "shell/LaunchSplashView.h"
#include "shell/MainWindowHost.h"
#include "shell/StartupCheckManager.h"
#include "shell/RootViews.h"
#include "shell/TarselWindow.h"
#include "shell/Theming.h"
#include "shell/WindowFrameStore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

// ---- Window building -------------------------------------------------------

void AppDelegateWindows::activate(QWidget *window)
{
    // Comes first because raising and activating alone would not bring back a window that is still
    // minimised.
    unminimise(window);
    window->show();
    window->raise();
    window->activateWindow();
    // A sheet over the window takes the keys (the window itself is blocked),
    // and comes back with it if the window manager minimised it: otherwise
    // the window would come back taking no clicks or keys, with nothing on
    // screen saying why.
    QWidget *sheet = QApplication::activeModalWidget();
    // Only a window-modal sheet whose parent lives in this window is lifted. An application-modal
    // dialog, or a sheet over another window, stays as it is, and a window that is itself the
    // active modal one is not handled twice.
    if (sheet && sheet != window && sheet->windowModality() == Qt::WindowModal && sheet->parentWidget()
        && sheet->parentWidget()->window() == window) {
        unminimise(sheet);
        sheet->raise();
        sheet->activateWindow();
    }
}

void AppDelegateWindows::unminimise(QWidget *window)
{
    // Clears only the minimised bit, so a window that was maximised before it was minimised comes
    // back maximised: the states minimised and maximised (1 | 2) become maximised and active (2 |
    // 8).
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

// Accepts an empty slot as null and answers false, as for a hidden or closed window; the caller
// then builds a new one. Qt counts a minimised window as visible, so it is found here too, and
// activate() restores it. With activateIt false the window is only raised, and the caller
// activates it later.
bool AppDelegateWindows::frontIfVisible(TarselWindow *window, bool activateIt)
{
    if (!window || !window->isVisible())
        return false;
    if (activateIt)
        activate(window);
    else
        window->raise();
    return true;
}

void AppDelegateWindows::applyAppearance(QWidget *window)
{
    Theming::applyAppearance(window, Theming::isDark());
}

// Builds a window from its spec but leaves it hidden; the caller stores it in a slot and shows it.
// The rootView is handed on to the window here, so callers make a fresh view for each call.
TarselWindow *AppDelegateWindows::buildStandard(AppDelegate *app, const WindowSpec &spec, QWidget *rootView)
{
    auto *window = new TarselWindow(spec.autosaveName);
    // Marks the window as a standard one: show() reads this property to decide whether the
    // placement hook applies. Windows from buildSimple() carry no kind and skip the hook.
    window->setProperty(kWindowKindProperty, int(spec.kind));
    window->setProperty(kWindowTitleProperty, spec.title);
    window->setWindowTitle(spec.title);
    window->setMinimumSize(spec.minimumSize);
    window->resize(spec.contentSize);
    applyAppearance(window);
    window->setMenuBar(AppMenus::build(
        {[app] { openSettings(app); }, [] { QCoreApplication::quit(); },
         [] { FontScaleManager::shared().increase(); }, [] { FontScaleManager::shared().decrease(); },
         [] { FontScaleManager::shared().reset(); }},
        window));
    // The window's minimum grows, where its content needs more, to what the
    // content needs (see TarselWindow), for every kind of window alike.
    window->setRootView(rootView, Theming::wrap(rootView));
    // Runs after the resize to the spec's content size, so a saved frame can override that
    // default.
    WindowFrameStore::shared().restore(window, spec.autosaveName);
    // Connected after the restore, so the sizes set while building do not reach the store through
    // this handler. The delegate is the context object, which ends both connections if it is
    // destroyed first.
    QObject::connect(window, &TarselWindow::frameChanged, app,
                     [](TarselWindow *w) { WindowFrameStore::shared().save(w, w->autosaveName()); });
    QObject::connect(window, &TarselWindow::willClose, app, [app](TarselWindow *w) { app->windowWillClose(w); });
    return window;
}

// Builds a window with neither a kind nor a saved frame, from a title and a size alone. It is left
// hidden, like a standard one.
TarselWindow *AppDelegateWindows::buildSimple(AppDelegate *app, const QString &title, QSize size, bool resizable,
                                              QWidget *rootView)
{
    auto *window = new TarselWindow;
    window->setWindowTitle(title);
    window->resize(size);
    if (!resizable)
        window->setFixedSize(size);
    window->setMenuBar(AppMenus::build(
        {[app] { openSettings(app); }, [] { QCoreApplication::quit(); },
         [] { FontScaleManager::shared().increase(); }, [] { FontScaleManager::shared().decrease(); },
         [] { FontScaleManager::shared().reset(); }},
        window));
    window->setRootView(rootView, Theming::wrap(rootView));
    return window;
}

namespace {
// A screen that names where its keys go (the task lists) gets them when its
// window opens.
void focusContent(TarselWindow *window)
{
    // Setting the focus on a widget with a focus proxy passes it to the proxy. A root view without
    // one is left alone, and Qt's usual choice of first focus applies.
    if (QWidget *root = window->rootView(); root && root->focusProxy())
        root->setFocus(Qt::OtherFocusReason);
}
} // namespace

// The common last step for a new window. The focus is chosen while the window is still hidden, so
// that it holds once the window becomes active; the frame check and the placement hook follow when
// it is on screen.
void AppDelegateWindows::show(AppDelegate *app, TarselWindow *window)
{
    focusContent(window);
    activate(window);
    if (!window->autosaveName().isEmpty())
        WindowFrameStore::shared().keepOnScreen(window);
    // An unset property reads as an invalid QVariant, which tells a window without a kind from one
    // whose kind is 0.
    const QVariant kind = window->property(kWindowKindProperty);
    if (kind.isValid() && app->m_hooks.placeWindow)
        app->m_hooks.placeWindow(window, WindowSpec::Kind(kind.toInt()));
}

namespace {
// Puts the new window in the slot; the window it held before is released.
void store(QPointer<TarselWindow> &slot, TarselWindow *window)
{
    // Released with deleteLater, since the request may come from the old window's own menu or
    // callback, which must return before the window goes. Storing the window already held releases
    // nothing, and storing null just empties the slot.
    if (slot && slot != window)
        slot->deleteLater();
    slot = window;
}

// A fixed-size window grown, when it must be, to show the whole of its
// content (which fixes its own size) under the menu bar.
void fitToContent(TarselWindow *window)
{
    // Takes the larger of the two in each direction. A 500 by 450 window whose content needs 480
    // by 520 becomes 500 by 520, so it never shrinks below the size it was built with.
    const QSize needed = window->sizeHint().expandedTo(window->minimumSizeHint());
    window->setFixedSize(window->size().expandedTo(needed));
}
} // namespace

bool AppDelegateWindows::holdsMainWindow(AppDelegate *app)
{
    // The slot may hold the Inbox window instead: then the main window takes
    // its place.
    return app->m_mainWindow && app->m_mainWindow->autosaveName() == WindowSpec::main().autosaveName;
}

void AppDelegateWindows::openMainWindow(AppDelegate *app)
{
    AppLog::console(QStringLiteral("[Tarsel] openMainWindow() called"));
    // The slot check comes before the visibility check: with the Inbox window in the slot, a
    // visible window alone would wrongly end the request here.
    if (holdsMainWindow(app) && frontIfVisible(app->m_mainWindow)) {
        AppLog::console(QStringLiteral("[Tarsel] Main window already visible, bringing to front"));
        return;
    }
    // Built over turns and not yet shown: shown now.
    if (holdsMainWindow(app) && !app->m_mainWindow->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        showMainWindow(app, app->m_mainWindow);
        return;
    }
    AppLog::console(QStringLiteral("[Tarsel] Creating new main window..."));
    showMainWindow(app, wrapMainWindow(app, newMainContent(app)));
}

TarselWindow *AppDelegateWindows::wrapMainWindow(AppDelegate *app, QWidget *content)
{
    AppLog::console(QStringLiteral("[Tarsel] Configuring window..."));
    TarselWindow *window = buildStandard(app, WindowSpec::main(), content);
    // Stored before it is shown, so that a request arriving in between finds this window in the
    // slot and does not build a second one.
    store(app->m_mainWindow, window);
    // Logged each time the main window takes the keyboard, so the log shows
    // from when on typed keys reach it.
    // Each move of the keys inside it is logged too, so a key that lands in
    // the wrong place can be traced.
    QObject::connect(qApp, &QApplication::focusChanged, window, [window](QWidget *old, QWidget *now) {
        // Either widget can be null, as when the keys leave the application. A move between two
        // fields of this window has both flags true, so neither the gain nor the loss is logged,
        // only the new target. The window is the context object, so the logging ends with it.
        const bool wasHere = old && old->window() == window;
        const bool isHere = now && now->window() == window;
        if (isHere && !wasHere)
            AppLog::console(QStringLiteral("[Tarsel] Main window has the keyboard"));
        else if (wasHere && !isHere)
            AppLog::console(QStringLiteral("[Tarsel] Main window lost the keyboard"));
        if (isHere)
            AppLog::console(QStringLiteral("[Tarsel] Keys go to %1 \"%2\"")
                                .arg(QString::fromLatin1(now->metaObject()->className()), now->objectName()));
    });
    return window;
}

void AppDelegateWindows::showMainWindow(AppDelegate *app, TarselWindow *window)
{
    AppLog::console(QStringLiteral("[Tarsel] Showing window..."));
    show(app, window);
    const QRect f = window->frameGeometry();
    AppLog::console(QStringLiteral("[Tarsel] Window should be visible now. Frame: (%1, %2, %3, %4)")
                        .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()));
}

void AppDelegateWindows::openSettings(AppDelegate *app)
{
    if (frontIfVisible(app->m_settingsWindow))
        return;
    TarselWindow *window = buildStandard(app, WindowSpec::settings(), RootViews::settingsView());
    store(app->m_settingsWindow, window);
    show(app, window);
}

void AppDelegateWindows::openChecklist(AppDelegate *app)
{
    // On the window in use, so the detail sheet opens over it.
    QWidget *parent = QApplication::activeWindow();
    // No window is active when another application has the keys. The last active window is then
    // preferred, and the main window's slot is the final choice, which may itself be empty.
    if (!parent)
        parent = app->m_lastActiveWindow ? app->m_lastActiveWindow.data() : app->m_mainWindow.data();
    ChecklistPicker::present(parent);
}

void AppDelegateWindows::openGeneralSettings(AppDelegate *app)
{
    openSettings(app);
    // openSettings() has fronted or built the window by the time it returns, so the view can be
    // looked up at once. If no settings view is found, the tab stays as it is.
    if (auto *view = app->m_settingsWindow ? app->m_settingsWindow->findChild<SettingsView *>() : nullptr)
        view->selectTab(SettingsTab::General);
}

void AppDelegateWindows::openChecklistSettings(AppDelegate *app)
{
    openSettings(app);
    if (auto *view = app->m_settingsWindow ? app->m_settingsWindow->findChild<SettingsView *>() : nullptr)
        view->selectTab(SettingsTab::Checklists);
}

void AppDelegateWindows::openChecklistImport(AppDelegate *app)
{
    openChecklistSettings(app);
    auto *view = app->m_settingsWindow ? app->m_settingsWindow->findChild<SettingsView *>() : nullptr;
    // Goes through openChecklistSettings() so that the tab is selected before its import opens.
    // The cast gives null for a missing view or a tab of another type, and then nothing is opened.
    if (auto *tab = view ? qobject_cast<ChecklistSettingsView *>(view->tabWidget(SettingsTab::Checklists)) : nullptr)
        tab->openImport();
}

void AppDelegateWindows::openWelcomeWindow(AppDelegate *app)
{
    if (frontIfVisible(app->m_welcomeWindow))
        return;
    TarselWindow *window =
        buildStandard(app, WindowSpec::welcome(), RootViews::welcomeView([app] { openSettings(app); }));
    store(app->m_welcomeWindow, window);
    show(app, window);
}

void AppDelegateWindows::openInboxWindow(AppDelegate *app)
{
    // Shares the main window's slot: if the main window is visible it is brought forward and no
    // Inbox window is built. The other way round, openMainWindow() replaces a visible Inbox
    // window.
    if (frontIfVisible(app->m_mainWindow))
        return;
    TarselWindow *window = buildStandard(app, WindowSpec::inbox(), RootViews::gtdPopoverView(app->m_gtdStore));
    store(app->m_mainWindow, window);
    show(app, window);
}

namespace {
// Whether a modal window other than `window` (and not within it) holds the
// keys of the application, such as an error notice left on screen.
bool anotherModalUp(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window && !(window && window->isAncestorOf(modal));
}
} // namespace

void AppDelegateWindows::openCaptureWindow(AppDelegate *app)
{
    // The capture window is brought forward as the window with the keys,
    // even over a modal dialog shown before it (an error notice): it is
    // made modal itself, so it is the one the dialog does not block, and
    // the dialog stays for later. A window's modality is set while hidden.
    if (TarselWindow *shown = app->m_captureWindow; shown && shown->isVisible() && anotherModalUp(shown)) {
        shown->hide();
        shown->setWindowModality(Qt::ApplicationModal);
        activate(shown);
        return;
    }
    if (frontIfVisible(app->m_captureWindow))
        return;
    AppLog::console(QStringLiteral("[TarselApp] openCaptureWindow: creating window"));
    // The callback is kept by the view, so it holds the delegate weakly and checks both it and the
    // slot before use.
    QPointer<AppDelegate> self(app);
    TarselWindow *window =
        buildStandard(app, WindowSpec::capture(), RootViews::captureWindowView(app->m_gtdStore, [self] {
            // Saving or cancelling hides the window; the next request builds a new one.
            if (self && self->m_captureWindow)
                self->m_captureWindow->hide();
        }));
    // Must come before show(), while the window is still hidden, for the modality to take effect.
    if (anotherModalUp(window))
        window->setWindowModality(Qt::ApplicationModal);
    store(app->m_captureWindow, window);
    show(app, window);
}

void AppDelegateWindows::openUniversalWindow(AppDelegate *app)
{
    if (frontIfVisible(app->m_universalWindow))
        return;
    AppLog::console(QStringLiteral("[TarselApp] openUniversalWindow: creating window"));
    TarselWindow *window = buildStandard(app, WindowSpec::universal(), RootViews::universalWindow());
    store(app->m_universalWindow, window);
    show(app, window);
}

void AppDelegateWindows::openProjectsWindow(AppDelegate *app)
{
    if (frontIfVisible(app->m_projectsWindow))
        return;
    TarselWindow *window = buildStandard(app, WindowSpec::projects(), RootViews::projectsView());
    store(app->m_projectsWindow, window);
    show(app, window);
}

void AppDelegateWindows::openTasksWindow(AppDelegate *app)
{
    if (frontIfVisible(app->m_tasksWindow))
        return;
    TarselWindow *window = buildStandard(app, WindowSpec::tasks(), RootViews::tasksView({}));
    store(app->m_tasksWindow, window);
    show(app, window);
}

void AppDelegateWindows::openTaskWithId(AppDelegate *app, const Notification &notification)
{
    const QVariant value = notification.userInfo.value(QStringLiteral("taskId"));
    // A missing id gives an invalid QVariant, which fails this test as a number would, so the
    // request ends before a window is touched.
    if (value.typeId() != QMetaType::QString)
        return;
    const QString taskId = value.toString();
    // Any window in the tasks slot will do, a Focus or Today one included. It is only raised here;
    // the last line activates it, whether found or new.
    if (!frontIfVisible(app->m_tasksWindow, false)) {
        RootViews::TasksOptions options;
        options.initialTaskId = taskId;
        TarselWindow *window = buildStandard(app, WindowSpec::tasks(), RootViews::tasksView(options));
        store(app->m_tasksWindow, window);
        focusContent(window);
        window->show();
        window->raise();
        WindowFrameStore::shared().keepOnScreen(window);
    }
    // A new window already has the id in its options, but one that was open learns it only from
    // this notification. The wait of 300 ms runs in the event loop, and the timer is dropped if
    // the delegate is destroyed.
    QTimer::singleShot(300, app, [taskId] {
        NotificationCenter::instance().post(AppNotifications::selectTaskInTasksView, nullptr,
                                            {{QStringLiteral("taskId"), taskId}});
    });
    app->m_tasksWindow->activateWindow();
}

// Opens the shared tasks window with one of two filters. With focus true the options are focus on
// and today off, and setFocusFilter is posted; with false both are reversed and setTodayFilter is
// posted. The notification reaches a window that was already open, to which the options no longer
// apply.
void AppDelegateWindows::openTasksLike(AppDelegate *app, const WindowSpec &spec, bool focus)
{
    if (!frontIfVisible(app->m_tasksWindow, false)) {
        RootViews::TasksOptions options;
        options.initialFocusFilter = focus;
        options.initialTodayFilter = !focus;
        TarselWindow *window = buildStandard(app, spec, RootViews::tasksView(options));
        store(app->m_tasksWindow, window);
        focusContent(window);
        window->show();
        window->raise();
        WindowFrameStore::shared().keepOnScreen(window);
    }
    const QString filter = focus ? AppNotifications::setFocusFilter : AppNotifications::setTodayFilter;
    QTimer::singleShot(200, app, [filter] { NotificationCenter::instance().post(filter); });
    app->m_tasksWindow->activateWindow();
}

void AppDelegateWindows::openFocusWindow(AppDelegate *app)
{
    openTasksLike(app, WindowSpec::focus(), true);
}

void AppDelegateWindows::openTodayWindow(AppDelegate *app)
{
    openTasksLike(app, WindowSpec::today(), false);
}

void AppDelegateWindows::openOnboardingWindow(AppDelegate *app)
{
    if (frontIfVisible(app->m_onboardingWindow))
        return;
    QPointer<AppDelegate> self(app);
    // The finish callback is needed to build the view before the window exists, so it reads the
    // window through this heap pointer, filled in just below. The window's destroyed signal frees
    // it, so the callback must not run after that.
    auto *holder = new QPointer<TarselWindow>;
    TarselWindow *window = buildSimple(app, L::Window::onboarding(), {500, 450}, false,
                                       RootViews::onboardingHostView([self, holder] {
                                           if (*holder)
                                               (*holder)->close();
                                           if (self)
                                               self->openMainWindow();
                                       }));
    *holder = window;
    QObject::connect(window, &QObject::destroyed, [holder] { delete holder; });
    // Needs the content in place to measure it, and comes before the window is shown, so the user
    // does not see it change size.
    fitToContent(window);
    store(app->m_onboardingWindow, window);
    show(app, window);
}

void AppDelegateWindows::openSetupAssistant(AppDelegate *app)
{
    // The assistant uses the onboarding slot, so an onboarding window or an earlier assistant is
    // closed before the new one takes its place.
    if (app->m_onboardingWindow)
        app->m_onboardingWindow->close();
    QPointer<AppDelegate> self(app);
    auto *holder = new QPointer<TarselWindow>;
    TarselWindow *window = buildSimple(app, L::Window::setupAssistant(), {540, 520}, false,
                                       RootViews::onboardingHostView([self, holder] {
                                           if (*holder)
                                               (*holder)->close();
                                           if (!self)
                                               return;
                                           // A fresh main window replaces the old one.
                                           if (self->m_mainWindow)
                                               self->m_mainWindow->close();
                                           // Emptying the slot makes openMainWindow() build anew.
                                           // Left in place, a main window built but not yet shown
                                           // would be shown again instead of replaced.
                                           store(self->m_mainWindow, nullptr);
                                           self->openMainWindow();
                                       }));
    *holder = window;
    QObject::connect(window, &QObject::destroyed, [holder] { delete holder; });
    fitToContent(window);
    store(app->m_onboardingWindow, window);
    show(app, window);
}

void AppDelegateWindows::openTestWindow(AppDelegate *app)
{
    // Unlike most requests this one does not reuse a visible window: each call closes the old one
    // and starts with a fresh view.
    if (app->m_testWindow)
        app->m_testWindow->close();
    TarselWindow *window = buildSimple(app, L::Window::referenceDropTest(), {700, 500}, true,
                                       RootViews::referenceDropTest());
    store(app->m_testWindow, window);
    show(app, window);
}
