// The application delegate's window building: each window built once, its
// slot, its appearance, menu bar and frame, and the requests that open it.
#include "shell/AppDelegate.h"
#include "shell/AppDelegateParts.h"
#include "shell/AppLog.h"

#include "checklists/ChecklistPicker.h"
#include "checklists/ChecklistSettingsView.h"
#include "base/AppNotifications.h"
#include "base/L.h"
#include "kit/FontScaleManager.h"
#include "platform/NotificationCenter.h"
#include "settings/SettingsView.h"
#include "shell/AppMenus.h"
#include "shell/MainWindowHost.h"
#include "shell/RootViews.h"
#include "shell/TarselWindow.h"
#include "shell/Theming.h"
#include "shell/WindowFrameStore.h"

#include <QApplication>
#include <QTimer>

using namespace AppDelegateParts;

// ---- Window building -------------------------------------------------------

bool AppDelegate::frontIfVisible(TarselWindow *window, bool activateIt)
{
    if (!window || !window->isVisible())
        return false;
    if (activateIt)
        activate(window);
    else
        window->raise();
    return true;
}

void AppDelegate::applyAppearance(QWidget *window) const
{
    Theming::applyAppearance(window, Theming::isDark());
}


TarselWindow *AppDelegate::buildStandard(const WindowSpec &spec, QWidget *rootView)
{
    auto *window = new TarselWindow(spec.autosaveName);
    window->setProperty(kWindowKindProperty, int(spec.kind));
    window->setProperty(kWindowTitleProperty, spec.title);
    window->setWindowTitle(spec.title);
    window->setMinimumSize(spec.minimumSize);
    window->resize(spec.contentSize);
    applyAppearance(window);
    window->setMenuBar(AppMenus::build(
        {[this] { openSettings(); }, [] { QCoreApplication::quit(); },
         [] { FontScaleManager::shared().increase(); }, [] { FontScaleManager::shared().decrease(); },
         [] { FontScaleManager::shared().reset(); }},
        window));
    window->setRootView(rootView, Theming::wrap(rootView));
    // The welcome view asks for more room than its window's own minimum:
    // that window never shrinks below what the view needs to show whole (up
    // to its default size). The other windows keep their own minimum.
    if (spec.kind == WindowSpec::Kind::Welcome)
        window->setMinimumSize(spec.minimumSize.expandedTo(window->minimumSizeHint().boundedTo(spec.contentSize)));
    WindowFrameStore::shared().restore(window, spec.autosaveName);
    connect(window, &TarselWindow::frameChanged, this,
            [](TarselWindow *w) { WindowFrameStore::shared().save(w, w->autosaveName()); });
    connect(window, &TarselWindow::willClose, this, [this](TarselWindow *w) { windowWillClose(w); });
    return window;
}

TarselWindow *AppDelegate::buildSimple(const QString &title, QSize size, bool resizable, QWidget *rootView)
{
    auto *window = new TarselWindow;
    window->setWindowTitle(title);
    window->resize(size);
    if (!resizable)
        window->setFixedSize(size);
    window->setMenuBar(AppMenus::build(
        {[this] { openSettings(); }, [] { QCoreApplication::quit(); },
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
    if (QWidget *root = window->rootView(); root && root->focusProxy())
        root->setFocus(Qt::OtherFocusReason);
}
} // namespace

void AppDelegate::show(TarselWindow *window)
{
    focusContent(window);
    activate(window);
    if (!window->autosaveName().isEmpty())
        WindowFrameStore::shared().keepOnScreen(window);
    const QVariant kind = window->property(kWindowKindProperty);
    if (kind.isValid() && m_hooks.placeWindow)
        m_hooks.placeWindow(window, WindowSpec::Kind(kind.toInt()));
}

namespace {
// Puts the new window in the slot; the window it held before is released.
void store(QPointer<TarselWindow> &slot, TarselWindow *window)
{
    if (slot && slot != window)
        slot->deleteLater();
    slot = window;
}

// A fixed-size window grown, when it must be, to show the whole of its
// content (which fixes its own size) under the menu bar.
void fitToContent(TarselWindow *window)
{
    const QSize needed = window->sizeHint().expandedTo(window->minimumSizeHint());
    window->setFixedSize(window->size().expandedTo(needed));
}
} // namespace

void AppDelegate::openMainWindow()
{
    AppLog::console(QStringLiteral("[Tarsel] openMainWindow() called"));
    // The slot may hold the Inbox window instead: then the main window takes
    // its place.
    const bool holdsMain = m_mainWindow && m_mainWindow->autosaveName() == WindowSpec::main().autosaveName;
    if (holdsMain && frontIfVisible(m_mainWindow)) {
        AppLog::console(QStringLiteral("[Tarsel] Main window already visible, bringing to front"));
        return;
    }
    AppLog::console(QStringLiteral("[Tarsel] Creating new main window..."));
    AppLog::console(QStringLiteral("[Tarsel] Configuring window..."));
    AppLog::console(QStringLiteral("[Tarsel] Creating MainView..."));
    TarselWindow *window = buildStandard(WindowSpec::main(), new MainWindowHost);
    store(m_mainWindow, window);
    AppLog::console(QStringLiteral("[Tarsel] Showing window..."));
    // Logged each time the main window takes the keyboard, so the log shows
    // from when on typed keys reach it.
    // Each move of the keys inside it is logged too, so a key that lands in
    // the wrong place can be traced.
    connect(qApp, &QApplication::focusChanged, window, [window](QWidget *old, QWidget *now) {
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
    show(window);
    const QRect f = window->frameGeometry();
    AppLog::console(QStringLiteral("[Tarsel] Window should be visible now. Frame: (%1, %2, %3, %4)")
                .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()));
}

void AppDelegate::openSettings()
{
    if (frontIfVisible(m_settingsWindow))
        return;
    TarselWindow *window = buildStandard(WindowSpec::settings(), RootViews::settingsView());
    store(m_settingsWindow, window);
    show(window);
}

void AppDelegate::openChecklist()
{
    // On the window in use, so the detail sheet opens over it.
    QWidget *parent = QApplication::activeWindow();
    if (!parent)
        parent = m_lastActiveWindow ? m_lastActiveWindow.data() : m_mainWindow.data();
    ChecklistPicker::present(parent);
}

void AppDelegate::openGeneralSettings()
{
    openSettings();
    if (auto *view = m_settingsWindow ? m_settingsWindow->findChild<SettingsView *>() : nullptr)
        view->selectTab(SettingsTab::General);
}

void AppDelegate::openChecklistSettings()
{
    openSettings();
    if (auto *view = m_settingsWindow ? m_settingsWindow->findChild<SettingsView *>() : nullptr)
        view->selectTab(SettingsTab::Checklists);
}

void AppDelegate::openChecklistImport()
{
    openChecklistSettings();
    auto *view = m_settingsWindow ? m_settingsWindow->findChild<SettingsView *>() : nullptr;
    if (auto *tab = view ? qobject_cast<ChecklistSettingsView *>(view->tabWidget(SettingsTab::Checklists)) : nullptr)
        tab->openImport();
}

void AppDelegate::openWelcomeWindow()
{
    if (frontIfVisible(m_welcomeWindow))
        return;
    TarselWindow *window = buildStandard(WindowSpec::welcome(), RootViews::welcomeView([this] { openSettings(); }));
    store(m_welcomeWindow, window);
    show(window);
}

void AppDelegate::openInboxWindow()
{
    if (frontIfVisible(m_mainWindow))
        return;
    TarselWindow *window = buildStandard(WindowSpec::inbox(), RootViews::gtdPopoverView(m_gtdStore));
    store(m_mainWindow, window);
    show(window);
}

void AppDelegate::openCaptureWindow()
{
    if (frontIfVisible(m_captureWindow))
        return;
    AppLog::console(QStringLiteral("[TarselApp] openCaptureWindow: creating window"));
    QPointer<AppDelegate> self(this);
    TarselWindow *window = buildStandard(WindowSpec::capture(), RootViews::captureWindowView(m_gtdStore, [self] {
        // Saving or cancelling hides the window; the next request builds a new one.
        if (self && self->m_captureWindow)
            self->m_captureWindow->hide();
    }));
    store(m_captureWindow, window);
    show(window);
}

void AppDelegate::openUniversalWindow()
{
    if (frontIfVisible(m_universalWindow))
        return;
    AppLog::console(QStringLiteral("[TarselApp] openUniversalWindow: creating window"));
    TarselWindow *window = buildStandard(WindowSpec::universal(), RootViews::universalWindow());
    store(m_universalWindow, window);
    show(window);
}

void AppDelegate::openProjectsWindow()
{
    if (frontIfVisible(m_projectsWindow))
        return;
    TarselWindow *window = buildStandard(WindowSpec::projects(), RootViews::projectsView());
    store(m_projectsWindow, window);
    show(window);
}

void AppDelegate::openTasksWindow()
{
    if (frontIfVisible(m_tasksWindow))
        return;
    TarselWindow *window = buildStandard(WindowSpec::tasks(), RootViews::tasksView({}));
    store(m_tasksWindow, window);
    show(window);
}

void AppDelegate::openTaskWithId(const Notification &notification)
{
    const QVariant value = notification.userInfo.value(QStringLiteral("taskId"));
    if (value.typeId() != QMetaType::QString)
        return;
    const QString taskId = value.toString();
    if (!frontIfVisible(m_tasksWindow, false)) {
        RootViews::TasksOptions options;
        options.initialTaskId = taskId;
        TarselWindow *window = buildStandard(WindowSpec::tasks(), RootViews::tasksView(options));
        store(m_tasksWindow, window);
        focusContent(window);
        window->show();
        window->raise();
        WindowFrameStore::shared().keepOnScreen(window);
    }
    QTimer::singleShot(300, this, [taskId] {
        NotificationCenter::instance().post(AppNotifications::selectTaskInTasksView, nullptr,
                                            {{QStringLiteral("taskId"), taskId}});
    });
    m_tasksWindow->activateWindow();
}

void AppDelegate::openTasksLike(const WindowSpec &spec, bool focus)
{
    if (!frontIfVisible(m_tasksWindow, false)) {
        RootViews::TasksOptions options;
        options.initialFocusFilter = focus;
        options.initialTodayFilter = !focus;
        TarselWindow *window = buildStandard(spec, RootViews::tasksView(options));
        store(m_tasksWindow, window);
        focusContent(window);
        window->show();
        window->raise();
        WindowFrameStore::shared().keepOnScreen(window);
    }
    const QString filter = focus ? AppNotifications::setFocusFilter : AppNotifications::setTodayFilter;
    QTimer::singleShot(200, this, [filter] { NotificationCenter::instance().post(filter); });
    m_tasksWindow->activateWindow();
}

void AppDelegate::openFocusWindow()
{
    openTasksLike(WindowSpec::focus(), true);
}

void AppDelegate::openTodayWindow()
{
    openTasksLike(WindowSpec::today(), false);
}

void AppDelegate::openOnboardingWindow()
{
    if (frontIfVisible(m_onboardingWindow))
        return;
    QPointer<AppDelegate> self(this);
    auto *holder = new QPointer<TarselWindow>;
    TarselWindow *window = buildSimple(L::Window::onboarding(), {500, 450}, false,
                                       RootViews::onboardingHostView([self, holder] {
                                           if (*holder)
                                               (*holder)->close();
                                           if (self)
                                               self->openMainWindow();
                                       }));
    *holder = window;
    connect(window, &QObject::destroyed, [holder] { delete holder; });
    fitToContent(window);
    store(m_onboardingWindow, window);
    show(window);
}

void AppDelegate::openSetupAssistant()
{
    if (m_onboardingWindow)
        m_onboardingWindow->close();
    QPointer<AppDelegate> self(this);
    auto *holder = new QPointer<TarselWindow>;
    TarselWindow *window = buildSimple(L::Window::setupAssistant(), {540, 520}, false,
                                       RootViews::onboardingHostView([self, holder] {
                                           if (*holder)
                                               (*holder)->close();
                                           if (!self)
                                               return;
                                           // A fresh main window replaces the old one.
                                           if (self->m_mainWindow)
                                               self->m_mainWindow->close();
                                           store(self->m_mainWindow, nullptr);
                                           self->openMainWindow();
                                       }));
    *holder = window;
    connect(window, &QObject::destroyed, [holder] { delete holder; });
    fitToContent(window);
    store(m_onboardingWindow, window);
    show(window);
}

void AppDelegate::openTestWindow()
{
    if (m_testWindow)
        m_testWindow->close();
    TarselWindow *window = buildSimple(L::Window::referenceDropTest(), {700, 500}, true,
                                       RootViews::referenceDropTest());
    store(m_testWindow, window);
    show(window);
}
