#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "projects/ProjectsViewModel.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/RequestIds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray vmReply(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray vmFailure()
{
    return QByteArray(R"({"success":false,"error":"refused"})") + '\n';
}

// A view model over two projects served by a stand-in daemon that records
// what is sent.
class ProjectsViewModelTest : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    ProjectsViewModel viewModel;

    void SetUp() override
    {
        GTDCache::shared().clear();
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setReply("gtd", "projects",
                        vmReply(QJsonArray{QJsonObject{{"task_id", "p1"}, {"title", "Launch [1/3]"}, {"area_id", "work"},
                                                       {"properties", QJsonObject{{"FOCUS", "t"}}}},
                                           QJsonObject{{"task_id", "p2"}, {"title", "Garden"}, {"health", "healthy"}}}));
        daemon.setReply("gtd", "review_projects",
                        vmReply(QJsonObject{{"stuck", QJsonArray{QJsonObject{{"task_id", "p2"}}}}}));
        daemon.setReply("gtd", "tasks",
                        vmReply(QJsonArray{QJsonObject{{"task_id", "t1"}, {"title", "Pick a host"}, {"project_id", "p1"}}}));
        daemon.setReply("config", "areas", vmReply(QJsonArray{QJsonObject{{"id", "work"}, {"name", "Work"}}}));
        viewModel.loadProjects();
        ASSERT_TRUE(QTest::qWaitFor([this] { return viewModel.hasLoaded() && !viewModel.isLoading(); }, 10000));
        daemon.clearRequests();
    }

    void TearDown() override { GTDCache::shared().clear(); }

    QStringList writes() const
    {
        QStringList out;
        for (const QJsonObject &request : daemon.requestObjects()) {
            const QString cmd = request.value("cmd").toString();
            if (cmd == QLatin1String("tasks") || cmd == QLatin1String("projects") || cmd == QLatin1String("areas")
                || cmd == QLatin1String("review_projects") || cmd == QLatin1String("project_task_titles"))
                continue;
            out.append(QString::fromUtf8(QJsonDocument(withoutRequestId(request)).toJson(QJsonDocument::Compact)));
        }
        return out;
    }

    // Runs one change and waits for its outcome.
    std::pair<bool, QString> run(const std::function<void(ProjectsViewModel::Done)> &change)
    {
        bool finished = false;
        std::pair<bool, QString> result;
        change([&](bool ok, const QString &error) {
            finished = true;
            result = {ok, error};
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
        return result;
    }
};

} // namespace

TEST_F(ProjectsViewModelTest, LoadMergesReviewHealthAreasAndTaskTitles)
{
    ASSERT_EQ(viewModel.projects().size(), 2);
    EXPECT_EQ(viewModel.projects()[0].title, QStringLiteral("Launch"));
    EXPECT_EQ(viewModel.projects()[0].taskCount, 3);
    EXPECT_FALSE(viewModel.projects()[0].health.has_value());
    EXPECT_EQ(viewModel.projects()[1].health, ProjectHealth::stuck);
    ASSERT_EQ(viewModel.areas().size(), 1);
    EXPECT_EQ(viewModel.projectTaskTitles().value(QStringLiteral("p1")), QStringLiteral("Pick a host"));
}

// Where halvornd joins each project's task titles itself, the load takes
// them from that reply and never asks for the whole task list (above, a
// daemon without that request: the task list serves).
TEST_F(ProjectsViewModelTest, TaskTitlesComeFromTheirOwnRequestWhereHalvorndHasIt)
{
    daemon.setReply("gtd", "project_task_titles",
                    vmReply(QJsonObject{{"p1", "Pick a host Write copy"}, {"p2", "Dig"}, {"p3", 4}}));
    GTDCache::shared().clear();
    QSignalSpy changed(&viewModel, &ProjectsViewModel::changed);
    viewModel.loadProjects();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0 && !viewModel.isLoading(); }, 10000));
    EXPECT_EQ(viewModel.projectTaskTitles(),
              (QHash<QString, QString>{{"p1", "Pick a host Write copy"}, {"p2", "Dig"}}));
    for (const QJsonObject &request : daemon.requestObjects())
        EXPECT_NE(request.value("cmd").toString(), QStringLiteral("tasks"));
}

// Saving an edit sends the update, then the area move, then reloads; a
// refused update moves nothing, reloads nothing and reports an error.
TEST_F(ProjectsViewModelTest, UpdateThenMoveAreaAndFailuresStopThere)
{
    daemon.setReply("gtd", "update", vmReply(QJsonObject{{"task_id", "p1"}}));
    daemon.setReply("gtd", "refile_to_area", vmReply(QJsonObject{{"task_id", "p1"}}));
    const ProjectItem before = viewModel.projects()[0];
    ProjectEdit edit{before, false};
    edit.project.title = QStringLiteral("Launch the site");
    edit.project.areaId = QStringLiteral("home");
    auto [ok, error] = run([&](auto done) { viewModel.updateProject(edit, before, done); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(writes(), QStringList({R"({"cmd":"update","module":"gtd","params":{"task_id":"p1","title":"Launch the site"}})",
                                     R"({"cmd":"refile_to_area","module":"gtd","params":{"area_id":"home","task_id":"p1"}})"}));
    // The reload that followed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewModel.isLoading(); }, 10000));

    daemon.clearRequests();
    daemon.setReply("gtd", "update", vmFailure());
    std::tie(ok, error) = run([&](auto done) { viewModel.updateProject(edit, before, done); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(writes().size(), 1);
    ASSERT_TRUE(daemon.barrier());
    EXPECT_EQ(daemon.requestObjects().size(), 1); // no reload after a failure
}

// Focus toggles to the opposite of the record; archive completes, then
// archives; delete is hard.
TEST_F(ProjectsViewModelTest, FocusArchiveAndDeleteRequests)
{
    for (const char *cmd : {"update", "set_property", "complete", "archive_project", "delete"})
        daemon.setReply("gtd", cmd, vmReply(QJsonObject{{"task_id", "p1"}}));
    const ProjectItem focused = viewModel.projects()[0];
    EXPECT_TRUE(run([&](auto done) { viewModel.toggleFocus(focused, done); }).first);
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains(QStringLiteral("\"task_id\":\"p1\""))) << writes()[0].toStdString();
    EXPECT_FALSE(writes()[0].contains(QStringLiteral("\"t\""))) << writes()[0].toStdString();

    daemon.clearRequests();
    EXPECT_TRUE(run([&](auto done) { viewModel.archiveProject(focused, done); }).first);
    QStringList cmds;
    for (const QString &w : writes())
        cmds << QJsonDocument::fromJson(w.toUtf8()).object().value("cmd").toString();
    EXPECT_EQ(cmds, QStringList({"complete", "archive_project"}));

    daemon.clearRequests();
    EXPECT_TRUE(run([&](auto done) { viewModel.deleteProject(focused, done); }).first);
    EXPECT_EQ(writes(), QStringList({R"({"cmd":"delete","module":"gtd","params":{"hard":true,"task_id":"p1"}})"}));
}

// A new project created while halvornd does not answer: the view model says
// it may still be made (not that it failed); created again with the same
// entries, it repeats the create's request id, which halvornd answers with
// the first outcome; other entries are another project with another id.
TEST_F(ProjectsViewModelTest, ACreateRetriedAfterNoAnswerRepeatsItsRequestId)
{
    HalvornActionScope::clear();
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(600)};
    NewProject project;
    project.title = QStringLiteral("Plant the hedge");
    project.areaId = QStringLiteral("work");
    daemon.holdReplies(true);
    const auto createId = [&](const NewProject &entered) {
        daemon.clearRequests();
        const auto [ok, error] = run([&](auto done) { viewModel.createProject(entered, done); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, L::ContextMenu::writeUnansweredMessage());
        QString id;
        // A held request is recorded once received; a barrier would be held too.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QJsonObject &request : daemon.requestObjects())
                    if (request.value("cmd") == "create")
                        id = request.value("request_id").toString();
                return !id.isEmpty();
            },
            10000));
        return id;
    };
    const QString first = createId(project);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(createId(project), first);
    NewProject other = project;
    other.title = QStringLiteral("Plant the roses");
    EXPECT_NE(createId(other), first);
    daemon.holdReplies(false);
    limit.restore();
}
