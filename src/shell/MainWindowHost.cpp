#include "shell/MainWindowHost.h"

#include "home/AppState.h"
#include "shell/LaunchSplashView.h"
#include "shell/RootViews.h"
#include "shell/SetupWizardView.h"

#include <QPointer>
#include <QStackedLayout>


MainWindowHost::MainWindowHost(QWidget *parent)
    : QStackedWidget(parent)
    , m_splash(new LaunchSplashView([this] { showMainView(); }, [this] { showSetup(); }, this))
{
    setObjectName(QStringLiteral("MainWindowHost"));
    // Every page is on screen at once, the current one on top: the main view
    // is built, shown and loads its page under the splash, which only
    // covers it (the splash's backdrop is translucent).
    qobject_cast<QStackedLayout *>(layout())->setStackingMode(QStackedLayout::StackAll);
    addWidget(m_splash);
    m_main = RootViews::mainView();
    addWidget(m_main);
    m_splash->raise();
}

QString MainWindowHost::currentPageName() const
{
    if (m_setup && m_setup->isVisible())
        return m_setup->objectName();
    return currentWidget() ? currentWidget()->objectName() : QString();
}

void MainWindowHost::showMainView()
{
    setCurrentWidget(m_main);
    m_splash->hide();
}

void MainWindowHost::showSetup()
{
    // The main view comes out from under the splash, and the sheet opens
    // over it, modal to the main window; Continue closes the sheet and
    // reloads the counts.
    showMainView();
    auto *setup = new SetupWizardView(
        [this] {
            if (m_setup)
                m_setup->deleteLater();
            AppState::shared().loadData();
        },
        this);
    m_setup = setup;
    setup->open();
}

#include "moc_MainWindowHost.cpp"
