#include "shell/MainWindowHost.h"

#include "home/AppState.h"
#include "shell/LaunchSplashView.h"
#include "shell/RootViews.h"
#include "shell/SetupWizardView.h"

#include <QPointer>
#include <QStackedLayout>

#include <memory>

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
    return currentWidget() ? currentWidget()->objectName() : QString();
}

void MainWindowHost::showMainView()
{
    setCurrentWidget(m_main);
    m_splash->hide();
}

void MainWindowHost::showSetup()
{
    // The card leaves the screen when the user continues.
    auto card = std::make_shared<QPointer<QWidget>>();
    auto *setup = new SetupWizardView(
        [this, card] {
            showMainView();
            if (*card)
                (*card)->hide();
            AppState::shared().loadData();
        },
        this);
    *card = setup;
    addWidget(setup);
    setCurrentWidget(setup);
    m_splash->hide();
}

#include "moc_MainWindowHost.cpp"
