#pragma once

#include <QString>
#include <functional>
#include <optional>

class GTDStore;
class QWidget;

// The root view of every window the application builds. Screens that belong
// to later parts of the application are placeholders named after them until
// those parts replace the factory here.
class RootViews
{
public:
    struct TasksOptions
    {
        std::optional<QString> initialTaskId;
        bool initialFocusFilter = false;
        bool initialTodayFilter = false;
    };

    // The main window's root view. Its pages come from MainPageRegistry
    // (src/home): a screen that is built registers its page there with
    // MainPageRegistry::setFactory(item, factory) in registerMainPages().
    static QWidget *mainView();
    static void registerMainPages();
    // The settings window's content; also the main window's Settings page.
    static QWidget *settingsView();
    // The settings tabs that other parts build (SettingsTabRegistry).
    static void registerSettingsTabs();
    // openSettings answers the window's gear button.
    static QWidget *welcomeView(std::function<void()> openSettings = {});
    // The sections panel over the application's store (also kept as the
    // view's "store" property).
    static QWidget *gtdPopoverView(GTDStore *store);
    // The capture sheet inside the capture window, holding the store the same
    // way; onClose hides the window.
    static QWidget *captureWindowView(GTDStore *store, std::function<void()> onClose);
    static QWidget *universalWindow();
    static QWidget *projectsView();
    // The options are kept as properties of the view ("initialTaskId",
    // "initialFocusFilter", "initialTodayFilter").
    static QWidget *tasksView(const TasksOptions &options);
    static QWidget *onboardingHostView(std::function<void()> onComplete);
    // The permission layer's alerts, settings opener and session probe.
    static void installPermissionHooks();
    static QWidget *referenceDropTest();

private:
    // The main pages and the presenters they open, in groups: the task
    // lists and capture page; the sheets opened from task menus; the
    // projects, areas, inbox, settings and references screens; the delegates
    // and review pages.
    static void registerTaskPages();
    static void registerTaskSheets();
    static void registerScreenPages();
    static void registerReviewPages();
};
