#include "shell/MainWindowHost.h"

#include "shell/LaunchSplashView.h"
#include "shell/RootViews.h"
#include "shell/SetupWizardView.h"

MainWindowHost::MainWindowHost(QWidget *parent)
    : QStackedWidget(parent)
    , m_splash(new LaunchSplashView([this] { showMainView(); }, [this] { showSetup(); }, this))
{
    setObjectName(QStringLiteral("MainWindowHost"));
    addWidget(m_splash);
}

QString MainWindowHost::currentPageName() const
{
    return currentWidget() ? currentWidget()->objectName() : QString();
}

void MainWindowHost::showMainView()
{
    QWidget *main = RootViews::mainView();
    addWidget(main);
    setCurrentWidget(main);
}

void MainWindowHost::showSetup()
{
    auto *setup = new SetupWizardView([this] { showMainView(); }, this);
    addWidget(setup);
    setCurrentWidget(setup);
}
