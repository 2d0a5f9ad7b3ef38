#pragma once

#include <QString>
#include <functional>
#include <optional>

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

    static QWidget *mainView();
    static QWidget *settingsView();
    static QWidget *welcomeView();
    static QWidget *gtdPopoverView();
    // The capture sheet inside the capture window; onClose hides the window.
    static QWidget *captureWindowView(std::function<void()> onClose);
    static QWidget *universalWindow();
    static QWidget *projectsView();
    // The options are kept as properties of the view ("initialTaskId",
    // "initialFocusFilter", "initialTodayFilter").
    static QWidget *tasksView(const TasksOptions &options);
    static QWidget *onboardingHostView(std::function<void()> onComplete);
    static QWidget *referenceDropTest();
};
