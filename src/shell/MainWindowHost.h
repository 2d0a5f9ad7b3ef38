#pragma once

#include <QStackedWidget>

class LaunchSplashView;

// The main window's content: the launch splash first, then the main view
// when every critical check passed, or the setup card when one failed
// (its Continue leads to the main view).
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
