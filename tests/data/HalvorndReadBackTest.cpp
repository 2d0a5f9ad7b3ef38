#include "QtPrinters.h"
#include "TimeZoneScope.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDCache.h"
#include "data/GTDDataService.h"
#include "data/GTDEffort.h"
#include "data/GTDOps.h"
#include "data/AreaOption.h"
#include "data/GTDTaskModel.h"
#include "data/HalvornClient.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A small GTD tree: an inbox with a plain heading and a task, and one
// project with two tasks in the default "work" area's folder.
const char inbox[] = "* Buy milk\n"
                     "* TODO Call dentist\n"
                     "  SCHEDULED: <2026-03-05 Thu 14:30>\n";

const char launch[] = "* PROJECT Launch site [1/2]\n"
                      "  :PROPERTIES:\n"
                      "  :ID: proj-1\n"
                      "  :FOCUS: t\n"
                      "  :END:\n"
                      "** NEXT Write copy\n"
                      "   DEADLINE: <2026-03-05 Thu>\n"
                      "   :PROPERTIES:\n"
                      "   :ID: task-1\n"
                      "   :Effort: 1:30\n"
                      "   :END:\n"
                      "** DONE Pick host\n"
                      "   :PROPERTIES:\n"
                      "   :ID: task-2\n"
                      "   :END:\n";

class HalvorndReadBack : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"}; // the daemon inherits it
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/launch.org"), launch));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        ASSERT_EQ(HalvornClient::socketPath(), daemon->socketPath());
        GTDCache::shared().clear();
    }
    void TearDown() override { GTDCache::shared().clear(); }

    static QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
    }

    static std::optional<TaskItem> item(const QList<TaskItem> &items, const QString &title)
    {
        for (const TaskItem &t : items) {
            if (t.title == title)
                return t;
        }
        return std::nullopt;
    }
};

TEST_F(HalvorndReadBack, Tasks)
{
    const auto rows = CachedHalvornClient::tasks();
    ASSERT_TRUE(rows);
    QList<TaskItem> items;
    QList<GTDTaskModel> models;
    for (const QJsonValue &row : *rows) {
        items.append(TaskItem::fromJson(row.toObject()));
        models.append(GTDTaskModel::fromJson(row.toObject()));
    }
    const auto copy = item(items, QStringLiteral("Write copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->taskId, QStringLiteral("task-1"));
    EXPECT_EQ(copy->state, QStringLiteral("NEXT"));
    EXPECT_EQ(copy->projectId, QStringLiteral("proj-1"));
    EXPECT_EQ(copy->areaId, QStringLiteral("work"));
    EXPECT_EQ(copy->deadline, utc(2026, 3, 4, 23, 0)); // local midnight in Copenhagen
    EXPECT_GT(copy->line, 1);

    const auto dentist = item(items, QStringLiteral("Call dentist"));
    ASSERT_TRUE(dentist);
    EXPECT_EQ(dentist->scheduled, utc(2026, 3, 5, 13, 30));
    EXPECT_TRUE(dentist->file.endsWith(QLatin1String("/Documents/GTD/Inbox.org")));

    for (const GTDTaskModel &m : models) {
        if (m.taskId == QLatin1String("task-1")) {
            EXPECT_EQ(m.id, QStringLiteral("task-1"));
            EXPECT_EQ(m.effort, QStringLiteral("1:30"));
            EXPECT_EQ(GTDEffort::parseToMinutes(*m.effort), 90);
            EXPECT_EQ(m.projectName, QStringLiteral("Launch site"));
            EXPECT_EQ(m.deadline, utc(2026, 3, 4, 23, 0));
        }
        if (m.taskId == QLatin1String("proj-1")) {
            EXPECT_TRUE(m.isFocus);
        }
    }
    // The project's own heading is left out of its tasks.
    const QList<TaskItem> projectTasks = GTDOps::shared().getProjectTasks(QStringLiteral("proj-1"));
    ASSERT_EQ(projectTasks.size(), 2);
}

TEST_F(HalvorndReadBack, Projects)
{
    const QList<GTDProjectModel> projects = GTDDataService::fetchProjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].id, QStringLiteral("proj-1"));
    EXPECT_EQ(projects[0].taskCount, 2);
    EXPECT_EQ(projects[0].completedCount, 1);
    EXPECT_EQ(projects[0].nextAction, QStringLiteral("Write copy"));
    EXPECT_TRUE(projects[0].isFocus);
    EXPECT_EQ(projects[0].areaId, QStringLiteral("work"));

    const QList<ProjectOption> options = GTDOps::shared().listProjects();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].title, QStringLiteral("Launch site"));
    EXPECT_EQ(options[0].areaId, QStringLiteral("work"));
}

TEST_F(HalvorndReadBack, Areas)
{
    const QList<GTDAreaModel> areas = GTDDataService::fetchAreas();
    ASSERT_GE(areas.size(), 2);
    for (int i = 1; i < areas.size(); ++i)
        EXPECT_LE(areas[i - 1].sortOrder, areas[i].sortOrder);
    bool sawWork = false;
    for (const GTDAreaModel &area : areas) {
        if (area.id == QLatin1String("work")) {
            sawWork = true;
            EXPECT_EQ(area.name, QStringLiteral("Work"));
            EXPECT_EQ(area.projectCount, 1);
            EXPECT_EQ(area.focusProjectCount, 1);
        }
    }
    EXPECT_TRUE(sawWork);
}

TEST_F(HalvorndReadBack, Metrics)
{
    const GTDMetricsSummary metrics = GTDDataService::fetchMetrics();
    EXPECT_EQ(metrics.inbox, 2);
    EXPECT_EQ(metrics.next, 1);
    EXPECT_EQ(metrics.projects, 1);
    EXPECT_EQ(metrics.focus, 1);
}

TEST_F(HalvorndReadBack, InboxTasks)
{
    const QList<TaskItem> inboxItems = GTDOps::shared().getInboxTasks();
    QStringList titles;
    for (const TaskItem &t : inboxItems)
        titles << t.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call dentist")}));
}

TEST_F(HalvorndReadBack, ConfigGet)
{
    const auto config = CachedHalvornClient::config();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->value(QStringLiteral("paths")).toObject().contains(QStringLiteral("gtd_root")));
}

TEST_F(HalvorndReadBack, ConfigAreasList)
{
    const QList<AreaOption> areas = GTDOps::shared().listAreas();
    QStringList ids;
    for (const AreaOption &area : areas)
        ids << area.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("work")));
    EXPECT_TRUE(ids.contains(QStringLiteral("personal")));
    for (const AreaOption &area : areas) {
        if (area.id == QLatin1String("work")) {
            EXPECT_EQ(area.name, QStringLiteral("Work"));
            EXPECT_EQ(area.dir, QStringLiteral("Areas/Work"));
            EXPECT_NE(area.sortOrder, 999);
        }
    }
}

TEST_F(HalvorndReadBack, CompletedTaskReadsBackAfterTheWrite)
{
    ASSERT_TRUE(CachedHalvornClient::tasks()); // fills the cache
    ASSERT_TRUE(GTDOps::shared().completeTask(QStringLiteral("task-1")));
    // The write emptied the cache, so this read goes to halvornd.
    const auto copy = item(GTDOps::shared().listTasks(), QStringLiteral("Write copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->state, QStringLiteral("DONE"));
    EXPECT_EQ(copy->taskId, QStringLiteral("task-1"));
    EXPECT_TRUE(home.readFile(QStringLiteral("Documents/GTD/Areas/Work/launch.org")).contains("** DONE Write copy"));
    QCoreApplication::processEvents();
}

} // namespace
