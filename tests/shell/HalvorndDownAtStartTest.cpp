#include "ShellTestSupport.h"
#include "WindowManagerDisplay.h"
#include "XdoTool.h"

#include "areas/AreaListModel.h"
#include "areas/AreasView.h"
#include "base/L.h"
#include "data/GTDCache.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "home/NavigationSidebar.h"
#include "platform/Defaults.h"
#include "references/ReferencesView.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/DaemonManager.h"
#include "shell/MainWindowHost.h"
#include "shell/SetupWizardView.h"
#include "shell/TarselWindow.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Tarsel started while halvornd exits at once, on the X display that the
// openbox window manager runs for the test run (the "wm" fixture): the
// setup sheet over the main window, and the pages that could not load
// saying so until halvornd answers.

namespace halvornd_down_at_start {

namespace {

const QByteArray kConfig = R"(areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        sort_order: 10
    -   id: "home"
        name: "Home"
        dir: "Areas/Home"
        sort_order: 20
)";

void picture(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    window->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

class HalvorndDownAtStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onTheWindowManagersDisplay) << "needs the window-manager display of the test run";
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), kConfig));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call the dentist\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"),
                                   "* PROJECT Launch site\n** NEXT Write the landing copy\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/home.org"), "* TODO Fix the gate\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/References.org"),
                                   "* Tile catalogue\n:PROPERTIES:\n:ID: ref-tiles\n:REF_TYPE: note\n"
                                   ":REF_STATUS: inbox\n:END:\n"));
        // halvornd exits as soon as it starts; the bridge is the real one.
        writeDaemonScript(home, QStringLiteral("halvornd"), halvorndScript());
        writeDaemonScript(home, QStringLiteral("halvorn-bridge"),
                          "exec '" + (DaemonUnderTest::resourcesDir() + QStringLiteral("/halvorn-bridge")).toUtf8()
                              + "' \"$@\"");
        DaemonManager::Settings settings;
        settings.resourcesDir = home.filePath(QStringLiteral("res"));
        settings.cacheDir = home.cacheDir();
        settings.launchGap = std::chrono::milliseconds(50);
        settings.maxRelaunches = 0;
        daemons = std::make_unique<DaemonManager>(settings);
        delegate = std::make_unique<AppDelegate>(coordinator, daemons.get());
        delegate->setDeferredDelay(3600 * 1000);
        delegate->finishStartup();
    }

    // What the stand-in for halvornd does: it exits at once with status 1.
    virtual QByteArray halvorndScript() const { return "exit 1"; }

    void TearDown() override
    {
        if (halvornd)
            halvornd->stop();
        if (delegate) {
            delegate->closeAllWindows();
            delegate->applicationWillTerminate();
        }
        delegate.reset();
        daemons.reset();
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    TempHome home;
    AppCoordinator coordinator{{[] { return true; }, [] { return QStringLiteral("complete"); }}};
    std::unique_ptr<DaemonManager> daemons;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<DaemonUnderTest> halvornd;
};

// Whether the screen shows `sheet`'s own surface, in the theme's window
// colour, at the corners of `area` (global coordinates).
bool screenShowsSurface(QWidget *sheet, const QRect &area)
{
    const QImage shot = sheet->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QColor surface = sheet->palette().color(QPalette::Window);
    for (const QPoint corner : {QPoint(6, 6), QPoint(area.width() - 7, 6), QPoint(6, area.height() - 7),
                                QPoint(area.width() - 7, area.height() - 7)})
        if (shot.isNull() || shot.pixelColor(corner).rgb() != surface.rgb())
            return false;
    return true;
}

// How far the centre of `sheet` is from the centre of `window`, both
// without the window manager's frames, in pixels along the longer axis.
int offCentre(QWidget *sheet, QWidget *window)
{
    const QPoint apart = sheet->geometry().center() - window->geometry().center();
    return std::max(std::abs(apart.x()), std::abs(apart.y()));
}

QLabel *areasPlaceholder(QWidget *page)
{
    return page ? page->findChild<QLabel *>(QStringLiteral("areasSelectAnArea")) : nullptr;
}

} // namespace

// The setup sheet is a window-modal dialog of the main window on its own
// opaque surface: a click on the sidebar and keys typed while it is open
// reach nothing under it, Return presses Continue and closes it. The Areas
// and References pages then say they could not load from halvornd (never
// that there is nothing), and each loads by itself once halvornd answers.
TEST_F(HalvorndDownAtStart, TheSetupSheetHoldsTheWindowAndThePagesSayWhatFailed)
{
    TarselWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    auto *host = qobject_cast<MainWindowHost *>(window->rootView());
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("SetupWizardView"); }, 60000))
        << host->currentPageName().toStdString();
    auto *sheet = host->findChild<SetupWizardView *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isWindow());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget()->window(), window);
    EXPECT_EQ(sheet->size(), QSize(320, 240));
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isActiveWindow(); }, 20000));
    EXPECT_EQ(QApplication::activeModalWidget(), sheet);
    auto *view = host->findChild<MainView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->selectedItem(), std::optional<NavigationItem>(NavigationItem::Home));

    // What the screen shows where the sheet is: its own surface, in the
    // theme's window colour at its corners, not the page under it.
    const QRect frame(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenShowsSurface(sheet, frame); }, 10000));
    picture(window, QStringLiteral("setup-sheet-main-window"));

    // A click on the sidebar's Areas row, keys, then Return: the X server
    // delivers them in order, so once Return has closed the sheet the
    // click and the keys before it have been handled.
    NavigationSidebar *sidebar = view->sidebar();
    ASSERT_NE(sidebar, nullptr);
    const QModelIndex areasRow = sidebar->model()->indexOf(NavigationItem::Areas);
    ASSERT_TRUE(areasRow.isValid());
    const QPoint click = sidebar->list()->viewport()->mapToGlobal(sidebar->list()->visualRect(areasRow).center());
    ASSERT_FALSE(frame.contains(click));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    // The window manager may give the clicked main window the X focus; the
    // keys are typed into the sheet, where a user sees them go.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(sheet->winId())}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Down"),
                         QStringLiteral("Down"), QStringLiteral("Escape"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("MainView"); }, 20000));
    EXPECT_EQ(view->selectedItem(), std::optional<NavigationItem>(NavigationItem::Home));

    // The areas halvornd did not give are not shown as none.
    view->select(NavigationItem::Areas);
    QPointer<AreasView> areas = qobject_cast<AreasView *>(view->currentPage());
    ASSERT_NE(areas, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return areasPlaceholder(areas) && areasPlaceholder(areas)->text() == L::Areas::listLoadFailed();
    }, 60000)) << (areasPlaceholder(areas) ? areasPlaceholder(areas)->text().toStdString() : "no placeholder");
    EXPECT_EQ(areas->listModel()->rowCount(), 0);
    picture(window, QStringLiteral("areas-load-failed"));

    // halvornd answers: the page loads its areas by itself.
    halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return areas && areas->listModel()->rowCount() == 2; }, 60000));
    EXPECT_NE(areasPlaceholder(areas)->text(), L::Areas::listLoadFailed());

    // And once more for the references.
    ASSERT_EQ(halvornd->stop(), 0);
    halvornd.reset();
    GTDCache::shared().clear();
    view->select(NavigationItem::References);
    QPointer<ReferencesView> references = qobject_cast<ReferencesView *>(view->currentPage());
    ASSERT_NE(references, nullptr);
    const auto shown = [&] {
        return references && references->currentContent() ? references->currentContent()->objectName() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == QLatin1String("referencesLoadFailed"); }, 60000))
        << shown().toStdString();
    auto *failed = references->currentContent()->findChild<QLabel *>(QStringLiteral("referencesLoadFailedTitle"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text(), L::References::loadFailed());
    picture(window, QStringLiteral("references-load-failed"));
    halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QLatin1String("referencesList"); }, 60000))
        << shown().toStdString();
    ASSERT_TRUE(references);
    ASSERT_EQ(references->references().size(), 1);
    EXPECT_EQ(references->references().first().title, QStringLiteral("Tile catalogue"));
}

// A click on the main window behind the setup sheet: the window manager
// gives that window the focus, and the sheet takes it back, in front, so the
// keys typed next reach it and Return presses Continue. Meanwhile the click
// reached nothing under the sheet.
TEST_F(HalvorndDownAtStart, AClickBehindTheSetupSheetGivesTheKeysBackToIt)
{
    TarselWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    auto *host = qobject_cast<MainWindowHost *>(window->rootView());
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("SetupWizardView"); }, 60000))
        << host->currentPageName().toStdString();
    QPointer<SetupWizardView> sheet = host->findChild<SetupWizardView *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet && sheet->isActiveWindow(); }, 20000));
    const WId sheetId = sheet->winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return xFocusWindow() == std::optional<WId>(sheetId); }, 20000));
    auto *view = host->findChild<MainView *>();
    ASSERT_NE(view, nullptr);

    QSignalSpy focusWindows(qApp, &QGuiApplication::focusWindowChanged);
    NavigationSidebar *sidebar = view->sidebar();
    const QModelIndex areasRow = sidebar->model()->indexOf(NavigationItem::Areas);
    ASSERT_TRUE(areasRow.isValid());
    const QPoint click = sidebar->list()->viewport()->mapToGlobal(sidebar->list()->visualRect(areasRow).center());
    ASSERT_FALSE(QRect(sheet->mapToGlobal(QPoint(0, 0)), sheet->size()).contains(click));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    // The window manager handed the main window the focus ...
    const auto mainFocused = [&] {
        for (const QList<QVariant> &change : focusWindows)
            if (change.first().value<QWindow *>() == window->windowHandle())
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(mainFocused, 20000));
    // ... and the sheet has it back, for the X server too.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sheet && sheet->isActiveWindow() && xFocusWindow() == std::optional<WId>(sheetId);
    }, 20000)) << "the keys stayed with the window behind the sheet";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("MainView"); }, 20000))
        << "Return did not press Continue";
    EXPECT_EQ(view->selectedItem(), std::optional<NavigationItem>(NavigationItem::Home));
}

// halvornd writes why it cannot start and exits with status 2 while the
// setup sheet is open (as it does after its relaunches): the sheet says so,
// with the status and the log's last line, and no second notice opens over
// it. Continue closes the sheet; the notice then says halvornd would not
// start (not that it crashed), with the same status and line, and its Close
// button shows its text with no icon drawn over it.
class HalvorndRefusingUnderTheSheet : public HalvorndDownAtStart
{
protected:
    QByteArray halvorndScript() const override
    {
        return "while [ ! -e \"$HOME/refuse\" ]; do sleep 0.05; done\n"
               "echo 'Error: the GTD folder is not readable'\n"
               "exit 2";
    }
};

TEST_F(HalvorndRefusingUnderTheSheet, OneNoticeAtATimeSaysItWouldNotStartWithItsStatusAndLastLine)
{
    TarselWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    auto *host = qobject_cast<MainWindowHost *>(window->rootView());
    ASSERT_NE(host, nullptr);
    // The start-up checks wait for a halvornd that runs without answering
    // until their patience ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("SetupWizardView"); }, 180000))
        << host->currentPageName().toStdString();
    QPointer<SetupWizardView> sheet = host->findChild<SetupWizardView *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet && sheet->isActiveWindow(); }, 20000));

    ASSERT_TRUE(home.writeFile(QStringLiteral("refuse"), ""));
    auto *failures = sheet->findChild<QLabel *>(QStringLiteral("setupFailures"));
    ASSERT_NE(failures, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures->isVisible(); }, 60000));
    EXPECT_EQ(failures->text(), QStringLiteral("halvornd would not start (exit status 2). The last line of its log: "
                                               "Error: the GTD folder is not readable"));
    EXPECT_EQ(delegate->daemonStoppedNotice(DaemonManager::Daemon::Halvornd), nullptr);
    const QRect needed = failures->fontMetrics().boundingRect(failures->contentsRect(),
                                                              int(failures->alignment()) | Qt::TextWordWrap,
                                                              failures->text());
    EXPECT_LE(needed.height(), failures->contentsRect().height());
    picture(sheet, QStringLiteral("setup-sheet-halvornd-would-not-start"));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("MainView"); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->daemonStoppedNotice(DaemonManager::Daemon::Halvornd); }, 20000));
    QPointer<QMessageBox> notice = delegate->daemonStoppedNotice(DaemonManager::Daemon::Halvornd);
    EXPECT_EQ(notice->text(), QStringLiteral("halvornd would not start"));
    const QString text = notice->informativeText();
    EXPECT_TRUE(text.contains(QStringLiteral("exit status 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Error: the GTD folder is not readable"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("crashed"))) << text.toStdString();
    QAbstractButton *close = notice->button(QMessageBox::Close);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), L::Common::close());
    EXPECT_TRUE(close->icon().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice && notice->isVisible(); }, 20000));
    picture(notice, QStringLiteral("halvornd-would-not-start-notice"));
    notice->close();
}

// The user resizes and then moves the main window while the setup sheet is
// open: the window manager leaves a dialog where it was, and the sheet
// follows, centred over the main window each time, where the screen shows
// it.
TEST_F(HalvorndDownAtStart, TheSetupSheetStaysCentredOverTheMainWindow)
{
    TarselWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    auto *host = qobject_cast<MainWindowHost *>(window->rootView());
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentPageName() == QLatin1String("SetupWizardView"); }, 60000))
        << host->currentPageName().toStdString();
    QPointer<SetupWizardView> sheet = host->findChild<SetupWizardView *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet && sheet->isActiveWindow(); }, 20000));
    EXPECT_LE(offCentre(sheet, window), 1);

    // Through the window manager, as a user's drag of a window's edge or
    // title bar does: first larger, then elsewhere on the screen.
    const QString id = QString::number(window->winId());
    const QRect screen = window->screen()->geometry();
    const QSize larger(std::min(1300, screen.width() - 120), std::min(880, screen.height() - 90));
    ASSERT_TRUE(xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), id, QString::number(larger.width()),
                         QString::number(larger.height())}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == larger; }, 20000))
        << window->width() << "x" << window->height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet && offCentre(sheet, window) <= 1; }, 20000))
        << (sheet ? offCentre(sheet, window) : -1) << " pixels off";
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsSurface(sheet, sheet->geometry()); }, 10000));
    picture(window, QStringLiteral("setup-sheet-after-resize"));

    const QPoint before = window->geometry().topLeft();
    ASSERT_TRUE(xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), id, QStringLiteral("40"),
                         QStringLiteral("30")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry().topLeft() != before; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet && offCentre(sheet, window) <= 1; }, 20000))
        << (sheet ? offCentre(sheet, window) : -1) << " pixels off";
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsSurface(sheet, sheet->geometry()); }, 10000));
    EXPECT_EQ(QApplication::activeModalWidget(), sheet.data());
}

} // namespace halvornd_down_at_start
