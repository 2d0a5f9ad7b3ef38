/*
 * Drives the GTDOps writes and the GTDReads lists against a FakeDaemon and checks both ends: the
 * JSON requests that reach the socket and the changes announced through NotificationCenter. A
 * write sends its requests and empties the cached GTD lists on the calling thread, then queues its
 * notification for the main thread, so tests call settle() before they look at what was announced.
 * GTDOps, GTDCache and NotificationCenter are shared by the whole process, so tests that fill the
 * cache or install an editor opener also undo it.
 */
#include "JsonText.h"
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "data/HalvornClient.h"
#include "data/SafeDateParser.h"
#include "data/TaskListReader.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/RequestIds.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// Lets gtest print a change in failure messages. It is found through the argument's type, so it
// must stay outside the anonymous namespace below. An unset id prints as "-" and an empty one as
// nothing, which keeps apart two values that compare as different.
void PrintTo(const GTDChangeInfo &info, std::ostream *os)
{
    *os << gtdChangeTypeText(info.type).toStdString() << " task=" << info.taskId.value_or(QStringLiteral("-")).toStdString()
        << " project=" << info.projectId.value_or(QStringLiteral("-")).toStdString()
        << " area=" << info.areaId.value_or(QStringLiteral("-")).toStdString();
}

namespace {

// Also serves as the default reply for commands that create nothing; those need only its success
// flag.
const QByteArray created = R"({"success":true,"data":{"task_id":"new-1"}})";
const QByteArray failed = R"({"success":false,"error":"nope"})";

// Task dates are sent as a local day, and noon is twelve hours from either midnight, so the day
// sent is plainly the one given here.
QDateTime localNoon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

// An id left out stays unset, which is not equal to an id given as an empty string; the expected
// changes below rely on this difference.
GTDChangeInfo change(GTDChangeType type, std::optional<QString> task = {}, std::optional<QString> project = {},
                     std::optional<QString> area = {})
{
    return GTDChangeInfo{type, std::move(task), std::move(project), std::move(area)};
}

class GTDOpsTest : public ::testing::Test
{
protected:
    // Built before the daemon, so that socketPath() is called with the temporary home already in
    // place.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    // Passed as the owner of the fixture's observer, since NotificationCenter outlives the single
    // test.
    QObject observerOwner;
    // Filled in order of arrival, and only while the main thread handles events.
    QList<GTDChangeInfo> announced;
    QList<int> announcedWithNoObject;
    GTDOps &ops = GTDOps::shared();

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setDefaultReply(created);
        // The checks inside the observer hold for each announcement made in this fixture's tests:
        // no sender object, and a userInfo with "info" as its single entry.
        NotificationCenter::instance().observe(gtdDataDidChange, &observerOwner, [this](const Notification &n) {
            EXPECT_EQ(n.object, nullptr);
            EXPECT_EQ(n.userInfo.size(), 1);
            announced.append(n.userInfo.value(QStringLiteral("info")).value<GTDChangeInfo>());
        });
    }

    // Lets queued main-thread posts arrive.
    void settle()
    {
        // Several passes, so that a call queued while another one runs gets its turn too. This
        // does not wait for work still going on in another thread.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Gives the requests in the order the daemon received them, without their request ids, which
    // the expected texts cannot know. They are compared as JSON objects, so the order of members
    // in those texts does not matter, but the order within arrays does.
    QList<QJsonObject> sent()
    {
        QList<QJsonObject> objects;
        for (const QByteArray &line : daemon.requests())
            objects.append(withoutRequestId(jsonObject(line)));
        return objects;
    }
};

// One write operation with what must come of it: the complete list of requests, in order, and the
// single change announced at the end.
struct WriteCase {
    const char *name;
    std::function<bool(GTDOps &)> run;
    QList<QByteArray> requests;
    GTDChangeInfo change;
};

// `gtd` is the shared instance under its short name.
TEST_F(GTDOpsTest, GtdIsTheSharedInstance)
{
    EXPECT_EQ(&gtd, &GTDOps::shared());
}

// The announced type does not always follow from the command sent. Setting the state DONE sends
// "complete" but announces taskUpdated, archiving announces a deletion, restoring announces an
// update, and moving a project to an area counts as projectUpdated while moving a task is
// taskMoved.
TEST_F(GTDOpsTest, WritesSendExactRequestsAndAnnounceTheirChange)
{
    // setTaskState to NEXT is given no date and fills in the current local day itself, so this one
    // expected request has to be put together at run time.
    const QString today = SafeDateParser::localDayString(QDateTime::currentDateTime());
    const QByteArray nextWithToday =
        QByteArray(R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"NEXT","scheduled":")")
        + today.toUtf8() + R"("}})";
    // Passing QString() as the area and leaving the area out send the same "create" request for a
    // task, but announce different changes: the first carries an empty area id, the second none.
    // DONE and CANCELLED have commands of their own; the update that follows them holds just the
    // task id when no other field was set, because the state has already been dealt with.
    const WriteCase cases[] = {
        {"createTask minimal", [](GTDOps &o) { return o.createTask(QStringLiteral("Buy milk"), QStringLiteral("TODO"), QString(), QString(), QString(), {}, {}, QStringList{}, QString()).has_value(); },
         {R"({"module":"gtd","cmd":"create","params":{"title":"Buy milk","state":"TODO"}})"},
         change(GTDChangeType::taskCreated, QStringLiteral("new-1"), {}, QString())},
        {"createTask full",
         [](GTDOps &o) {
             // Area and project are not part of the "create" request. They follow as two refile
             // requests that use the id from the reply, "new-1", area first. The announced change
             // names the area but not the project, and the last argument ends up as the
             // WAITING_FOR property.
             return o.createTask(QStringLiteral("Call"), QStringLiteral("NEXT"), QStringLiteral("health"),
                                 QStringLiteral("p1"), QStringLiteral("Done"), localNoon(2024, 3, 5),
                                 localNoon(2024, 3, 9), QStringList{QStringLiteral("call")}, QStringLiteral("Ann"))
                 .has_value();
         },
         {R"({"module":"gtd","cmd":"create","params":{"title":"Call","state":"NEXT","outcome":"Done","tags":["call"],"props":{"WAITING_FOR":"Ann"},"scheduled":"2024-03-05","deadline":"2024-03-09"}})",
          R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"new-1","area_id":"health"}})",
          R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"new-1","project_id":"p1"}})"},
         change(GTDChangeType::taskCreated, QStringLiteral("new-1"), {}, QStringLiteral("health"))},
        {"createTask no area given", [](GTDOps &o) { return o.createTask(QStringLiteral("X"), QStringLiteral("TODO")).has_value(); },
         {R"({"module":"gtd","cmd":"create","params":{"title":"X","state":"TODO"}})"},
         change(GTDChangeType::taskCreated, QStringLiteral("new-1"))},
        {"updateTask fields",
         [](GTDOps &o) {
             // A field that is set is sent even when its value is empty: the null description
             // becomes "", focus false becomes "", and an empty tag list becomes []. Fields left
             // unset do not appear, so halvornd can tell "clear this" from "leave this".
             // clearDeadline is sent as an empty deadline.
             GTDOps::TaskUpdate u;
             u.title = QStringLiteral("T");
             u.description = QString();
             u.state = QStringLiteral("WAITING");
             u.focus = false;
             u.tags = QStringList{};
             u.props = QJsonObject{{QStringLiteral("Effort"), QStringLiteral("0:30")}};
             u.scheduled = localNoon(2024, 3, 5);
             u.clearDeadline = true;
             return o.updateTask(QStringLiteral("t1"), u);
         },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","title":"T","description":"","state":"WAITING","focus":"","tags":[],"props":{"Effort":"0:30"},"scheduled":"2024-03-05","deadline":""}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"updateTask empty props and no clears",
         [](GTDOps &o) {
             // Empty props are the exception to that rule: they are left out of the request, as
             // there is no property to write.
             GTDOps::TaskUpdate u;
             u.props = QJsonObject{};
             u.focus = true;
             return o.updateTask(QStringLiteral("t1"), u);
         },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","focus":"t"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"completeTask", [](GTDOps &o) { return o.completeTask(QStringLiteral("t1")); },
         {R"({"module":"gtd","cmd":"complete","params":{"task_id":"t1"}})"},
         change(GTDChangeType::taskCompleted, QStringLiteral("t1"))},
        {"uncompleteTask", [](GTDOps &o) { return o.uncompleteTask(QStringLiteral("t1")); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"TODO"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"toggleTaskComplete of DONE", [](GTDOps &o) { return o.toggleTaskComplete(QStringLiteral("t1"), QStringLiteral("DONE")); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"TODO"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"toggleTaskComplete of NEXT", [](GTDOps &o) { return o.toggleTaskComplete(QStringLiteral("t1"), QStringLiteral("NEXT")); },
         {R"({"module":"gtd","cmd":"complete","params":{"task_id":"t1"}})"},
         change(GTDChangeType::taskCompleted, QStringLiteral("t1"))},
        {"setTaskState DONE", [](GTDOps &o) { return o.setTaskState(QStringLiteral("t1"), QStringLiteral("DONE")); },
         {R"({"module":"gtd","cmd":"complete","params":{"task_id":"t1"}})",
          R"({"module":"gtd","cmd":"update","params":{"task_id":"t1"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"setTaskState CANCELLED", [](GTDOps &o) { return o.setTaskState(QStringLiteral("t1"), QStringLiteral("CANCELLED")); },
         {R"({"module":"gtd","cmd":"cancel","params":{"task_id":"t1"}})",
          R"({"module":"gtd","cmd":"update","params":{"task_id":"t1"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"setTaskState NEXT schedules today", [](GTDOps &o) { return o.setTaskState(QStringLiteral("t1"), QStringLiteral("NEXT")); },
         {nextWithToday}, change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"setTaskState SOMEDAY", [](GTDOps &o) { return o.setTaskState(QStringLiteral("t1"), QStringLiteral("SOMEDAY")); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","state":"SOMEDAY"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"toggleTaskFocus", [](GTDOps &o) { return o.toggleTaskFocus(QStringLiteral("t1"), false); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","focus":"t"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"setTaskFocus off", [](GTDOps &o) { return o.setTaskFocus(QStringLiteral("t1"), false); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","focus":""}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"moveTaskToArea", [](GTDOps &o) { return o.moveTaskToArea(QStringLiteral("t1"), QStringLiteral("work")); },
         {R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"t1","area_id":"work"}})"},
         change(GTDChangeType::taskMoved, QStringLiteral("t1"), {}, QStringLiteral("work"))},
        {"moveTaskToProject", [](GTDOps &o) { return o.moveTaskToProject(QStringLiteral("t1"), QStringLiteral("p1")); },
         {R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"t1","project_id":"p1"}})"},
         change(GTDChangeType::taskMoved, QStringLiteral("t1"), QStringLiteral("p1"))},
        {"moveTaskToProject none", [](GTDOps &o) { return o.moveTaskToProject(QStringLiteral("t1"), QString()); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","project_id":""}})"},
         change(GTDChangeType::taskMoved, QStringLiteral("t1"))},
        {"deleteTask soft", [](GTDOps &o) { return o.deleteTask(QStringLiteral("t1")); },
         {R"({"module":"gtd","cmd":"delete","params":{"task_id":"t1"}})"},
         change(GTDChangeType::taskDeleted, QStringLiteral("t1"))},
        {"deleteTask hard", [](GTDOps &o) { return o.deleteTask(QStringLiteral("t1"), true); },
         {R"({"module":"gtd","cmd":"delete","params":{"task_id":"t1","hard":true}})"},
         change(GTDChangeType::taskDeleted, QStringLiteral("t1"))},
        {"createProject",
         [](GTDOps &o) {
             // A project's deadline keeps its time, sent in UTC as 2024-03-05T23:30:00Z, where a
             // task's would be cut to the day. The empty area is sent but the empty outcome is
             // not. The description goes in a second request as the DESCRIPTION property, under
             // the id the first reply gave.
             return o.createProject(QStringLiteral("Launch"), QString(), QString(), QStringLiteral("Why"),
                                    QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC))
                 .has_value();
         },
         {R"({"module":"gtd","cmd":"create","params":{"title":"Launch","state":"PROJECT","area_id":"","deadline":"2024-03-05T23:30:00Z"}})",
          R"({"module":"gtd","cmd":"update","params":{"task_id":"new-1","props":{"DESCRIPTION":"Why"}}})"},
         change(GTDChangeType::projectCreated, {}, QStringLiteral("new-1"), QString())},
        {"createProject with outcome", [](GTDOps &o) { return o.createProject(QStringLiteral("L"), QStringLiteral("work"), QStringLiteral("Shipped")).has_value(); },
         {R"({"module":"gtd","cmd":"create","params":{"title":"L","state":"PROJECT","area_id":"work","outcome":"Shipped"}})"},
         change(GTDChangeType::projectCreated, {}, QStringLiteral("new-1"), QStringLiteral("work"))},
        {"updateProject",
         [](GTDOps &o) {
             // Unlike createProject, an update sends the description as a plain member beside the
             // title and not as a property. The project's id travels under the name task_id.
             GTDOps::ProjectUpdate u;
             u.title = QStringLiteral("P");
             u.focus = true;
             u.description = QStringLiteral("D");
             u.clearDeadline = true;
             return o.updateProject(QStringLiteral("p1"), u);
         },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","title":"P","focus":"t","description":"D","deadline":""}})"},
         change(GTDChangeType::projectUpdated, {}, QStringLiteral("p1"))},
        {"updateProject deadline",
         [](GTDOps &o) {
             // With both members set, only one deadline may reach the request, so the order in
             // which the operation looks at them matters.
             GTDOps::ProjectUpdate u;
             u.deadline = QDateTime(QDate(2025, 1, 2), QTime(8, 0), Qt::UTC);
             u.clearDeadline = true; // a given deadline wins
             return o.updateProject(QStringLiteral("p1"), u);
         },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","deadline":"2025-01-02T08:00:00Z"}})"},
         change(GTDChangeType::projectUpdated, {}, QStringLiteral("p1"))},
        {"completeProject", [](GTDOps &o) { return o.completeProject(QStringLiteral("p1")); },
         {R"({"module":"gtd","cmd":"complete","params":{"task_id":"p1"}})"},
         change(GTDChangeType::projectCompleted, {}, QStringLiteral("p1"))},
        {"toggleProjectFocus", [](GTDOps &o) { return o.toggleProjectFocus(QStringLiteral("p1"), true); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","focus":""}})"},
         change(GTDChangeType::projectUpdated, {}, QStringLiteral("p1"))},
        {"setProjectFocus", [](GTDOps &o) { return o.setProjectFocus(QStringLiteral("p1"), true); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","focus":"t"}})"},
         change(GTDChangeType::projectUpdated, {}, QStringLiteral("p1"))},
        {"moveProjectToArea", [](GTDOps &o) { return o.moveProjectToArea(QStringLiteral("p1"), QStringLiteral("home")); },
         {R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"p1","area_id":"home"}})"},
         change(GTDChangeType::projectUpdated, {}, QStringLiteral("p1"), QStringLiteral("home"))},
        {"deleteProject hard", [](GTDOps &o) { return o.deleteProject(QStringLiteral("p1"), true); },
         {R"({"module":"gtd","cmd":"delete","params":{"task_id":"p1","hard":true}})"},
         change(GTDChangeType::projectDeleted, {}, QStringLiteral("p1"))},
        {"deleteProject soft", [](GTDOps &o) { return o.deleteProject(QStringLiteral("p1")); },
         {R"({"module":"gtd","cmd":"delete","params":{"task_id":"p1"}})"},
         change(GTDChangeType::projectDeleted, {}, QStringLiteral("p1"))},
        {"archiveTask", [](GTDOps &o) { return o.archiveTask(QStringLiteral("t1")); },
         {R"({"module":"gtd","cmd":"archive_task","params":{"task_id":"t1"}})"},
         change(GTDChangeType::taskDeleted, QStringLiteral("t1"))},
        {"archiveProject", [](GTDOps &o) { return o.archiveProject(QStringLiteral("p1")); },
         {R"({"module":"gtd","cmd":"archive_project","params":{"task_id":"p1"}})"},
         change(GTDChangeType::projectDeleted, {}, QStringLiteral("p1"))},
        {"restoreFromArchive", [](GTDOps &o) { return o.restoreFromArchive(QStringLiteral("a1")); },
         {R"({"module":"gtd","cmd":"restore_from_archive","params":{"task_id":"a1"}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("a1"))},
        {"setTaskProperty", [](GTDOps &o) { return o.setTaskProperty(QStringLiteral("t1"), QStringLiteral("Effort"), QStringLiteral("1:00")); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"t1","props":{"Effort":"1:00"}}})"},
         change(GTDChangeType::taskUpdated, QStringLiteral("t1"))},
        {"setProjectEvergreen", [](GTDOps &o) { return o.setProjectEvergreen(QStringLiteral("p1"), true); },
         {R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","props":{"EVERGREEN":"t"}}})"},
         change(GTDChangeType::projectUpdated, {}, QStringLiteral("p1"))},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The daemon and the observer keep gathering over the whole loop, so both are emptied to
        // make the counts below belong to this case alone.
        daemon.clearRequests();
        announced.clear();
        EXPECT_TRUE(c.run(ops));
        const QList<QJsonObject> requests = sent();
        // Must stop here on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(requests.size(), c.requests.size());
        for (int i = 0; i < requests.size(); ++i)
            EXPECT_EQ(requests[i], jsonObject(c.requests[i])) << "request " << i;
        // The change was only queued when the operation returned.
        settle();
        ASSERT_EQ(announced.size(), 1);
        EXPECT_EQ(announced.first(), c.change);
    }
}

// With every reply a failure, an operation must return false or no id, send nothing after its
// first request, and announce nothing.
TEST_F(GTDOpsTest, FailuresAnnounceNothingAndStopEarly)
{
    daemon.setDefaultReply(failed);
    struct Case {
        const char *name;
        std::function<bool(GTDOps &)> run;
        // How many requests may go out before the operation gives up. Several of these cases would
        // send two or more if halvornd agreed.
        int requests;
    };
    const Case cases[] = {
        {"complete", [](GTDOps &o) { return o.completeTask(QStringLiteral("t1")); }, 1},
        {"DONE stops after complete", [](GTDOps &o) { return o.setTaskState(QStringLiteral("t1"), QStringLiteral("DONE")); }, 1},
        {"CANCELLED stops after cancel",
         [](GTDOps &o) {
             // The title would travel in the update that follows "cancel". As the cancel fails,
             // that update is not sent and the title stays unwritten as well.
             GTDOps::TaskUpdate u;
             u.state = QStringLiteral("CANCELLED");
             u.title = QStringLiteral("x");
             return o.updateTask(QStringLiteral("t1"), u);
         },
         1},
        {"createTask", [](GTDOps &o) { return o.createTask(QStringLiteral("X"), QStringLiteral("TODO"), QStringLiteral("a")).has_value(); }, 1},
        {"createProject", [](GTDOps &o) { return o.createProject(QStringLiteral("X"), QStringLiteral("a"), {}, QStringLiteral("d")).has_value(); }, 1},
        {"move", [](GTDOps &o) { return o.moveTaskToProject(QStringLiteral("t1"), QString()); }, 1},
        {"delete", [](GTDOps &o) { return o.deleteProject(QStringLiteral("p1")); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clearRequests();
        EXPECT_FALSE(c.run(ops));
        EXPECT_EQ(daemon.requests().size(), c.requests);
    }
    // Looked at once for all cases: announced is not cleared in the loop, so a change from any of
    // them would still be in it.
    settle();
    EXPECT_TRUE(announced.isEmpty());
}

// Fixes the wording and the order of the log lines: four writes that succeed, then two that fail
// after the default reply is switched.
TEST_F(GTDOpsTest, LogLines)
{
    LogCapture capture;
    ops.deleteTask(QStringLiteral("t1"));
    ops.moveTaskToArea(QStringLiteral("t1"), QStringLiteral("work"));
    ops.setTaskProperty(QStringLiteral("t1"), QStringLiteral("Effort"), QStringLiteral("1:00"));
    ops.createTask(QStringLiteral("Buy"), QStringLiteral("TODO"));
    daemon.setDefaultReply(failed);
    ops.setTaskProperty(QStringLiteral("t1"), QStringLiteral("Effort"), QStringLiteral("1:00"));
    ops.setProjectFocus(QStringLiteral("p1"), true);
    settle();
    // The notifyChange line is written during the call, right after the success line. The
    // "Actually posting" lines come from the queued step, so all four stand at the end, once
    // settle() lets them run. The two failed writes add neither kind.
    const QStringList expected{
        "[GTDOps] deleteTask success: t1 (hard: false)",
        "[GTDOps] notifyChange posting .gtdDataDidChange for: taskDeleted",
        "[GTDOps] moveTaskToArea called: taskId=t1, areaId=work",
        "[GTDOps] moveTaskToArea success: t1 -> work",
        "[GTDOps] notifyChange posting .gtdDataDidChange for: taskMoved",
        "[GTDOps] setTaskProperty success: t1.Effort = 1:00",
        "[GTDOps] notifyChange posting .gtdDataDidChange for: taskUpdated",
        "[GTDOps] createTask success: new-1 - Buy",
        "[GTDOps] notifyChange posting .gtdDataDidChange for: taskCreated",
        "[GTDOps] setTaskProperty failed: t1.Effort",
        "[GTDOps] setProjectFocus failed: p1",
        "[GTDOps] Actually posting notification now",
        "[GTDOps] Actually posting notification now",
        "[GTDOps] Actually posting notification now",
        "[GTDOps] Actually posting notification now",
    };
    QStringList lines;
    for (const QString &line : LogCapture::lines()) {
        // Other parts log during these calls too, so only lines with the GTDOps prefix are
        // compared.
        if (line.startsWith(QLatin1String("[GTDOps]")))
            lines << line;
    }
    // Joined into one string so that a mismatch shows the whole log and not just two differing
    // sizes.
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(GTDOpsTest, CreateNeedsATaskIdInTheReply)
{
    // All four replies report success but hold no usable id: it is absent, a number, in data that
    // is a bare string, or there is no data at all.
    const QByteArray replies[] = {R"({"success":true,"data":{}})", R"({"success":true,"data":{"task_id":7}})",
                                  R"({"success":true,"data":"new-1"})", R"({"success":true})"};
    for (const QByteArray &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        daemon.setDefaultReply(reply);
        daemon.clearRequests();
        // The area is given on purpose: with an id in the reply it would cause a second request.
        EXPECT_FALSE(ops.createTask(QStringLiteral("X"), QStringLiteral("TODO"), QStringLiteral("area")));
        EXPECT_EQ(daemon.requests().size(), 1); // no refile follows
    }
    settle();
    EXPECT_TRUE(announced.isEmpty());
}

// Once the task exists, its id is the result. A refile that fails afterwards is neither reported
// to the caller nor a reason to skip the next one or the announcement.
TEST_F(GTDOpsTest, FollowUpFailuresDoNotChangeTheResult)
{
    // The reply set for "create" goes before the default, so the create succeeds and both refile
    // requests fail.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("create"), created);
    daemon.setDefaultReply(failed);
    EXPECT_EQ(ops.createTask(QStringLiteral("X"), QStringLiteral("TODO"), QStringLiteral("a"), QStringLiteral("p")),
              QStringLiteral("new-1"));
    // The create, the refile to the area and the refile to the project; the last is sent although
    // the one before it failed.
    EXPECT_EQ(daemon.requests().size(), 3);
    settle();
    EXPECT_EQ(announced.size(), 1);
}

// Observers read the lists again when told of a change. If the cache were emptied after the
// notification, they could get the old lists back, so the order is checked from inside an
// observer.
TEST_F(GTDOpsTest, CacheIsEmptiedBeforeTheNotificationArrives)
{
    GTDCache &cache = GTDCache::shared();
    // A stored empty array still counts as present, as the check of the calendar entry at the end
    // shows, so the contents do not matter here.
    cache.set(QStringLiteral("gtd:tasks"), QJsonArray{}, 60);
    cache.set(QStringLiteral("gtd:config:areas"), QJsonArray{}, 60);
    // Not GTD data: a write must leave this entry alone.
    cache.set(QStringLiteral("bridge:calendar:14:14"), QJsonArray{}, 60);
    bool emptiedFirst = false;
    QObject owner;
    NotificationCenter::instance().observe(gtdDataDidChange, &owner, [&](const Notification &) {
        // Evaluated at the moment of delivery. Looking at the cache after settle() would not show
        // which of the two steps came first.
        emptiedFirst = !cache.get(QStringLiteral("gtd:tasks")) && !cache.get(QStringLiteral("gtd:config:areas"));
    });
    ASSERT_TRUE(ops.completeTask(QStringLiteral("t1")));
    // Emptied on the calling thread before the operation returned.
    EXPECT_FALSE(cache.get(QStringLiteral("gtd:tasks")));
    EXPECT_TRUE(announced.isEmpty()); // posted later, on the main thread
    settle();
    EXPECT_TRUE(emptiedFirst);
    EXPECT_TRUE(cache.get(QStringLiteral("bridge:calendar:14:14")));
    // The calendar entry is still there and would otherwise be carried over to later tests in the
    // same process.
    cache.clear();
}

// Whichever thread does the writing, observers must be called on the main thread, where they can
// touch objects that live there.
TEST_F(GTDOpsTest, WriteFromAnotherThreadIsAnnouncedOnTheMainThread)
{
    QThread *observedOn = nullptr;
    QObject owner;
    NotificationCenter::instance().observe(gtdDataDidChange, &owner,
                                           [&](const Notification &) { observedOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create([this] { ops.completeTask(QStringLiteral("t1")); }));
    worker->start();
    // Blocks the main thread, so the notification cannot be delivered there before the wait below
    // runs the event loop.
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return observedOn != nullptr; }, 2000));
    EXPECT_EQ(observedOn, QCoreApplication::instance()->thread());
    // Announces without sending a request, and the change carries no ids because it stands for no
    // single item.
    ops.notifyBulkChange();
    settle();
    // One change from the worker's write and one from the bulk call; the fixture's observer
    // receives both.
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced.last(), change(GTDChangeType::bulkChange));
}

TEST_F(GTDOpsTest, ListReadsBuildRecords)
{
    // Lists kept by an earlier test would be returned in place of the replies set up here, and the
    // request count at the end would be off.
    GTDCache::shared().clear();
    // The tasks of p1 can be told in two ways: t1 has a project_id, and t2 only the PROJECT
    // property. p1 names itself as its project but is the project, so it must not be listed among
    // its own tasks, and t3 belongs elsewhere.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), QByteArray(R"({"success":true,"data":[
        {"task_id":"p1","state":"PROJECT","project_id":"p1","title":"Launch"},
        {"task_id":"t1","state":"NEXT","project_id":"p1","file":"/h/Documents/GTD/Inbox.org"},
        {"task_id":"t2","state":"TODO","properties":{"PROJECT":"p1"}},
        {"task_id":"t3","state":"TODO","project_id":"p2"}]})"));
    // The progress mark "[1/2]" is to be cut from the title, and with no area_id present the
    // "area" member supplies the area.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("projects"),
                    QByteArray(R"({"success":true,"data":[{"task_id":"p1","title":"Launch [1/2]","area":"Work"}]})"));
    daemon.setReply(QStringLiteral("config"), QStringLiteral("areas"),
                    QByteArray(R"({"success":true,"data":[{"id":"b","sort_order":2},{"id":"a","sort_order":1}]})"));
    // Makes getInboxTasks fall back to the full task list, from which it picks by file: only t1
    // lies in Inbox.org.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("inbox_tasks"), failed);

    // A halvornd that names no files in its list: each read gives the whole
    // list again, the same records.
    EXPECT_EQ(GTDReads::listTasks(), GTDReads::listTasks());
    const QList<TaskItem> projectTasks = GTDReads::getProjectTasks(QStringLiteral("p1"));
    ASSERT_EQ(projectTasks.size(), 2);
    EXPECT_EQ(projectTasks[0].taskId, QStringLiteral("t1"));
    EXPECT_EQ(projectTasks[1].taskId, QStringLiteral("t2"));

    const QList<ProjectOption> projects = GTDReads::listProjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].title, QStringLiteral("Launch"));
    EXPECT_EQ(projects[0].areaId, QStringLiteral("Work"));

    // b has sort_order 2 and a has 1, so sorting would put a first; this read leaves the order as
    // it is.
    const QList<AreaOption> areas = GTDReads::listAreas();
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0].id, QStringLiteral("b")); // the reply's order

    const QList<TaskItem> inbox = GTDReads::getInboxTasks();
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].taskId, QStringLiteral("t1"));

    // The areas came from config "areas" with action "list"; every task list
    // read asked halvornd (no list is kept without stamps to check it by).
    int taskReads = 0;
    bool sawAreasList = false;
    for (const QJsonObject &request : sent()) {
        if (request.value(QStringLiteral("cmd")) == QLatin1String("tasks"))
            ++taskReads;
        if (request == jsonObject(R"({"module":"config","cmd":"areas","params":{"action":"list"}})"))
            sawAreasList = true;
    }
    // Two from comparing listTasks with itself, one from getProjectTasks, and one from
    // getInboxTasks after its own command failed.
    EXPECT_EQ(taskReads, 4);
    EXPECT_TRUE(sawAreasList);
    // The task list and the projects in the compact form, with the members the records read.
    EXPECT_TRUE(sent().contains(jsonObject(TaskListReader::request(QHash<QString, QString>()).toJson())));
    EXPECT_TRUE(sent().contains(jsonObject(R"({"module":"gtd","cmd":"projects","params":{"fields":)"
                                           R"(["task_id","id","title","state","area","area_id","file","line","project",)"
                                           R"("properties.EVERGREEN"]}})")));
    // The command was tried before the fallback, and it is sent without any params.
    EXPECT_TRUE(sent().contains(jsonObject(R"({"module":"gtd","cmd":"inbox_tasks"})")));

    // halvornd's own inbox list, when it answers, is taken as it is.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("inbox_tasks"),
                    QByteArray(R"({"success":true,"data":[{"task_id":"i1"},{"task_id":"i2"}]})"));
    // Neither record has a file, so the filter used in the fallback would have dropped both.
    const QList<TaskItem> ownInbox = GTDReads::getInboxTasks();
    ASSERT_EQ(ownInbox.size(), 2);
    EXPECT_EQ(ownInbox[1].taskId, QStringLiteral("i2"));

    daemon.setDefaultReply(failed);
    // "tasks" has a reply of its own, which the new default does not replace, so it has to be set
    // to fail separately. A failed read then gives an empty list, not the records read before.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), failed);
    EXPECT_TRUE(GTDReads::listTasks(true).isEmpty());
    GTDCache::shared().clear();
}

} // namespace

namespace {

// The opener is a static of GTDOps, set from outside, so openInEditor can be tested without
// starting an editor: it hands the path and the line on unchanged.
TEST(GTDOpsEditor, OpensThroughTheInstalledOpener)
{
    GTDOps::shared().openInEditor(QStringLiteral("/tmp/x.org"), 3); // none installed: nothing happens
    QString file;
    qint64 line = 0;
    GTDOps::setEditorOpener([&](const QString &f, qint64 l) {
        file = f;
        line = l;
    });
    GTDOps::shared().openInEditor(QStringLiteral("/g/Inbox.org"), 12);
    // Must be removed before the test ends, because the lambda holds references to the locals file
    // and line, while the installed opener would stay for the rest of the process.
    GTDOps::setEditorOpener({});
    EXPECT_EQ(file, QStringLiteral("/g/Inbox.org"));
    EXPECT_EQ(line, 12);
}

} // namespace
