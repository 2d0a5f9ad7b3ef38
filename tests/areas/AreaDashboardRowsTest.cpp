#include "areas/AreaDashboardAssembly.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/DashboardProject.h"
#include "areas/DashboardRowsReader.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A tree with what the dashboard tells apart: projects with tasks in every
// state, tasks finished this week, weeks ago and before the statistic's
// span, efforts in both spellings, dates with and without a time, drawer
// flags, a task linked to a project of another area's folder, a task
// placed in an area by its drawer, standalone tasks, a nested project,
// another area's projects, and archived entries of the area.
void writeDashboardTree(TempHome &home)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto closed = [&now](int daysAgo) {
        return "CLOSED: [" + now.addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd ddd hh:mm")).toLatin1() + "]\n";
    };
    for (const char *area : {"Work", "Home"}) {
        QByteArray text;
        const QByteArray a = QByteArray(area).toLower();
        for (int i = 0; i < 12; ++i) {
            const QByteArray n = a + '-' + QByteArray::number(i);
            text += "* PROJECT Project " + n + (i % 2 ? " [1/3]" : "") + "\n";
            if (i % 3 == 0)
                text += "DEADLINE: <2031-02-0" + QByteArray::number(1 + i % 8) + (i % 2 ? " Sat 10:30>" : " Sat>") + "\n";
            text += ":PROPERTIES:\n:ID: proj-" + n + "\n";
            if (i % 4 == 0)
                text += ":FOCUS: t\n:OUTCOME: Outcome " + n + "\n";
            if (i % 5 == 0)
                text += ":EVERGREEN: yes\n:DESCRIPTION: About " + n + "\n";
            text += ":END:\n";
            text += "** NEXT Step " + n + "\n:PROPERTIES:\n:ID: task-a-" + n + "\n:Effort: 0:" + QByteArray::number(10 + i) + "\n:END:\n";
            text += "** WAITING Answer " + n + "\nSCHEDULED: <2031-01-0" + QByteArray::number(1 + i % 8) + " Wed>\n";
            text += "** TODO Later " + n + "\n:PROPERTIES:\n:EFFORT: 1:00\n:END:\n";
            if (i % 2 == 0)
                text += "** DONE Finished " + n + "\n" + closed(i % 3) + ":PROPERTIES:\n:ID: task-c-" + n + "\n:END:\n";
            if (i % 3 == 1)
                text += "** DONE Long ago " + n + "\n" + closed(7 * (i + 1)) + ":PROPERTIES:\n:ID: task-d-" + n + "\n:END:\n";
            if (i % 4 == 3)
                text += "** CANCELLED Dropped " + n + "\n** SOMEDAY Maybe " + n + "\n";
            if (i == 7)
                text += "** PROJECT Inner " + n + "\n*** NEXT Inner step " + n + "\n";
        }
        home.writeFile(QStringLiteral("Documents/GTD/Areas/%1/projects.org").arg(QLatin1String(area)), text);
        home.writeFile(QStringLiteral("Documents/GTD/Areas/%1/Tasks.org").arg(QLatin1String(area)),
                       "* NEXT Call " + a + "\n* TODO Buy " + a + "\n* WAITING Parcel " + a + "\n* DONE Paid " + a + "\n"
                           + closed(1) + "* SOMEDAY Learn " + a + "\n");
    }
    // A Home task that belongs to a Work project, and an inbox task filed to Work by its drawer.
    home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/linked.org"),
                   "* NEXT Linked step\n:PROPERTIES:\n:PROJECT: proj-work-1\n:END:\n"
                   "* DONE Linked done\n" + closed(0) + ":PROPERTIES:\n:PROJECT: proj-work-2\n:END:\n");
    home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                   "* TODO Filed by drawer\n:PROPERTIES:\n:AREA: work\n:END:\n* TODO Loose\n");
    home.writeFile(QStringLiteral("Documents/GTD/Archive.org"),
                   "* DONE Archived one\n" + closed(2) + ":PROPERTIES:\n:ARCHIVE_AREA: work\n:PROJECT: proj-work-0\n:END:\n"
                   "* DONE Archived two\n" + closed(15) + ":PROPERTIES:\n:ARCHIVE_AREA: work\n:END:\n");
    home.writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                   "version: 1\nareas:\n    -   id: \"work\"\n        name: \"Work\"\n        dir: \"Areas/Work\"\n"
                   "    -   id: \"home\"\n        name: \"Home\"\n        dir: \"Areas/Home\"\n");
}

QJsonValue dashboardQuery(DaemonUnderTest &daemon, const char *module, const char *cmd)
{
    return daemon
        .query(QJsonObject{{QStringLiteral("module"), QLatin1String(module)}, {QStringLiteral("cmd"), QLatin1String(cmd)}},
               std::chrono::seconds(60))
        .value(QStringLiteral("data"));
}

} // namespace

// The dashboard built from the area's rows in their compact form, read with
// the dashboard's own reader, is the one built from halvornd's whole task,
// project and archive lists, for each area and statistic span.
TEST(AreaDashboardRows, TheAreasCompactRowsGiveTheDashboardOfTheWholeLists)
{
    TempHome home;
    Defaults::resetForTesting();
    GTDCache::shared().clear();
    writeDashboardTree(home);
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();

    AreaDashboardAssembly::Inputs whole;
    whole.tasks = dashboardQuery(*daemon, "gtd", "tasks").toArray();
    whole.projects = dashboardQuery(*daemon, "gtd", "projects").toArray();
    whole.config = dashboardQuery(*daemon, "config", "get").toObject();
    whole.archived = dashboardQuery(*daemon, "gtd", "archived").toArray();
    ASSERT_GT(whole.tasks.size(), 100);
    ASSERT_FALSE(whole.archived.isEmpty());
    const QDateTime now = QDateTime::currentDateTime();
    for (const char *area : {"work", "home"}) {
        SCOPED_TRACE(area);
        const auto rows = AreaDashboardAssembly::fetchAreaRows(QLatin1String(area));
        ASSERT_TRUE(rows.has_value());
        // Only the area's part of the list travelled.
        EXPECT_LT(rows->tasks.size(), whole.tasks.size());
        AreaDashboardAssembly::Rows compact = *rows;
        compact.config = whole.config;
        for (const QJsonValue &row : whole.archived)
            compact.archived.append(DashboardRow::fromJson(row.toObject()));
        for (int weeks : {1, 4, 12}) {
            SCOPED_TRACE(weeks);
            const DashboardData expected = AreaDashboardAssembly::assemble(whole, QLatin1String(area), weeks, now, Qt::Monday);
            const DashboardData actual = AreaDashboardAssembly::assembleRows(compact, QLatin1String(area), weeks, now, Qt::Monday);
            ASSERT_EQ(actual.projects.size(), expected.projects.size());
            for (qsizetype p = 0; p < expected.projects.size(); ++p)
                EXPECT_TRUE(actual.projects.at(p) == expected.projects.at(p)) << expected.projects.at(p).id.toStdString();
            EXPECT_TRUE(actual.standaloneTasks == expected.standaloneTasks);
            EXPECT_TRUE(actual.weeklyStats == expected.weeklyStats);
            EXPECT_EQ(actual.completedTotal, expected.completedTotal);
            EXPECT_EQ(actual.completedThisWeek, expected.completedThisWeek);
            EXPECT_GT(expected.completedTotal, 0);
            EXPECT_FALSE(expected.projects.isEmpty());
            EXPECT_FALSE(expected.standaloneTasks.isEmpty());
        }
    }
    // Every row read from the compact form is the row read from the whole object.
    const auto rows = AreaDashboardAssembly::fetchAreaRows(QStringLiteral("work"));
    ASSERT_TRUE(rows.has_value());
    QHash<QString, DashboardRow> byId;
    for (const QJsonValue &row : whole.tasks) {
        const DashboardRow read = DashboardRow::fromJson(row.toObject());
        byId.insert(read.taskId.value_or(QString()), read);
    }
    for (const DashboardRow &row : rows->tasks) {
        ASSERT_TRUE(byId.contains(row.taskId.value_or(QString())));
        EXPECT_TRUE(byId.value(row.taskId.value_or(QString())) == row) << row.title.toStdString();
    }
}

// The scan that takes the progress cookies out of a project's title leaves
// what the pattern \s*\[\d+/\d+\] (ASCII blanks and digits) leaves.
TEST(AreaDashboardRows, CookiesLeaveTheTitleAsThePatternDoes)
{
    static const QRegularExpression cookie(QStringLiteral(R"(\s*\[\d+/\d+\])"));
    const char *const titles[] = {
        "Launch [0/2]", "[1/3] first", "a  [1/2]  b [3/4]", "no cookie", "[]", "[1/]", "[/2]", "[1/2",
        "x [a/2] [1/2]", "tab\t[1/2]", "[[1/2]]", "  [12/345]  ", "[1/2][3/4]", "half [50%]", "mid[1/2]dle",
        "new\nline [1/2]", "not\u00a0[1/2]", "arabic [\u0661/\u0662]", "[1/2] [", " [ [1/2]",
    };
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        QString expected = QString::fromUtf8(title);
        expected.remove(cookie);
        EXPECT_EQ(DashboardProject::withoutCookie(QString::fromUtf8(title)), expected);
    }
}

// A dashboard made again for an area paints at once the one assembled last
// for it, without the GUI thread reading a list; after a write it waits for
// its own load instead.
TEST(AreaDashboardRows, ADashboardMadeAgainPaintsTheLastOneUntilAWrite)
{
    TempHome home;
    Defaults::resetForTesting();
    GTDCache::shared().clear();
    writeDashboardTree(home);
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();

    AreaDashboardViewModel first;
    first.load(QStringLiteral("work"), 4, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.isLoading(); }, 60000));
    ASSERT_FALSE(first.data().projects.isEmpty());

    AreaDashboardViewModel again;
    again.loadFromCacheSync(QStringLiteral("work"), 4);
    EXPECT_EQ(again.data().projects, first.data().projects);
    EXPECT_EQ(again.data().standaloneTasks, first.data().standaloneTasks);
    EXPECT_EQ(again.lastLoadedAreaId(), QStringLiteral("work"));

    AreaDashboardViewModel otherSpan;
    otherSpan.loadFromCacheSync(QStringLiteral("work"), 12);
    EXPECT_TRUE(otherSpan.data().projects.isEmpty()) << "assembled for another span only";
    AreaDashboardViewModel otherArea;
    otherArea.loadFromCacheSync(QStringLiteral("home"), 4);
    EXPECT_TRUE(otherArea.data().projects.isEmpty());

    GTDCache::shared().clear(); // what every write does
    AreaDashboardViewModel afterWrite;
    afterWrite.loadFromCacheSync(QStringLiteral("work"), 4);
    EXPECT_TRUE(afterWrite.data().projects.isEmpty());
    GTDCache::shared().clear();
}
