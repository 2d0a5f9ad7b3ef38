#pragma once

#include <QStackedWidget>

class LaunchSplashView;

// The main window's content: the launch splash over the main view first
// (the main view is shown and loads under it), then the main view alone
// when every critical check passed, or the setup card over it when one
// failed (its Continue leads to the main view).
class MainWindowHost : public QStackedWidget
{
    Q_OBJECT
public:
    explicit MainWindowHost(QWidget *parent = nullptr);

    LaunchSplashView *splash() const { return m_splash; }
    // The page shown now: the splash, "SetupWizardView" or "MainView".
    QString currentPageName() const;

private:
    void showMainView();
    void showSetup();

    LaunchSplashView *m_splash;
    QWidget *m_main;
};
