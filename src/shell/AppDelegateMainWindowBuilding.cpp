#include "shell/AppDelegateWindows.h"

#include "kit/SymbolIcon.h"
#include "shell/AppDelegate.h"
#include "shell/AppLog.h"
#include "shell/DaemonManager.h"
#include "shell/LaunchSplashView.h"
#include "shell/MainWindowHost.h"
#include "shell/StartupCheckManager.h"
#include "shell/TarselWindow.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

// ---- The main window made over turns ----------------------------------------
// Its content is made and prepared one step per turn of the event loop, so
// that the splash keeps answering while it is built.

// The main window being built over turns: its content, then the window round it.
struct AppDelegateWindows::MainWindowBuilding
{
    QPointer<QWidget> content;
    QPointer<TarselWindow> window;
};

void AppDelegateWindows::openMainWindowOverTurns(AppDelegate *app)
{
    AppLog::console(QStringLiteral("[Tarsel] openMainWindow() called (over turns)"));
    if (holdsMainWindow(app)) {
        openMainWindow(app);
        return;
    }
    // Each step runs in a turn of its own, so the window answers between
    // them; the steps stop when quit came first or another request opened
    // the main window meanwhile.
    auto building = std::make_shared<MainWindowBuilding>();
    auto steps = std::make_shared<QList<std::function<bool()>>>(mainWindowMakingSteps(app, building));
    *steps += mainWindowPreparingSteps(app, building);
    runOneATurn(app, steps, 0);
}

QList<std::function<bool()>> AppDelegateWindows::mainWindowMakingSteps(AppDelegate *app,
                                                                       std::shared_ptr<MainWindowBuilding> building)
{
    const auto overtaken = [app] { return app->m_terminated || holdsMainWindow(app); };
    return {
        // The fonts' configuration is read here, not while the content is
        // built.
        [overtaken] {
            if (overtaken())
                return false;
            QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Tarsel"));
            return true;
        },
        [app, overtaken, building] {
            if (overtaken())
                return false;
            AppLog::console(QStringLiteral("[Tarsel] Creating new main window..."));
            building->content = newMainContent(app);
            return true;
        },
        [app, overtaken, building] {
            if (!building->content || overtaken()) {
                delete building->content.data();
                return false;
            }
            building->window = wrapMainWindow(app, building->content);
            return true;
        },
    };
}

QList<std::function<bool()>> AppDelegateWindows::mainWindowPreparingSteps(AppDelegate *app,
                                                                          std::shared_ptr<MainWindowBuilding> building)
{
    const auto ours = [app, building] {
        return building->window && building->window == app->m_mainWindow && !app->m_terminated
            && !building->window->testAttribute(Qt::WA_WState_ExplicitShowHide);
    };
    return {
        // The icon theme's index is read here, not in the window's first
        // paint: the pages' glyphs come from it.
        [ours] {
            if (!ours())
                return false;
            SymbolIcon::icon(QStringLiteral("chevron.down"));
            return true;
        },
        // The splash's card, with its fonts, is drawn here in the window's
        // colours, then its logo in a turn of its own, not in the window's
        // first paint.
        [ours, building] {
            if (!ours())
                return false;
            if (auto *host = qobject_cast<MainWindowHost *>(building->content.data()))
                host->splash()->prepareCard();
            return true;
        },
        [ours, building] {
            if (!ours())
                return false;
            if (auto *host = qobject_cast<MainWindowHost *>(building->content.data()))
                host->splash()->prepareLogo();
            return true;
        },
        // The window is laid out here, then drawn once off screen in a turn
        // of its own, so that its first paint finds the pages' glyphs,
        // fonts and symbols made and its widgets in place.
        [ours, building] {
            if (!ours())
                return false;
            building->window->ensurePolished();
            if (QLayout *layout = building->window->layout())
                layout->activate();
            return true;
        },
        [ours, building] {
            if (!ours() || !building->content)
                return false;
            drawOffScreen(building->content);
            return true;
        },
        // The native window is made here, and its cursor loaded (the
        // cursor theme's first load), each waiting for the display's
        // replies; showing the window then mostly maps it.
        [ours, building] {
            if (!ours())
                return false;
            building->window->winId();
            if (QWindow *native = building->window->windowHandle())
                native->setCursor(building->window->cursor());
            return true;
        },
        [app, ours, building] {
            // Not shown yet by a request that came meanwhile.
            if (ours())
                showMainWindow(app, building->window);
            return false;
        },
    };
}

void AppDelegateWindows::drawOffScreen(QWidget *content)
{
    const qreal ratio = content->devicePixelRatioF();
    // Opaque, as a window's backing store: text is drawn with the glyphs a
    // window uses.
    QImage image(content->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(content->palette().color(QPalette::Window));
    QPainter painter(&image);
    content->render(&painter);
}

void AppDelegateWindows::runOneATurn(AppDelegate *app, std::shared_ptr<QList<std::function<bool()>>> steps,
                                     qsizetype next)
{
    if (next >= steps->size())
        return;
    // On a timer, not a posted call: Qt runs posted calls back to back
    // ahead of its timers, and the window's timers (the splash's animation
    // among them) would wait for all the steps.
    QTimer::singleShot(1, app, [app, steps, next] {
        if ((*steps)[next]())
            runOneATurn(app, steps, next + 1);
    });
}

MainWindowHost *AppDelegateWindows::newMainContent(AppDelegate *app)
{
    AppLog::console(QStringLiteral("[Tarsel] Creating MainView..."));
    auto *host = new MainWindowHost;
    if (DaemonManager *daemons = app->m_daemons) {
        // The splash's checks run beside the daemons' start: a daemon this
        // supervisor is still starting is waited for.
        host->splash()->manager()->setOnItsWay(
            [probe = daemons->runningOrStartingProbe()](DaemonManager::Daemon daemon) {
                return probe(daemon) || StartupCheckManager::pidFileProcessLives(daemon);
            });
    }
    return host;
}

