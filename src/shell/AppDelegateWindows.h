#pragma once

#include <QList>
#include <QSize>

#include <functional>
#include <memory>

class AppDelegate;
class MainWindowHost;
class QString;
class QWidget;
class TarselWindow;
struct Notification;
struct WindowSpec;

// The application delegate's windows: builds each one once into the
// delegate's slot (a second request brings the same window forward), with
// its appearance, menu bar and kept frame, and answers the requests that
// open them. The delegate's requests of the same names run these.
class AppDelegateWindows
{
public:
    // The kind of a standard window, kept on the window for its placement,
    // and the title it was built with.
    static constexpr char kWindowKindProperty[] = "tarselWindowKind";
    static constexpr char kWindowTitleProperty[] = "tarselWindowTitle";

    // Shows the window, raised and active, minimised or not, with the sheet
    // over it (if any) on top holding the keys.
    static void activate(QWidget *window);
    // Takes the window out of the minimised state (the window manager shows
    // it again).
    static void unminimise(QWidget *window);

    static void openMainWindow(AppDelegate *app);
    // The same window opened over turns of the event loop: the fonts, its
    // content (the splash over the main view), the window round it, the
    // icon theme, then on screen. A request to open the main window
    // meanwhile shows it at once.
    static void openMainWindowOverTurns(AppDelegate *app);
    static void openOnboardingWindow(AppDelegate *app);
    static void openSetupAssistant(AppDelegate *app);
    static void openTestWindow(AppDelegate *app);
    static void openSettings(AppDelegate *app);
    static void openWelcomeWindow(AppDelegate *app);
    static void openInboxWindow(AppDelegate *app);
    static void openCaptureWindow(AppDelegate *app);
    static void openUniversalWindow(AppDelegate *app);
    static void openProjectsWindow(AppDelegate *app);
    static void openTasksWindow(AppDelegate *app);
    static void openTaskWithId(AppDelegate *app, const Notification &notification);
    static void openChecklist(AppDelegate *app);
    static void openChecklistImport(AppDelegate *app);
    static void openChecklistSettings(AppDelegate *app);
    static void openGeneralSettings(AppDelegate *app);
    static void openFocusWindow(AppDelegate *app);
    static void openTodayWindow(AppDelegate *app);

private:
    // Fronts the slot's visible window (true), or builds a new one.
    static bool frontIfVisible(TarselWindow *window, bool activateIt = true);
    static TarselWindow *buildStandard(AppDelegate *app, const WindowSpec &spec, QWidget *rootView);
    static TarselWindow *buildSimple(AppDelegate *app, const QString &title, QSize size, bool resizable,
                                     QWidget *rootView);
    static void applyAppearance(QWidget *window);
    static void show(AppDelegate *app, TarselWindow *window);
    // The main window's steps: its content, the window round it, on screen.
    static MainWindowHost *newMainContent(AppDelegate *app);
    static TarselWindow *wrapMainWindow(AppDelegate *app, QWidget *content);
    static void showMainWindow(AppDelegate *app, TarselWindow *window);
    static bool holdsMainWindow(AppDelegate *app);
    // The main window opened over turns: the steps that make its content and
    // the window round it, then those that prepare what its first paint
    // needs and show it. Each answers whether the next one should run.
    struct MainWindowBuilding;
    static QList<std::function<bool()>> mainWindowMakingSteps(AppDelegate *app,
                                                              std::shared_ptr<MainWindowBuilding> building);
    static QList<std::function<bool()>> mainWindowPreparingSteps(AppDelegate *app,
                                                                 std::shared_ptr<MainWindowBuilding> building);
    // Draws the window's content into an image nobody sees: its fonts,
    // glyphs and symbols are made then, not in the window's first paint.
    static void drawOffScreen(QWidget *content);
    // Runs steps[next] in a later turn, then the following steps one a turn
    // while each answers true.
    static void runOneATurn(AppDelegate *app, std::shared_ptr<QList<std::function<bool()>>> steps, qsizetype next);
    static void openTasksLike(AppDelegate *app, const WindowSpec &spec, bool focus);
};
