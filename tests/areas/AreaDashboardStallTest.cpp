#include "areas/AreaDashboard.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreasView.h"
#include "areas/AreasViewModel.h"
#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "platform/Defaults.h"
#include "support/DaemonStall.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace area_dashboard_stall {

namespace {

const QByteArray configYaml = R"(areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        sort_order: 10
    -   id: "home"
        name: "Home"
        dir: "Areas/Home"
        sort_order: 20
)";

const QByteArray homeFile = "* PROJECT Paint the fence\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-fence\n"
                            "  :END:\n"
                            "* PROJECT Fix the roof\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-roof\n"
                            "  :END:\n"
                            "* NEXT Water the plants\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-plants\n"
                            "  :END:\n";

QString statValue(AreaDashboard *dashboard, const char *card)
{
    const auto *label =
        dashboard->findChild<QLabel *>(QStringLiteral("areaStatValue:") + L::text(QString::fromLatin1(card)));
    return label ? label->text() : QStringLiteral("(no card)");
}

} // namespace

// The Areas page with the second area chosen, against a real halvornd
// stopped (SIGSTOP) while the dashboard reloads past an empty read cache:
// the load fails and the dashboard says so. Once halvornd runs again, the
// page's Refresh button, and also a refresh the dashboard asks for, fill the
// dashboard with the area's figures and take the notice away; the chosen
// area stays chosen.
TEST(AreaDashboardStall, RefreshAfterAFailedLoadFillsTheShownDashboard)
{
    Defaults::resetForTesting();
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), configYaml));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/home.org"), homeFile));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), "* NEXT Renew the badge\n"));
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    GTDCache::shared().clear();
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    DaemonStall stall(*daemon);

    AreasView view;
    view.resize(1100, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->areas().size() == 2; }, 20000));
    view.selectArea(QStringLiteral("home"));
    const auto filled = [&] {
        AreaDashboard *dashboard = view.dashboard();
        return dashboard && !dashboard->viewModel()->isLoading() && !dashboard->viewModel()->loadFailed()
               && dashboard->viewModel()->data().projects.size() == 2;
    };
    ASSERT_TRUE(QTest::qWaitFor(filled, 20000));
    auto *refreshButton = view.findChild<QToolButton *>(QStringLiteral("areasRefresh"));
    ASSERT_NE(refreshButton, nullptr);

    const struct {
        const char *name;
        std::function<void()> refresh;
    } cases[] = {
        {"the Refresh button", [&] { QTest::mouseClick(refreshButton, Qt::LeftButton); }},
        {"the dashboard's refresh request", [&] { Q_EMIT view.dashboard()->refreshRequested(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AreaDashboard *dashboard = view.dashboard();
        auto *notice = dashboard->findChild<QLabel *>(QStringLiteral("areaLoadError"));
        ASSERT_NE(notice, nullptr);

        // The cached reads are gone (as when they expire) and halvornd hangs:
        // the dashboard's reload gives up and says so.
        limit.set(1500ms);
        GTDCache::shared().clear();
        stall.stop();
        dashboard->reload();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !dashboard->viewModel()->isLoading() && dashboard->viewModel()->loadFailed(); }, 30000));
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(statValue(dashboard, "areas.cardProjects"), QStringLiteral("–"));

        // halvornd answers again; the usual limit, as a busy machine needs it.
        stall.resume();
        limit.restore();
        c.refresh();
        ASSERT_TRUE(QTest::qWaitFor(filled, 30000)) << "load failed: " << dashboard->viewModel()->loadFailed();
        EXPECT_EQ(view.dashboard(), dashboard);
        EXPECT_EQ(view.selectedAreaId(), QStringLiteral("home"));
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(statValue(dashboard, "areas.cardProjects"), QStringLiteral("2"));
        EXPECT_EQ(statValue(dashboard, "areas.cardTasks"), QStringLiteral("1"));
    }
    limit.restore();
    GTDCache::shared().clear();
    Defaults::resetForTesting();
}

} // namespace area_dashboard_stall
