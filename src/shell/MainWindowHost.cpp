#include "shell/MainWindowHost.h"

#include "home/AppState.h"
#include "shell/LaunchSplashView.h"
#include "shell/RootViews.h"
#include "shell/SetupWizardView.h"

MainWindowHost::MainWindowHost(QWidget *parent)
    : QStackedWidget(parent)
    , m_splash(new LaunchSplashView([this] { showMainView(); }, [this] { showSetup(); }, this))
{
    setObjectName(QStringLiteral("MainWindowHost"));
    addWidget(m_splash);
    // The main view is built, and its page loads, under the splash.
    m_main = RootViews::mainView();
    addWidget(m_main);
}

QString MainWindowHost::currentPageName() const
{
    return currentWidget() ? currentWidget()->objectName() : QString();
}

void MainWindowHost::showMainView()
{
    setCurrentWidget(m_main);
}

void MainWindowHost::showSetup()
{
    auto *setup = new SetupWizardView(
        [this] {
            showMainView();
            AppState::shared().loadData();
        },
        this);
    addWidget(setup);
    setCurrentWidget(setup);
}

#include "moc_MainWindowHost.cpp"
