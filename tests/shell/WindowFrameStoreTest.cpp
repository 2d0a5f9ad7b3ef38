#include "platform/Defaults.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"
#include "shell/WindowFrameStore.h"
#include "support/TempHome.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

AppCoordinator::Onboarding done()
{
    return {[] { return true; }, [] { return QStringLiteral("complete"); }};
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WindowFrameStore, HalfOnOneScreenCounts)
{
    const QList<QRect> two = {QRect(0, 0, 1000, 1000), QRect(1000, 0, 1000, 1000)};
    // 40 % on each of two screens with a gap between them.
    const QList<QRect> gap = {QRect(0, 0, 1000, 1000), QRect(1200, 0, 1000, 1000)};
    struct Case
    {
        QRect frame;
        QList<QRect> screens;
        bool onScreen;
    };
    const Case cases[] = {
        {QRect(100, 100, 400, 300), two, true},
        {QRect(800, 0, 400, 100), two, true},   // exactly half on the first screen
        {QRect(900, 0, 250, 100), two, true},   // 60 % on the second
        {QRect(2200, 0, 400, 300), two, false}, // on a screen no longer attached
        {QRect(-300, 0, 400, 100), two, false}, // a quarter on screen
        {QRect(600, 0, 1000, 100), gap, false}, // 40 % + 40 %: parts are not added up
        {QRect(0, 0, 100, 100), {}, false},     // no screens
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowFrameStore::isFrameOnScreen(c.frame, c.screens), c.onScreen)
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
}

// Many windows saving at once each keep their entry.
TEST(WindowFrameStore, ConcurrentSavesLoseNothing)
{
    TempHome home;
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setGeometry(10 + i, 20 + i, 300 + i, 200 + i);
        WindowFrameStore::shared().save(windows.back().get(), QStringLiteral("Window%1").arg(i));
    }
    WindowFrameStore::shared().flush();
    const QVariantMap states = Defaults::standard().map(WindowFrameStore::windowStateKey).value_or(QVariantMap());
    EXPECT_EQ(states.size(), 20);
    const QVariantMap seven = states.value(QStringLiteral("Window7")).toMap();
    EXPECT_EQ(seven.value(QStringLiteral("width")).toDouble(), windows[7]->frameGeometry().width());
    EXPECT_EQ(seven.value(QStringLiteral("isZoomed")).typeId(), QMetaType::Bool);
    EXPECT_EQ(seven.size(), 5);
}

// A window moved and resized comes back at the same frame after a restart.
TEST(WindowFrameStore, FramesSurviveARestart)
{
    TempHome home;
    const QRect area = screenArea();
    const QRect wanted(area.x() + 40, area.y() + 30, 640, 420);
    QRect saved;
    {
        AppCoordinator coordinator(done());
        AppDelegate delegate(coordinator, nullptr);
        delegate.openProjectsWindow();
        TarselWindow *window = delegate.projectsWindow();
        window->resize(wanted.size());
        window->move(wanted.topLeft());
        QCoreApplication::processEvents();
        saved = window->frameGeometry();
        EXPECT_EQ(saved.topLeft(), wanted.topLeft());
        delegate.closeAllWindows();
        WindowFrameStore::shared().flush();
    }
    Defaults::resetForTesting(); // as a new process reads the file
    AppCoordinator coordinator(done());
    AppDelegate delegate(coordinator, nullptr);
    delegate.openProjectsWindow();
    EXPECT_EQ(delegate.projectsWindow()->frameGeometry(), saved);
    delegate.closeAllWindows();
}

// A stored frame mostly off every screen is not used: the window is centred.
// An entry without "height" leaves the window where it was built.
TEST(WindowFrameStore, FrameMostlyOffScreenIsNotRestored)
{
    TempHome home;
    const QRect area = screenArea();
    const auto entry = [](double x, double y, double w, double h) {
        return QVariantMap{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("width"), w},
                           {QStringLiteral("height"), h}, {QStringLiteral("isZoomed"), false}};
    };
    QVariantMap broken = entry(5, 5, 700, 500);
    broken.remove(QStringLiteral("height"));
    Defaults::standard().setValue(
        WindowFrameStore::windowStateKey,
        QVariantMap{{QStringLiteral("HalvornProjectsWindow"),
                     entry(area.right() - 100, area.bottom() - 100, 640, 420)},
                    {QStringLiteral("HalvornTasksWindow"), broken}});
    AppCoordinator coordinator(done());
    AppDelegate delegate(coordinator, nullptr);
    delegate.openProjectsWindow();
    const QRect frame = delegate.projectsWindow()->frameGeometry();
    EXPECT_NE(frame.topLeft(), QPoint(area.right() - 100, area.bottom() - 100));
    EXPECT_TRUE(WindowFrameStore::isFrameOnScreen(frame, WindowFrameStore::screenAreas()));
    delegate.openTasksWindow();
    EXPECT_NE(delegate.tasksWindow()->frameGeometry().topLeft(), QPoint(5, 5));
    delegate.closeAllWindows();
}
