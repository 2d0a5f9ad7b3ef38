/*
 * Checks the exact JSON that the checklist service and its two view models send, and how they
 * react to good, odd and refused replies. A test sets canned replies per module and command on a
 * FakeDaemon, calls the service or a model, then reads the recorded requests back through only()
 * and commands(). Replies stay set until replaced and requests pile up until cleared, so the order
 * of setReply, clearRequests and the call under test matters. The service also keeps the template
 * list and the active session between calls, and several tests build on what an earlier step left
 * there.
 */
#include "checklists/ChecklistService.h"
#include "checklists/ChecklistSessionViewModel.h"
#include "checklists/CreateProjectFromChecklistViewModel.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ChecklistRequestsTestFile {

// Wraps data in a success envelope ending in a newline. The text is pasted in verbatim, so it must
// be valid JSON by itself.
QByteArray ok(const char *data)
{
    return QByteArray(R"({"success":true,"data":)") + data + "}\n";
}

// An error reply in the same one-line form, shared by the tests where the wording of the refusal
// does not matter.
const QByteArray refused = R"({"success":false,"error":"Checklist not found: x"})"
                           "\n";

// The exact requests the checklist service and models send, against a
// stand-in halvornd that answers from a table.
class ChecklistRequests : public ::testing::Test
{
protected:
    // Ends a test at once when the fake daemon could not open its socket; otherwise each later
    // expectation would fail for that same reason.
    void SetUp() override { ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString(); }

    // Returns the whole request, so callers can also check that "params" is absent. The test fails
    // unless exactly one request used the command; with several, the last is returned, with none,
    // an empty object. Call clearRequests before repeating a command.
    QJsonObject only(const QString &cmd) const
    {
        QJsonObject found;
        int count = 0;
        for (const QJsonObject &request : daemon.requestObjects())
            if (request.value("cmd").toString() == cmd) {
                found = request;
                ++count;
            }
        EXPECT_EQ(count, 1) << cmd.toStdString();
        return found;
    }
    // Lists what was sent as "module/cmd" in order of arrival, which shows both the sequence and
    // the absence of extra requests.
    QStringList commands() const
    {
        QStringList list;
        for (const QJsonObject &request : daemon.requestObjects())
            list << request.value("module").toString() + "/" + request.value("cmd").toString();
        return list;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the socket path is asked for and outlives the daemon and the service.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    ChecklistService service;
};

TEST_F(ChecklistRequests, TemplateLoadsSendArchivedOnlyWhenAskedAndAFailureEmptiesTheList)
{
    daemon.setReply("checklist", "templates",
                    ok(R"([{"checklist_id":"a","title":"A"},{"checklist_id":"b","title":"B","archived":true}])"));
    // Both rows are kept, the archived one too: the service passes on what halvornd lists and does
    // not filter by itself.
    EXPECT_EQ(service.loadTemplates(false).size(), 2);
    EXPECT_FALSE(only("templates").contains("params"));
    // Without this, only() would count two "templates" requests after the next load and fail.
    daemon.clearRequests();
    service.loadTemplates(true);
    EXPECT_EQ(only("templates").value("params").toObject(), (QJsonObject{{"include_archived", true}}));

    // The service still holds two templates here. A refusal must replace them with an empty list,
    // end the loading state and signal that change once.
    daemon.setReply("checklist", "templates", refused);
    QSignalSpy changed(&service, &ChecklistService::templatesChanged);
    EXPECT_TRUE(service.loadTemplates(false).isEmpty());
    EXPECT_TRUE(service.templates().isEmpty());
    EXPECT_FALSE(service.isLoading());
    EXPECT_EQ(changed.count(), 1);
    // A success whose data is an object instead of an array is treated like a failed load.
    daemon.setReply("checklist", "templates", ok(R"({"not":"a list"})"));
    EXPECT_TRUE(service.loadTemplates(false).isEmpty());
}

TEST_F(ChecklistRequests, ArchiveAndDeleteNameTheChecklistDifferentlyAndReloadWithoutArchivedOnSuccess)
{
    daemon.setReply("checklist", "archive", ok(R"({"archived":true,"is_archived":true})"));
    daemon.setReply("checklist", "delete", ok(R"({"deleted":false})"));
    daemon.setReply("checklist", "templates", ok(R"([{"checklist_id":"a","title":"A"}])"));
    EXPECT_TRUE(service.archiveChecklist("c-1"));
    // Archive names the checklist under checklist_id, delete under id. Swapping the keys would
    // break the protocol although both carry the same value.
    EXPECT_EQ(only("archive").value("params").toObject(), (QJsonObject{{"checklist_id", "c-1"}}));
    EXPECT_FALSE(only("templates").contains("params"));
    EXPECT_EQ(service.templates().size(), 1);

    daemon.clearRequests();
    // The envelope reports success, but "deleted" is false, and that inner flag decides the
    // result.
    EXPECT_FALSE(service.deleteChecklist("c-1"));
    EXPECT_EQ(only("delete").value("params").toObject(), (QJsonObject{{"id", "c-1"}}));
    EXPECT_EQ(commands(), QStringList{"checklist/delete"}); // no reload after a refusal

    // Archiving succeeds on a JSON true alone. A missing flag, the string "yes" and false all
    // return false and trigger no reload.
    for (const char *reply : {R"({})", R"({"archived":"yes"})", R"({"archived":false})"}) {
        daemon.setReply("checklist", "archive", ok(reply));
        daemon.clearRequests();
        EXPECT_FALSE(service.archiveChecklist("c-1")) << reply;
        EXPECT_EQ(commands(), QStringList{"checklist/archive"}) << reply;
    }
}

TEST_F(ChecklistRequests, OptionalParametersAreLeftOutWhenEmpty)
{
    daemon.setReply("checklist", "from_project", ok(R"({"checklist_id":"n","slug":"n"})"));
    daemon.setReply("checklist", "templates", ok("[]"));
    daemon.setReply("checklist", "preview_project", ok(R"({"would_create":{"tasks":[]}})"));
    // An empty slug and an unset title are both left out of the request, not sent as empty
    // strings.
    EXPECT_TRUE(service.createChecklistFromProject("p1", QString(), std::nullopt));
    EXPECT_EQ(only("from_project").value("params").toObject(), (QJsonObject{{"project_id", "p1"}}));
    // A reload follows a successful import.
    EXPECT_EQ(commands(), (QStringList{"checklist/from_project", "checklist/templates"}));
    daemon.clearRequests();
    // The emptiness test does not trim: a slug of two spaces is sent unchanged.
    service.createChecklistFromProject("p1", QStringLiteral("  "), QStringLiteral("Trip"));
    EXPECT_EQ(only("from_project").value("params").toObject(),
              (QJsonObject{{"project_id", "p1"}, {"slug", "  "}, {"title", "Trip"}}));

    // initial_only is sent even when false, while an empty branch set leaves initial_branches out
    // entirely.
    EXPECT_TRUE(service.previewProject("c", false, {}));
    EXPECT_EQ(only("preview_project").value("params").toObject(), (QJsonObject{{"id", "c"}, {"initial_only", false}}));
    daemon.clearRequests();
    service.previewProject("c", false, {"b1"});
    EXPECT_EQ(only("preview_project").value("params").toObject().value("initial_branches").toArray(),
              QJsonArray{"b1"});

    // A refused import keeps halvornd's reason and reloads nothing.
    daemon.setReply("checklist", "from_project", R"({"success":false,"error":"Checklist already exists: trip"})"
                                                 "\n");
    daemon.clearRequests();
    // The reason arrives through an optional out parameter, which the calls above omit.
    QString reason;
    EXPECT_FALSE(service.createChecklistFromProject("p1", std::nullopt, std::nullopt, &reason));
    EXPECT_EQ(reason, QStringLiteral("Checklist already exists: trip"));
    EXPECT_EQ(commands(), QStringList{"checklist/from_project"});
}

TEST_F(ChecklistRequests, SessionRepliesAndTheActiveSession)
{
    daemon.setReply("checklist", "start", ok(R"({"session_id":"s1","checklist_slug":"weekly"})"));
    daemon.setReply("checklist", "complete", ok(R"({"completed":false})"));
    ASSERT_TRUE(service.startSession("weekly"));
    EXPECT_EQ(service.activeSession()->sessionId, QStringLiteral("s1"));
    // A completion answered with false leaves the active session in place; the confirmed one below
    // clears it.
    EXPECT_FALSE(service.completeSession("s1"));
    EXPECT_TRUE(service.activeSession());
    daemon.setReply("checklist", "complete", ok(R"({"completed":true})"));
    EXPECT_TRUE(service.completeSession("s1"));
    EXPECT_FALSE(service.activeSession());

    // An empty object is a valid answer and reads as not completed with progress 0. An array is no
    // answer at all, so the second toggle returns nothing.
    daemon.setReply("checklist", "toggle", ok("{}"));
    const auto toggled = service.toggleItem("s1", "i1");
    ASSERT_TRUE(toggled);
    EXPECT_FALSE(toggled->completed);
    EXPECT_EQ(toggled->progress, 0.0);
    EXPECT_EQ(only("toggle").value("params").toObject(), (QJsonObject{{"session_id", "s1"}, {"item_id", "i1"}}));
    daemon.setReply("checklist", "toggle", ok("[]"));
    EXPECT_FALSE(service.toggleItem("s1", "i1"));

    daemon.setReply("checklist", "history", ok(R"([{"session_id":"h1"},{"session_id":"h2"}])"));
    EXPECT_EQ(service.getHistory("weekly", 10).size(), 2);
    EXPECT_EQ(only("history").value("params").toObject(), (QJsonObject{{"id", "weekly"}, {"limit", 10}}));

    daemon.setReply("checklist", "list_convertible",
                    ok(R"([{"project_id":"p1","title":"Trip","task_count":4},{"project_id":"p2"},
                           {"project_id":"p3","title":"Move"}])"));
    const QList<ConvertibleProject> projects = service.listConvertibleProjects(3);
    // p2 has no title and is dropped. p3 has no task_count and stays with 0, although min_tasks
    // was 3: the threshold is left to halvornd.
    EXPECT_EQ(projects, (QList<ConvertibleProject>{{"p1", "Trip", 4}, {"p3", "Move", 0}}));
    EXPECT_EQ(only("list_convertible").value("params").toObject(), (QJsonObject{{"min_tasks", 3}}));
}

TEST_F(ChecklistRequests, SessionModelTogglesLocallyAndReportsWhatHalvorndRefuses)
{
    ChecklistSessionViewModel model(service);
    model.toggleItem("a");
    EXPECT_TRUE(daemon.requests().isEmpty()); // no run, nothing sent

    // The checklist is refused while the active run is found. The run holds id "a" twice and a
    // completed_count of 0 although "b" is done, so the checks below can tell a recount from a
    // copied number.
    daemon.setReply("checklist", "get", refused);
    daemon.setReply("checklist", "active",
                    ok(R"({"session_id":"s1","checklist_id":"c-1","checklist_slug":"weekly","completed_count":0,
                           "items":[{"item_id":"a","title":"A"},{"item_id":"a","title":"A again"},
                                    {"item_id":"b","completed":true}]})"));
    model.load("weekly");
    EXPECT_FALSE(model.error()); // a run without its checklist is no error
    EXPECT_EQ(commands(), (QStringList{"checklist/get", "checklist/active"})); // a run exists: none started
    ASSERT_TRUE(model.session());

    daemon.setReply("checklist", "toggle", ok(R"({"completed":true,"session_progress":0.5})"));
    model.toggleItem("a");
    const ChecklistSession &run = *model.session();
    EXPECT_TRUE(run.items[0].completed);
    EXPECT_TRUE(run.items[0].completedAt);
    EXPECT_FALSE(run.items[1].completed); // only the first line of an id
    // Counted anew from the items: the first "a" just ticked plus "b" makes 2. Adding one to the
    // reply's 0 would give 1.
    EXPECT_EQ(run.completedCount, 2);
    EXPECT_DOUBLE_EQ(run.progress, 0.5);

    // No item has the id "nobody", yet the reply is still applied to the run: its missing
    // session_progress sets progress to 0, while the count stays at 2.
    daemon.setReply("checklist", "toggle", ok(R"({"completed":false})"));
    model.toggleItem("nobody");
    EXPECT_DOUBLE_EQ(model.session()->progress, 0.0);
    EXPECT_EQ(model.session()->completedCount, 2);
    // The same reply now reaches "a": its completion time is cleared and just "b" still counts.
    model.toggleItem("a");
    EXPECT_FALSE(model.session()->items[0].completedAt);
    EXPECT_EQ(model.session()->completedCount, 1);

    daemon.setReply("checklist", "toggle", refused);
    // The refusal leaves "b" ticked and sets the error; the local state changes on an answer, not
    // on the request.
    model.toggleItem("b");
    EXPECT_TRUE(model.session()->items[2].completed);
    ASSERT_TRUE(model.error());

    // Refresh asks for the run by the slug.
    daemon.setReply("checklist", "refresh", ok("{}"));
    daemon.clearRequests();
    model.refresh();
    // The id is the slug "weekly" given to load, not the reply's checklist_id "c-1" or the session
    // id.
    EXPECT_EQ(only("active").value("params").toObject(), (QJsonObject{{"id", "weekly"}}));

    // A completion halvornd does not confirm keeps the run and says so.
    daemon.setReply("checklist", "complete", ok(R"({"completed":false})"));
    EXPECT_FALSE(model.completeSession());
    EXPECT_TRUE(model.session());
    ASSERT_TRUE(model.error());
    // A confirmed completion drops the run and also clears the error left by the attempt before.
    daemon.setReply("checklist", "complete", ok(R"({"completed":true})"));
    EXPECT_TRUE(model.completeSession());
    EXPECT_FALSE(model.session());
    EXPECT_FALSE(model.error());

    // Neither run nor checklist: the load failed.
    daemon.setReply("checklist", "active", refused);
    daemon.setReply("checklist", "start", refused);
    model.load("weekly");
    EXPECT_EQ(model.error(), QStringLiteral("Failed to load checklist"));
}

TEST_F(ChecklistRequests, ProjectModelSendsOnlyTheChoicesThatCount)
{
    // An area needs both "id" and "name". The second row uses other keys and the third has no
    // name, so Home alone remains.
    daemon.setReply("gtd", "areas",
                    ok(R"([{"id":"home","name":"Home"},{"area_id":"work","title":"Work"},{"id":"x"}])"));
    daemon.setReply("checklist", "get", ok(R"({"checklist_id":"c-1","title":"Weekly","branches":[{"id":"travel"}]})"));
    daemon.setReply("checklist", "preview_project", ok(R"({"would_create":{"tasks":[{"id":"t"}]}})"));
    daemon.setReply("checklist", "to_project", ok(R"({"project_id":"p-9","tasks_created":3})"));
    CreateProjectFromChecklistViewModel model(service, "weekly");
    model.load();
    // load() fills the title field from the checklist's own title.
    EXPECT_EQ(model.projectTitle, QStringLiteral("Weekly"));
    EXPECT_EQ(model.availableBranches().size(), 1);
    EXPECT_EQ(model.areas(), (QList<CreateProjectFromChecklistViewModel::Area>{{"home", "Home"}}));
    ASSERT_TRUE(model.preview());

    // Each row gives the form's choices and the parameters expected from them. Row one drops its
    // branches because initialOnly is set. Row three drops pairs with an empty key or value, and
    // of the two "dest" entries the first, Oslo, wins.
    const struct {
        bool initialOnly;
        QSet<QString> branches;
        bool includeOptional;
        QString title;
        QString area;
        QList<std::pair<QString, QString>> context;
        QJsonObject expected;
    } rows[] = {
        {true, {"travel", "x"}, false, "", "", {}, {{"id", "weekly"}, {"initial_only", true}}},
        {false, {}, false, "", "", {}, {{"id", "weekly"}, {"initial_only", false}}},
        {false, {"travel"}, true, "Trip", "home", {{"dest", "Oslo"}, {"", "v"}, {"k", ""}, {"dest", "Bergen"}},
         {{"id", "weekly"}, {"initial_only", false}, {"title", "Trip"}, {"area_id", "home"},
          {"initial_branches", QJsonArray{"travel"}}, {"include_optional", true}, {"context", QJsonObject{{"dest", "Oslo"}}}}},
    };
    for (const auto &row : rows) {
        // Every input is set again in each round because the model is shared, and leftovers from
        // one row would leak into the next.
        model.initialOnly = row.initialOnly;
        model.selectedBranches = row.branches;
        model.includeOptional = row.includeOptional;
        model.projectTitle = row.title;
        model.selectedAreaId = row.area;
        model.contextFields.clear();
        for (const auto &[key, value] : row.context)
            model.contextFields.append({QUuid::createUuid(), key, value});
        daemon.clearRequests();
        model.updatePreview();
        EXPECT_EQ(model.createProject(), QStringLiteral("p-9"));
        const QJsonObject preview = only("preview_project").value("params").toObject();
        // When the row expects no branches, both sides are undefined values, which compare equal;
        // the check then means that the key is absent.
        EXPECT_EQ(preview.value("initial_branches"), row.expected.value("initial_branches"));
        // The optional choice affects creation alone, so even the row that sets it must not send
        // it with the preview.
        EXPECT_FALSE(preview.contains("include_optional"));
        EXPECT_EQ(only("to_project").value("params").toObject(), row.expected);
    }

    // Without a project_id the creation counts as failed, even though the reply is a success and
    // reports three tasks.
    daemon.setReply("checklist", "to_project", ok(R"({"tasks_created":3})"));
    EXPECT_FALSE(model.createProject());
    daemon.setReply("checklist", "preview_project", refused);
    model.updatePreview();
    EXPECT_FALSE(model.preview()); // a failed preview clears the old one
}

} // namespace ChecklistRequestsTestFile
