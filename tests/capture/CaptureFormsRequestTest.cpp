/*
 * Drives the capture sheets and the quick capture field as real widgets against a fake daemon, and
 * compares the JSON requests it received with exact lists. A typical test waits for a sheet's
 * loads, clears the recorded requests, clicks or types, waits for the finishing signal and only
 * then reads the record. The fixture supplies canned replies that a test may replace midway to
 * steer the next step. Request ids are stripped from the exact comparisons, while the retry tests
 * look at the ids themselves. The two tests at the end use no daemon and check plain sizes and
 * selection.
 */
#include "CaptureTestSupport.h"

#include "base/L.h"
#include "capture/BuildProjectSheet.h"
#include "capture/CaptureContext.h"
#include "capture/CaptureHorizonPicker.h"
#include "capture/CaptureChip.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/GTDQuickCapture.h"
#include "capture/ModularCaptureSheet.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/RequestIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Each test gets its own home, daemon and set of replies. Tests depend on the exact rows set up
// here, so changing an id, a title or a sort order alters menu positions and expected requests
// further down.
class CaptureForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so a daemon that
        // cannot listen is reported once with its error, not as a row of timeouts.
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        // The cache is shared by the whole process, so without this a test could see choices left
        // there by the one before it.
        GTDCache::shared().clear();
        // Home sorts before Work by sort_order (1 against 3) although it is sent second. With the
        // empty choice at index 0, Home is therefore expected at index 1 of the area menu.
        halvornd.setReply("config", "areas", jsonObject(R"({"success":true,"data":[
            {"id":"work","name":"Work","icon":"W","sort_order":3},{"id":"home","name":"Home","icon":"H","sort_order":1}]})"));
        // The delegates listed here are what the full sheet's delegate menu offers, such as the
        // "Bo" chosen further down.
        halvornd.setReply("config", "get", jsonObject(R"({"success":true,"data":{
            "areas":[{"id":"work","name":"Work","icon":"W"}],"delegates":[{"name":"Anna"},{"name":"Bo"}]}})"));
        // One finished project and one open project with a progress cookie: the menus are expected
        // to leave out the first and to show the second as plain "Site".
        halvornd.setReply("gtd", "projects", jsonObject(R"({"success":true,"data":[
            {"task_id":"p-done","title":"Old","state":"DONE","area_id":"work"},
            {"task_id":"p-site","title":"Site [0/2]","state":"PROJECT","area_id":"work"}]})"));
        // Every create is answered with the same id, so projects and tasks made in one test are
        // all N1 unless the test sets another reply.
        halvornd.setReply("gtd", "create", jsonObject(R"({"success":true,"data":{"task_id":"N1"}})"));
        // Answers the commands that have no reply of their own here, such as update,
        // refile_to_area and refile_task.
        halvornd.setDefaultReply(R"({"success":true,"data":{"task_id":"N1","changed":true}})");
    }

    // The requests after the sheet's loads, in order.
    QList<QJsonObject> writes() const
    {
        // Filters by command name alone, so a read that arrives between two writes does not
        // disturb the comparison, while any other command stays in the list and makes an exact
        // comparison fail.
        QList<QJsonObject> out;
        for (const QJsonObject &request : halvornd.requestObjects()) {
            const QString cmd = request.value("cmd").toString();
            if (cmd != "get" && cmd != "projects" && cmd != "areas")
                out.append(withoutRequestId(request));
        }
        return out;
    }

    // Members are constructed in the order declared, so the temporary home is in place before
    // socketPath() is evaluated for the daemon. Keep this order.
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
};

TEST_F(CaptureForms, BuildProjectWithThreeActions)
{
    int saves = 0;
    BuildProjectSheet sheet("t-tiles", "Retile the bathroom", "", [&] { ++saves; });
    // Connected before show(), so that the signal cannot be missed however early the areas arrive.
    QSignalSpy areas(&sheet, &BuildProjectSheet::areasLoaded);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return areas.count() == 1; }));
    auto *build = findNamed<QPushButton>(&sheet, "buildButton");
    EXPECT_FALSE(build->isEnabled());
    EXPECT_EQ(findNamed<QLabel>(&sheet, "actionCount")->text(), "0 Tasks");
    auto *areaMenu = findNamed<QComboBox>(&sheet, "areaMenu");
    EXPECT_EQ(areaMenu->currentData().toString(), ""); // no area assumed for a task without one
    EXPECT_EQ(areaMenu->itemText(1), "H  Home");
    areaMenu->setCurrentIndex(areaMenu->findData("home"));
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it by hand to have the choice noticed.
    Q_EMIT areaMenu->activated(areaMenu->currentIndex());
    findNamed<QLineEdit>(&sheet, "projectOutcome")->setText("Bathroom done");

    auto *field = findNamed<QLineEdit>(&sheet, "newActionTitle");
    auto *stateMenu = findNamed<QToolButton>(&sheet, "newActionState");
    field->setText("Buy tiles");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(chooseMenuEntry(stateMenu, "WAITING"));
    field->setText("Quote from tiler");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(stateMenu->property("state").toString(), "TODO"); // back to TODO after each add
    field->setText("  ");
    QTest::keyClick(field, Qt::Key_Return); // blanks are a title
    field->setText("");
    QTest::keyClick(field, Qt::Key_Return); // nothing
    // Four presses of Return give three actions: "Buy tiles", "Quote from tiler" and the two
    // blanks. The empty field adds none.
    ASSERT_EQ(sheet.actions().size(), 3);
    EXPECT_EQ(findNamed<QLabel>(&sheet, "actionCount")->text(), "3 Tasks");
    EXPECT_TRUE(build->isEnabled());

    // Drops the loads from the record, so what follows is the build's traffic alone.
    halvornd.clearRequests();
    QSignalSpy finished(&sheet, &BuildProjectSheet::buildFinished);
    build->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.first().first().toBool());
    // Takes every request, not the filtered writes(), so a stray read during the build would fail
    // the comparison too.
    QList<QJsonObject> sent;
    for (const QJsonObject &request : halvornd.requestObjects())
        sent.append(withoutRequestId(request));
    // Twelve requests: three turn the task into a project with its outcome and area, then each of
    // the three actions takes a create, a move to the area and a move under the project. The
    // conversion comes first because the actions are filed under the task it converts. The blank
    // title is sent untrimmed.
    const QList<QJsonObject> expected = {
        jsonObject(R"({"module":"gtd","cmd":"update","params":{"task_id":"t-tiles","title":"Retile the bathroom","state":"PROJECT"}})"),
        jsonObject(R"({"module":"gtd","cmd":"update","params":{"task_id":"t-tiles","props":{"OUTCOME":"Bathroom done"}}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"t-tiles","area_id":"home"}})"),
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Buy tiles","state":"TODO"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"N1","area_id":"home"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"t-tiles"}})"),
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Quote from tiler","state":"WAITING"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"N1","area_id":"home"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"t-tiles"}})"),
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"  ","state":"TODO"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"N1","area_id":"home"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"t-tiles"}})"),
    };
    EXPECT_EQ(sent, expected);
    // The callback runs once for the whole build, not once for each action.
    EXPECT_EQ(saves, 1);
}

TEST_F(CaptureForms, BuildProjectRefusedSendsNoActionsAndKeepsThem)
{
    // Only the default reply is replaced. The create reply from SetUp would still succeed, so
    // finding no create below shows that the sheet stopped after the refused conversion.
    halvornd.setDefaultReply(R"({"success":false,"error":"not_found"})");
    BuildProjectSheet sheet("t-gone", "Gone", "", {});
    sheet.show();
    findNamed<QLineEdit>(&sheet, "newActionTitle")->setText("First");
    sheet.addTask();
    halvornd.clearRequests();
    QSignalSpy finished(&sheet, &BuildProjectSheet::buildFinished);
    sheet.buildProject();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(requestsFor(halvornd.requestObjects(), "gtd", "create").size(), 0);
    // The action typed before the refusal is still listed, so the user can press Build Project
    // again without entering it anew.
    EXPECT_EQ(sheet.actions().size(), 1);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(findNamed<QLabel>(&sheet, "buildError")->isVisible());
}

// Build Project pressed while halvornd does not answer: the sheet says the
// project may still be made (not that it was not) and keeps the actions;
// pressed again, it repeats the request id of the conversion, which halvornd
// answers with the first outcome; once answered, the next build is new.
TEST_F(CaptureForms, BuildProjectRetriedAfterNoAnswerRepeatsItsRequestIds)
{
    // A short limit lets the unanswered builds give up after 600 ms, so the test need not sit
    // through the client's usual wait.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(600)};
    BuildProjectSheet sheet("t-tiles", "Retile the bathroom", "", {});
    sheet.show();
    findNamed<QLineEdit>(&sheet, "newActionTitle")->setText("Buy tiles");
    sheet.addTask();
    QSignalSpy finished(&sheet, &BuildProjectSheet::buildFinished);
    // The request ids of one build's writes; `held`: the build's one
    // request waits for an answer that does not come.
    const auto buildIds = [&](bool held) {
        // Both the recorded requests and the spy are emptied, so each call reports on its own
        // build and waits for a new signal, not the one left by the previous build.
        halvornd.clearRequests();
        finished.clear();
        sheet.buildProject();
        EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        QStringList ids;
        // May run many times while waitUntil() polls, hence the clear at its start: without it the
        // same ids would pile up with each poll. It returns false while nothing has arrived, which
        // keeps the polling going.
        const auto collect = [&] {
            ids.clear();
            for (const QJsonObject &request : halvornd.requestObjects())
                if (request.value("module") == "gtd")
                    ids << request.value("request_id").toString();
            return !ids.isEmpty();
        };
        // A held request is recorded once received; a barrier would be held too.
        EXPECT_TRUE(held ? waitUntil(collect) : halvornd.barrier() && collect());
        return ids;
    };
    halvornd.holdReplies(true);
    // With replies held, the conversion is never answered, so the build must end after that single
    // request.
    const QStringList first = buildIds(true);
    ASSERT_EQ(first.size(), 1) << "the conversion, and nothing under a task not yet a project";
    EXPECT_FALSE(first.first().isEmpty());
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(findNamed<QLabel>(&sheet, "buildError")->text(), L::ContextMenu::writeUnansweredMessage());
    EXPECT_EQ(sheet.actions().size(), 1);
    // Compares the whole list, so the second press has to send just the one conversion again under
    // the same id.
    EXPECT_EQ(buildIds(true), first);
    halvornd.holdReplies(false);
    const QStringList answered = buildIds(false);
    // Once replies flow, the build goes past the conversion, so at least the create for "Buy
    // tiles" follows it.
    ASSERT_GE(answered.size(), 2);
    // The answered attempt still carries the id of the first press: three presses, one conversion
    // as far as halvornd can tell.
    EXPECT_EQ(answered.first(), first.first());
    EXPECT_TRUE(finished.first().first().toBool());
    limit.restore();
}

// Two next actions of the same title and state; the build creates the
// first and the second goes unanswered. Build Project pressed again sends
// only the second, under the request id it had (halvornd answers that one
// from memory if it made it), not under the first's, which halvornd would
// answer with the first task: the second would never be made.
TEST_F(CaptureForms, BuildProjectRetryKeepsTheIdOfEachSameTitledAction)
{
    // No duration is given yet. The short limit is set only after the areas have loaded, so the
    // loads do not run against it.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    BuildProjectSheet sheet("t-tiles", "Retile the bathroom", "", {});
    QSignalSpy areas(&sheet, &BuildProjectSheet::areasLoaded);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return areas.count() == 1; }));
    // Title and state are the same for both, so nothing but the request id can tell the two
    // creates apart.
    for (int i = 0; i < 2; ++i) {
        findNamed<QLineEdit>(&sheet, "newActionTitle")->setText("Call the tiler");
        sheet.addTask();
    }
    ASSERT_EQ(sheet.actions().size(), 2);
    // Returns the ids of the creates since the last clear and then clears again, so the call after
    // the retry sees the retry's creates alone. The barrier has to be answered, so replies must
    // not be held when this runs.
    const auto createIds = [&] {
        EXPECT_TRUE(halvornd.barrier());
        QStringList ids;
        for (const QJsonObject &request : requestsFor(halvornd.requestObjects(), "gtd", "create"))
            ids << request.value("request_id").toString();
        halvornd.clearRequests();
        return ids;
    };
    QSignalSpy finished(&sheet, &BuildProjectSheet::buildFinished);
    limit.set(std::chrono::milliseconds(600));
    halvornd.clearRequests();
    // The conversion, the first create and its move under the project are
    // answered; the second create is not.
    halvornd.holdRepliesFrom(4);
    // With no outcome and no area set, the build sends update, create, refile_task, create, which
    // makes the second create the fourth request and the first to be held.
    sheet.buildProject();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // Lifts the hold before createIds() is called, since its barrier would otherwise wait for an
    // answer as well.
    halvornd.holdRepliesFrom(0);
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(findNamed<QLabel>(&sheet, "buildError")->text(), L::ContextMenu::writeUnansweredMessage());
    // The action that was made has left the list, and the unanswered one stays for the next press.
    EXPECT_EQ(sheet.actions().size(), 1);
    const QStringList first = createIds();
    // The unanswered create was received too, so both ids are on record, in the order of the
    // actions.
    ASSERT_EQ(first.size(), 2);
    EXPECT_NE(first.at(0), first.at(1));

    // The retry is meant to succeed, so it runs without the 600 ms limit.
    limit.restore();
    finished.clear();
    sheet.buildProject();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.first().first().toBool());
    // An exact list: neither a second create for the first action nor a new id for the second
    // would pass.
    EXPECT_EQ(createIds(), QStringList{first.at(1)});
}

// Escape is the sheet's Cancel: it closes without sending anything.
TEST_F(CaptureForms, BuildProjectEscapeCancels)
{
    BuildProjectSheet sheet("t-tiles", "Retile the bathroom", "", {});
    sheet.show();
    // The key below goes to the native window, so the window has to exist and be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto *field = findNamed<QLineEdit>(&sheet, "newActionTitle");
    field->setText("Buy tiles");
    field->setFocus();
    halvornd.clearRequests();
    QSignalSpy rejected(&sheet, &QDialog::rejected);
    // Sent to the window and not to a widget, so that the key takes Qt's usual way to whichever
    // widget has the focus, here the title field with text in it.
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(requestsFor(halvornd.requestObjects(), "gtd", "create").isEmpty());
}

TEST_F(CaptureForms, MultiTaskProjectFromTheFullSheet)
{
    int saves = 0;
    GTDCaptureSheet::Options options;
    options.onSave = [&] { ++saves; };
    GTDCaptureSheet sheet(options);
    QSignalSpy loaded(&sheet, &GTDCaptureSheet::referenceDataLoaded);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(sheet.size(), QSize(520, 560));
    auto *projects = findNamed<QComboBox>(&sheet, "projectMenu");
    // The two entries are the empty choice and Site. The second one's text shows that the cookie
    // "[0/2]" is cut off.
    ASSERT_EQ(projects->count(), 2); // a DONE project is never offered
    EXPECT_EQ(projects->itemText(1), "Site");

    auto *title = findNamed<QLineEdit>(&sheet, "captureTitle");
    auto *outcome = findNamed<QLineEdit>(&sheet, "captureOutcome");
    auto *addMore = findNamed<QPushButton>(&sheet, "secondaryButton");
    title->setText("Buy tiles");
    EXPECT_FALSE(addMore->isEnabled()); // needs an outcome
    outcome->setText("Bathroom renovated");
    // The chips carry the state keyword in their object name, which is how a test picks one.
    findNamed<QAbstractButton>(&sheet, "stateChip:NEXT")->click();
    halvornd.clearRequests();
    QSignalSpy step(&sheet, &GTDCaptureSheet::operationFinished);
    // The first press makes the project from the outcome and files the title as its first task.
    // Both fields are then emptied, while the state stays NEXT for the tasks that follow.
    addMore->click();
    ASSERT_TRUE(waitUntil([&] { return step.count() == 1; }));
    EXPECT_TRUE(sheet.isMultiTaskMode());
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_TRUE(outcome->text().isEmpty());
    EXPECT_EQ(sheet.data().state, "NEXT");
    EXPECT_EQ(findNamed<QLabel>(&sheet, "capturedProject")->text(), "Bathroom renovated");
    EXPECT_EQ(findNamed<QLabel>(&sheet, "capturedCount")->text(), "1 task");

    title->setText("Order grout");
    addMore->click(); // now "Add Another"
    ASSERT_TRUE(waitUntil([&] { return step.count() == 2; }));
    EXPECT_EQ(findNamed<QLabel>(&sheet, "capturedCount")->text(), "2 tasks");
    title->setText("Book tiler");
    // Finishing with a title still typed captures that task as well, so the third step ends with
    // three tasks made and the sheet closed.
    findNamed<QPushButton>(&sheet, "primaryButton")->click(); // "Done"
    ASSERT_TRUE(waitUntil([&] { return step.count() == 3; }));

    // Seven requests: the project once, then a create and a move for each of the three tasks. Task
    // and project share the id N1 only because every create gets the same canned answer.
    const QList<QJsonObject> expected = {
        // No area chosen: no made-up area; halvornd keeps such projects in its own place.
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Bathroom renovated","state":"PROJECT","area_id":""}})"),
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Buy tiles","state":"NEXT"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"N1"}})"),
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Order grout","state":"NEXT"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"N1"}})"),
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Book tiler","state":"NEXT"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"N1"}})"),
    };
    EXPECT_EQ(writes(), expected);
    // Saving is reported once at the end, although three steps finished.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(CaptureForms, FullSheetSendsWhatItShowsAndKeepsAnEditedProjectsEvergreenFlag)
{
    GTDCaptureSheet::Options options;
    // No area is picked in this test, so the refile_to_area expected below can only come from this
    // preset.
    options.presetAreaId = QStringLiteral("work");
    GTDCaptureSheet sheet(options);
    QSignalSpy loaded(&sheet, &GTDCaptureSheet::referenceDataLoaded);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    findNamed<QLineEdit>(&sheet, "captureTitle")->setText("Chase invoice");
    findNamed<QLineEdit>(&sheet, "captureOutcome")->setText("Paid");
    findNamed<QAbstractButton>(&sheet, "stateChip:WAITING")->click();
    // Choosing WAITING without naming anyone brings up the message at once, before any attempt to
    // save.
    EXPECT_EQ(findNamed<QLabel>(&sheet, "validationMessage")->text(), QString::fromUtf8("\u26A0 Specify who/what you're waiting for"));
    auto *delegates = findNamed<QToolButton>(&sheet, "delegateMenu");
    // The delegate picked from the menu is what ends up as WAITING_FOR in the create's props.
    ASSERT_TRUE(chooseMenuEntry(delegates, "Bo"));
    halvornd.clearRequests();
    QSignalSpy done(&sheet, &GTDCaptureSheet::operationFinished);
    findNamed<QPushButton>(&sheet, "primaryButton")->click();
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    // Guards the two index accesses that follow, which would be out of range if a write were
    // missing.
    ASSERT_GE(writes().size(), 2);
    EXPECT_EQ(writes()[0], jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Chase invoice","state":"WAITING",
        "outcome":"Paid","props":{"WAITING_FOR":"Bo"}}})"));
    EXPECT_EQ(writes()[1], jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"N1","area_id":"work"}})"));

    // Editing an evergreen project without touching the flag sends no EVERGREEN.
    GTDItemData item;
    item.taskId = QStringLiteral("p-site");
    item.title = QStringLiteral("Site");
    item.state = QStringLiteral("PROJECT");
    item.isEvergreen = true;
    GTDCaptureSheet::Options edit;
    edit.itemType = CaptureItemType::project;
    edit.initialData = item;
    GTDCaptureSheet editor(edit);
    // This sheet's loads are not awaited. Any that arrive after the record is cleared are left out
    // by writes().
    editor.show();
    EXPECT_EQ(findNamed<QLabel>(&editor, "captureHeading")->text(), "Edit Project");
    findNamed<QLineEdit>(&editor, "captureTitle")->setText("Site v2");
    halvornd.clearRequests();
    QSignalSpy saved(&editor, &GTDCaptureSheet::operationFinished);
    findNamed<QPushButton>(&editor, "primaryButton")->click();
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }));
    // The exact list also rules out a move: with no area or project in the item, a changed title
    // costs one update and nothing else.
    EXPECT_EQ(writes(), QList<QJsonObject>({jsonObject(
                            R"({"module":"gtd","cmd":"update","params":{"task_id":"p-site","title":"Site v2","state":"PROJECT"}})")}));
}

// The full sheet's location: the area chosen narrows the projects offered,
// a project named in place of the menu is made in that area and chosen, and
// the task is filed into both.
TEST_F(CaptureForms, FullSheetFilesIntoTheAreaAndTheProjectNamedThere)
{
    GTDCaptureSheet sheet(GTDCaptureSheet::Options{});
    QSignalSpy loaded(&sheet, &GTDCaptureSheet::referenceDataLoaded);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    auto *areas = findNamed<QComboBox>(&sheet, "areaMenu");
    auto *projects = findNamed<QComboBox>(&sheet, "projectMenu");
    // Picks an area as a user would: the index is set and activated() is emitted by hand, as Qt
    // does not emit it for a change made in code.
    auto chooseArea = [&](const QString &id) {
        areas->setCurrentIndex(areas->findData(id));
        Q_EMIT areas->activated(areas->currentIndex());
    };
    chooseArea("home");
    EXPECT_EQ(sheet.data().areaId, "home");
    EXPECT_EQ(projects->count(), 1); // only None: no project of Home
    chooseArea("work");
    // The empty choice and Site, the one open project of Work. The finished one is missing here
    // too.
    ASSERT_EQ(projects->count(), 2);
    projects->setCurrentIndex(1);
    Q_EMIT projects->activated(1);
    EXPECT_EQ(sheet.data().projectId, "p-site");

    // The name field takes the place of the project menu, so just one of the two is visible at a
    // time. Cancel brings the menu back.
    findNamed<QToolButton>(&sheet, "newProjectButton")->click();
    auto *naming = findNamed<QLineEdit>(&sheet, "newProjectTitle");
    auto *create = findNamed<QPushButton>(&sheet, "newProjectCreate");
    EXPECT_TRUE(naming->isVisible());
    EXPECT_FALSE(projects->isVisible());
    EXPECT_FALSE(create->isEnabled()); // nothing named yet
    findNamed<QPushButton>(&sheet, "newProjectCancel")->click();
    EXPECT_FALSE(naming->isVisible());
    EXPECT_TRUE(projects->isVisible());
    findNamed<QToolButton>(&sheet, "newProjectButton")->click();
    naming->setText("Garden");
    EXPECT_TRUE(create->isEnabled());
    // A different id from N1 lets the checks below tell the new project from the task filed into
    // it.
    halvornd.setReply("gtd", "create", jsonObject(R"({"success":true,"data":{"task_id":"P9"}})"));
    // The list as it stands after the create. It has to be set before the click, because the sheet
    // loads its choices again and can only select Garden if the new list contains it.
    halvornd.setReply("gtd", "projects", jsonObject(R"({"success":true,"data":[
        {"task_id":"p-site","title":"Site [0/2]","state":"PROJECT","area_id":"work"},
        {"task_id":"P9","title":"Garden","state":"PROJECT","area_id":"work"}]})"));
    halvornd.clearRequests();
    create->click();
    // The second load marks the end of the project's creation. The count is 2 because the spy has
    // already seen the load at opening.
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(writes(), QList<QJsonObject>({jsonObject(
                            R"({"module":"gtd","cmd":"create","params":{"title":"Garden","state":"PROJECT","area_id":"work"}})")}));
    EXPECT_FALSE(naming->isVisible());
    EXPECT_TRUE(projects->isVisible());
    EXPECT_EQ(projects->currentText(), "Garden");
    EXPECT_EQ(sheet.data().projectId, "P9");

    // Back to N1 for the task itself, so that the moves expected below pair N1 with P9.
    halvornd.setReply("gtd", "create", jsonObject(R"({"success":true,"data":{"task_id":"N1"}})"));
    findNamed<QLineEdit>(&sheet, "captureTitle")->setText("Dig the beds");
    halvornd.clearRequests();
    QSignalSpy done(&sheet, &GTDCaptureSheet::operationFinished);
    findNamed<QPushButton>(&sheet, "primaryButton")->click();
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_TRUE(done.first().first().toBool());
    const QList<QJsonObject> sent = writes();
    // The create, then the area, then the project. The task is moved to the area first, so the
    // move under the project is the last word on where it sits.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1], jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"N1","area_id":"work"}})"));
    EXPECT_EQ(sent[2], jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"P9"}})"));
}

TEST_F(CaptureForms, QuickCaptureFilesIntoTheProjectAndFoldsBack)
{
    QList<QPair<QString, QString>> captured;
    // Both an area and a project are given, yet only a refile_task is expected: the project alone
    // decides where the task goes.
    GTDQuickCapture::Options options;
    options.placeholder = QStringLiteral("Add task to Site...");
    options.areaId = QStringLiteral("work");
    options.projectId = QStringLiteral("p-site");
    options.onCapture = [&](const QString &title, const QString &state) { captured.append({title, state}); };
    GTDQuickCapture quick(options);
    quick.show();
    findNamed<QToolButton>(&quick, "quickCaptureRest")->click();
    EXPECT_TRUE(quick.isActive());
    auto *field = findNamed<QLineEdit>(&quick, "quickCaptureField");
    QTest::keyClick(field, Qt::Key_Return); // empty: nothing
    // The record has not been cleared in this test, so this also shows that merely opening the
    // field sends nothing.
    EXPECT_TRUE(halvornd.requestObjects().isEmpty());
    ASSERT_TRUE(chooseMenuEntry(findNamed<QToolButton>(&quick, "quickCaptureState"), "CALL"));
    // Two blanks count as a title and are sent as typed, unlike the empty field above.
    field->setText("  ");
    QSignalSpy finished(&quick, &GTDQuickCapture::submitFinished);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(withoutRequestIds(halvornd.requestObjects()),
              QList<QJsonObject>({jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"  ","state":"CALL"}})"),
                                  jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"N1","project_id":"p-site"}})")}));
    EXPECT_FALSE(quick.isActive());
    EXPECT_EQ(quick.state(), "TODO");
    EXPECT_EQ(captured, (QList<QPair<QString, QString>>{{"  ", "CALL"}}));
}

TEST_F(CaptureForms, QuickCaptureKeepsTheTitleWhenNotCreated)
{
    // Only the create is refused, so the form has nothing to file and must stay open with its text
    // for another try.
    halvornd.setReply("gtd", "create", jsonObject(R"({"success":false,"error":"Disk full"})"));
    GTDQuickCapture::Options options;
    options.placeholder = QStringLiteral("Add task...");
    GTDQuickCapture quick(options);
    quick.show();
    quick.activate();
    auto *field = findNamed<QLineEdit>(&quick, "quickCaptureField");
    field->setText("Keep me");
    QSignalSpy finished(&quick, &GTDQuickCapture::submitFinished);
    quick.submit();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(quick.isActive());
    EXPECT_EQ(field->text(), "Keep me");
    EXPECT_TRUE(findNamed<QLabel>(&quick, "quickCaptureError")->isVisible());
}

TEST_F(CaptureForms, ModularProjectSendsStateHorizonAndFlags)
{
    CaptureContext context;
    context.showOutcome = true;
    context.showFocus = true;
    context.showEvergreen = true;
    context.presetAreaId = QStringLiteral("work");
    context.titleLabel = QStringLiteral("Project name");
    context.titlePlaceholder = QStringLiteral("Project title");
    int saves = 0;
    ModularCaptureSheet sheet(context, true, [&] { ++saves; });
    sheet.show();
    // 280 for the bare sheet, 80 for the outcome and one 60 that covers focus and evergreen
    // together, 420 in all.
    EXPECT_EQ(sheet.size(), QSize(500, 280 + 80 + 60));
    // The blanks around the title are expected in the request unchanged.
    findNamed<QLineEdit>(&sheet, "captureTitle")->setText(" Garden ");
    findNamed<QPlainTextEdit>(&sheet, "captureOutcome")->setPlainText("Beds planted");
    findNamed<QCheckBox>(&sheet, "focusCheck")->click();
    findNamed<QCheckBox>(&sheet, "evergreenCheck")->click();
    findNamed<CaptureChip>(&sheet, "horizon:H4")->click();
    halvornd.clearRequests();
    QSignalSpy finished(&sheet, &ModularCaptureSheet::saveFinished);
    findNamed<QPushButton>(&sheet, "createButton")->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // The create carries title, state and outcome. The flags and the horizon follow in a single
    // update, which needs the id that the create returned. Chip H4 is sent as the text "4".
    const QList<QJsonObject> expected = {
        jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":" Garden ","state":"PROJECT","outcome":"Beds planted"}})"),
        jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"N1","area_id":"work"}})"),
        jsonObject(R"({"module":"gtd","cmd":"update","params":{"task_id":"N1","props":{"FOCUS":"t","EVERGREEN":"t","HORIZON":"4"}}})"),
    };
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(saves, 1);
}

// The project page's capture sheet: Create pressed while halvornd does not
// answer says the task may still be created (not that it was not); pressed
// again, it repeats the create's request id, which halvornd answers with the
// first outcome.
TEST_F(CaptureForms, ModularCreateRetriedAfterNoAnswerRepeatsItsRequestId)
{
    // Each of the two held attempts runs into this limit, so it bounds how long the test takes.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(600)};
    ModularCaptureSheet sheet(CaptureContext{}, false, nullptr);
    sheet.show();
    findNamed<QLineEdit>(&sheet, "captureTitle")->setText("Chase invoice");
    QSignalSpy finished(&sheet, &ModularCaptureSheet::saveFinished);
    halvornd.holdReplies(true);
    QStringList ids;
    // Both attempts press the same button on the same sheet with the title untouched, which is the
    // case in which the id has to be kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        halvornd.clearRequests();
        finished.clear();
        findNamed<QPushButton>(&sheet, "createButton")->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        EXPECT_FALSE(finished.first().first().toBool());
        // A held request is recorded once received; a barrier would be held too.
        ASSERT_TRUE(waitUntil([&] { return !requestsFor(halvornd.requestObjects(), "gtd", "create").isEmpty(); }));
        ids << requestsFor(halvornd.requestObjects(), "gtd", "create").first().value("request_id").toString();
        EXPECT_EQ(findNamed<QLabel>(&sheet, "captureError")->text(), L::Capture::taskUnanswered());
    }
    // Two empty ids would also be equal, so the comparison below means something only with this
    // check.
    EXPECT_FALSE(ids.first().isEmpty());
    EXPECT_EQ(ids.first(), ids.last());
    halvornd.holdReplies(false);
    limit.restore();
}

// Escape is each capture sheet's Cancel: it closes an idle sheet without a
// write, and leaves a sheet whose write is still running open, as Cancel does.
TEST_F(CaptureForms, EscapeIsCancelIdleAndRefusedWhileSaving)
{
    // One row for each kind of sheet, so that both go through the same steps. busy() casts the
    // dialog back to its concrete type and may only be given a dialog that the same row opened.
    struct Sheet
    {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<bool(QDialog *)> busy;
    };
    const Sheet sheets[] = {
        {"modular",
         [] {
             // The title is filled in so that pressing Create sends a request in the saving case,
             // and so that Escape meets a sheet with text in the idle one.
             auto sheet = std::make_unique<ModularCaptureSheet>(CaptureContext{}, false, nullptr);
             findNamed<QLineEdit>(sheet.get(), "captureTitle")->setText("Chase invoice");
             return std::unique_ptr<QDialog>(std::move(sheet));
         },
         [](QDialog *sheet) { return static_cast<ModularCaptureSheet *>(sheet)->isBusy(); }},
        {"full",
         [] {
             auto sheet = std::make_unique<GTDCaptureSheet>(GTDCaptureSheet::Options{});
             findNamed<QLineEdit>(sheet.get(), "captureTitle")->setText("Chase invoice");
             return std::unique_ptr<QDialog>(std::move(sheet));
         },
         [](QDialog *sheet) { return static_cast<GTDCaptureSheet *>(sheet)->isBusy(); }},
    };
    for (const Sheet &kind : sheets) {
        // A new sheet for every combination, four in all, so no run inherits a closed or busy
        // dialog.
        for (const bool saving : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (saving ? " while saving" : " idle"));
            std::unique_ptr<QDialog> sheet = kind.open();
            sheet->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
            findNamed<QLineEdit>(sheet.get(), "captureTitle")->setFocus();
            QSignalSpy rejected(sheet.get(), &QDialog::rejected);
            halvornd.clearRequests();
            if (saving) {
                halvornd.holdReplies(true);
                // The modular sheet names its button createButton and the full one primaryButton.
                // findChild() returns null for a name it does not find, which selects the second
                // lookup.
                QPushButton *create = sheet->findChild<QPushButton *>("createButton");
                if (!create)
                    create = findNamed<QPushButton>(sheet.get(), "primaryButton");
                create->click();
                // Waiting until the create has arrived and the sheet reports itself busy makes
                // sure that Escape falls in the middle of the write.
                ASSERT_TRUE(waitUntil([&] { return !requestsFor(halvornd.requestObjects(), "gtd", "create").isEmpty(); }));
                ASSERT_TRUE(kind.busy(sheet.get()));
            }
            QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
            if (!saving) {
                EXPECT_EQ(rejected.count(), 1);
                EXPECT_FALSE(sheet->isVisible());
                EXPECT_TRUE(requestsFor(halvornd.requestObjects(), "gtd", "create").isEmpty());
                continue;
            }
            EXPECT_EQ(rejected.count(), 0);
            EXPECT_TRUE(sheet->isVisible());
            // Releases the answer so that the write ends before the sheet is destroyed, and so
            // that the next kind of sheet starts with replies flowing.
            halvornd.holdReplies(false);
            ASSERT_TRUE(waitUntil([&] { return !kind.busy(sheet.get()); }));
            // The Escape pressed during the write is dropped, not remembered: the sheet does not
            // cancel itself once it is idle.
            EXPECT_EQ(rejected.count(), 0);
        }
    }
}

TEST(ModularCaptureSheet, HeightFollowsTheFieldsShown)
{
    CaptureContext none;
    EXPECT_EQ(ModularCaptureSheet::sizeFor(none), QSize(500, 280));
    CaptureContext all;
    // Despite the variable's name, waiting-for and evergreen keep their defaults here. This is
    // also the one case that expects the wider 560.
    all.showOutcome = all.showDescription = all.showLocation = all.showSchedule = all.showFocus = true;
    EXPECT_EQ(ModularCaptureSheet::sizeFor(all), QSize(560, 700));
    CaptureContext projectDetail;
    projectDetail.showOutcome = projectDetail.showSchedule = projectDetail.showWaitingFor = projectDetail.showFocus = true;
    EXPECT_EQ(ModularCaptureSheet::sizeFor(projectDetail), QSize(500, 560));
    CaptureContext evergreenOnly;
    // Evergreen by itself adds 60 to the bare 280.
    evergreenOnly.showEvergreen = true;
    EXPECT_EQ(ModularCaptureSheet::sizeFor(evergreenOnly), QSize(500, 340));
}

// The picker keeps the number apart from the chip shown for it. 2 has no chip, so None is lit
// while horizon() still returns 2, and the number is lost only when None is clicked.
TEST(CaptureHorizonPicker, NoneIsSelectedForNumbersWithoutAHorizonAndClears)
{
    CaptureHorizonPicker picker;
    picker.setHorizon(2);
    EXPECT_EQ(picker.currentHorizon(), GTDHorizon::none);
    EXPECT_TRUE(picker.chip(GTDHorizon::none)->isSelected());
    EXPECT_EQ(picker.horizon(), 2);
    picker.chip(GTDHorizon::none)->click();
    EXPECT_FALSE(picker.horizon().has_value());
    picker.chip(GTDHorizon::purpose)->click();
    EXPECT_EQ(picker.horizon(), 5);
    // Clicking the chosen chip again leaves it chosen: the value stays 5 and is not toggled off.
    // Only None clears it.
    picker.chip(GTDHorizon::purpose)->click();
    EXPECT_EQ(picker.horizon(), 5);
}

} // namespace
