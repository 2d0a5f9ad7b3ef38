/*
 * Checks the text of the sidebar's projectCount label before, during and after a load of the
 * projects. Each test clears the shared cache and puts a fake daemon on the client's socket path,
 * then builds a view model with a sidebar over it, so that loadProjects() is answered by the fake.
 * Holding or swapping the fake's replies picks the moment or the outcome that the label is read
 * at.
 */
#include "base/L.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectsViewModel.h"
#include "support/FakeDaemon.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace ProjectCountShownTest {

QByteArray reply(const QJsonValue &data)
{
    // Compact JSON has no line break of its own, so the added newline makes the reply exactly one
    // line.
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact) + '\n';
}

// The sidebar's "N projects" line says nothing until the projects have been
// loaded, then counts them.
TEST(ProjectCountShown, TheSidebarCountsNoProjectsBeforeTheyAreLoaded)
{
    TempHome home;
    GTDCache::shared().clear();
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setReply("gtd", "projects",
                    reply(QJsonArray{QJsonObject{{"task_id", "p1"}, {"title", "Launch site"}, {"area_id", "work"}},
                                     QJsonObject{{"task_id", "p2"}, {"title", "Garden"}}}));
    ProjectsViewModel viewModel;
    ProjectSidebar sidebar(&viewModel, false);
    auto count = [&sidebar] { return sidebar.findChild<QLabel *>(QStringLiteral("projectCount"))->text(); };
    EXPECT_EQ(count(), QString());

    // With replies held, the request has arrived but has no answer, so the second check reads the
    // label while the load is under way.
    daemon.holdReplies(true);
    viewModel.loadProjects();
    ASSERT_TRUE(daemon.waitForRequests(1));
    EXPECT_EQ(count(), QString());
    daemon.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel.hasLoaded() && !viewModel.isLoading(); }, 20000));
    EXPECT_EQ(count(), L::Projects::projectCount(2));
    GTDCache::shared().clear();
}

// A load that could not read the projects says so in the sidebar, where it
// said "0 projects"; a later load that reads them counts them again.
TEST(ProjectCountShown, AFailedLoadSaysSoInsteadOfCountingNoProjects)
{
    TempHome home;
    GTDCache::shared().clear();
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setDefaultReply(QByteArray(R"({"success":false,"error":"index unavailable"})") + '\n');
    ProjectsViewModel viewModel;
    ProjectSidebar sidebar(&viewModel, false);
    auto count = [&sidebar] { return sidebar.findChild<QLabel *>(QStringLiteral("projectCount"))->text(); };
    viewModel.loadProjects();
    // Waits only for the end of the load, because this load is meant to fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewModel.isLoading(); }, 20000));
    EXPECT_EQ(count(), L::text(QStringLiteral("projects.loadFailed")));

    // A reply for this one command takes over from the failing default, so the next load finds one
    // project.
    daemon.setReply("gtd", "projects", reply(QJsonArray{QJsonObject{{"task_id", "p1"}, {"title", "Garden"}}}));
    GTDCache::shared().clear();
    viewModel.loadProjects();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel.hasLoaded() && !viewModel.isLoading(); }, 20000));
    EXPECT_EQ(count(), L::Projects::projectCount(1));
    GTDCache::shared().clear();
}

} // namespace ProjectCountShownTest
