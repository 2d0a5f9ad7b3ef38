#pragma once

#include <QPointer>
#include <QStackedWidget>

class LaunchSplashView;
class SetupWizardView;

// The main window's content: the launch splash over the main view first
// (the main view is shown and loads under it), then the main view alone
// when every critical check passed, or the main view with the setup sheet
// open over it when one failed (its Continue closes the sheet).
class MainWindowHost : public QStackedWidget
{
    Q_OBJECT
public:
    explicit MainWindowHost(QWidget *parent = nullptr);

    LaunchSplashView *splash() const { return m_splash; }
    // What is shown now: the splash, "SetupWizardView" (the sheet open over
    // the main view) or "MainView".
    QString currentPageName() const;

private:
    void showMainView();
    void showSetup();

    LaunchSplashView *m_splash;
    QWidget *m_main;
    QPointer<SetupWizardView> m_setup;
};
