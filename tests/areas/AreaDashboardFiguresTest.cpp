#include "areas/AreaDashboard.h"
#include "areas/AreaDashboardViewModel.h"
#include "base/L.h"
#include "data/BridgeClient.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "platform/Defaults.h"
#include "support/FakeDaemon.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace AreaDashboardFiguresTest {

// One project of the area with a task, and a standalone task.
const char kProjects[] =
    R"({"success":true,"data":[{"task_id":"p1","id":"p1","title":"Launch site","state":"PROJECT","area_id":"studio"}]})";
const char kTasks[] = R"({"success":true,"data":[
    {"task_id":"p1","id":"p1","title":"Launch site","state":"PROJECT","area_id":"studio"},
    {"task_id":"t1","id":"t1","title":"Write the copy","state":"NEXT","area_id":"studio","project_id":"p1"},
    {"task_id":"t2","id":"t2","title":"Ring the plumber","state":"TODO","area_id":"studio"}]})";

// An area's dashboard over stand-in daemons whose answers a test can hold.
class AreaDashboardFigures : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};

    void SetUp() override
    {
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        halvornd.setReply("gtd", "projects", QByteArray(kProjects) + '\n');
        halvornd.setReply("gtd", "tasks", QByteArray(kTasks).replace('\n', ' ') + '\n');
        halvornd.setReply("gtd", "archived", QByteArray(R"({"success":true,"data":[]})") + '\n');
    }
    void TearDown() override
    {
        opened.reset();
        halvornd.holdReplies(false);
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }

    std::unique_ptr<AreaDashboard> opened;

    // Shows the dashboard of the area `id` (an id no other test of this
    // binary has a dashboard kept for) once it has asked for the area's data.
    void showDashboard(const QString &id, const QString &name)
    {
        AreaInfo area;
        area.id = id;
        area.name = name;
        opened = std::make_unique<AreaDashboard>(area, 4);
        opened->resize(900, 700);
        opened->show();
        ASSERT_TRUE(halvornd.waitForRequests(1)) << "the dashboard asked for nothing";
    }

    // The figures the overview shows: its cards and its velocity (a card
    // without data to show, such as Delegates here, is hidden).
    static QStringList figures(const AreaDashboard &dashboard)
    {
        QStringList texts;
        for (const QLabel *label : dashboard.findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&dashboard))
                continue;
            if (label->objectName().startsWith(QLatin1String("areaStatValue:"))
                || label->objectName() == QLatin1String("velocityValue"))
                texts.append(label->text());
        }
        return texts;
    }
    static QString text(const AreaDashboard &dashboard, const QString &name)
    {
        return dashboard.findChild<QLabel *>(name)->text();
    }
};

TEST_F(AreaDashboardFigures, NoFigureReadsZeroUntilTheAreasDataHasArrived)
{
    halvornd.holdReplies(true);
    ASSERT_NO_FATAL_FAILURE(showDashboard(QStringLiteral("studio"), QStringLiteral("Studio")));
    AreaDashboard &dashboard = *opened;
    ASSERT_TRUE(dashboard.viewModel()->isLoading());
    const QStringList loading = figures(dashboard);
    ASSERT_GE(loading.size(), 5); // three velocity figures and the Projects and Tasks cards at least
    for (const QString &figure : loading)
        EXPECT_EQ(figure, QString()) << loading.join(u'|').toStdString();
    EXPECT_EQ(text(dashboard, "areaProjectsTitle"), L::text(QStringLiteral("areas.cardProjects")));
    EXPECT_EQ(text(dashboard, "areaTasksTitle"), L::text(QStringLiteral("areas.standaloneTasks")));

    halvornd.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.viewModel()->hasData() && !dashboard.viewModel()->isLoading(); },
                                30000));
    EXPECT_EQ(text(dashboard, "areaStatValue:" + L::text(QStringLiteral("areas.cardProjects"))), QStringLiteral("1"));
    EXPECT_EQ(text(dashboard, "areaStatValue:" + L::text(QStringLiteral("areas.cardTasks"))), QStringLiteral("1"));
    EXPECT_EQ(text(dashboard, "areaProjectsTitle"), L::Areas::projectsCount(1));
    EXPECT_EQ(text(dashboard, "areaTasksTitle"), L::Areas::standaloneTasksCount(1));
}

// When halvornd cannot answer for the area's data, the figures show a dash
// and the dashboard says it could not read them, where it showed zeros as
// if the area were empty.
TEST_F(AreaDashboardFigures, FiguresThatCouldNotBeReadShowADashAndANotice)
{
    const QByteArray failure = QByteArray(R"({"success":false,"error":"index unavailable"})") + '\n';
    halvornd.setDefaultReply(failure);
    for (const char *command : {"projects", "tasks", "archived"})
        halvornd.setReply("gtd", command, failure);
    ASSERT_NO_FATAL_FAILURE(showDashboard(QStringLiteral("atelier"), QStringLiteral("Atelier")));
    AreaDashboard &dashboard = *opened;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dashboard.viewModel()->isLoading(); }, 30000));
    const QStringList shown = figures(dashboard);
    ASSERT_GE(shown.size(), 5);
    for (const QString &figure : shown)
        EXPECT_EQ(figure, QStringLiteral("–")) << shown.join(u'|').toStdString();
    const auto *notice = dashboard.findChild<QLabel *>(QStringLiteral("areaLoadError"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(&dashboard));
    EXPECT_EQ(notice->text(), L::text(QStringLiteral("areas.loadFailed")));
    EXPECT_EQ(text(dashboard, "areaProjectsTitle"), L::text(QStringLiteral("areas.cardProjects")));
}

} // namespace AreaDashboardFiguresTest
