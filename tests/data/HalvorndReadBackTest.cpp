/*
 * Starts halvornd in a temporary home that holds a small GTD tree, then checks what the client's
 * readers and models make of its replies. The fixture writes the org files first, starts the
 * daemon on them and clears the shared GTDCache around each test. Most reads go through the cached
 * client or the helpers GTDReads, GTDDataService and GTDDataLoader; references are asked for
 * through HalvornClient. Tests that change something write through GTDOps or HalvornClient and
 * then read again, so they also show that no stale rows are served. Times stand in the org files
 * as Copenhagen wall clock and are compared as UTC instants.
 */
#include "support/QtPrinters.h"
#include "TimeZoneScope.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDCache.h"
#include "data/GTDDataLoader.h"
#include "data/GTDDataService.h"
#include "data/GTDEffort.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "data/AreaOption.h"
#include "data/GTDReferenceModel.h"
#include "data/GTDTaskModel.h"
#include "data/HalvornClient.h"
#include "data/ProjectOption.h"
#include "data/SafeDateParser.h"
#include "data/TaskItem.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// A small GTD tree: an inbox with a plain heading and a task, and one
// project with two tasks in the default "work" area's folder.
const char inbox[] = "* Buy milk\n"
                     "* TODO Call dentist\n"
                     "  SCHEDULED: <2026-03-05 Thu 14:30>\n";

// The ids tie the expected rows to these headings, so a change here must be carried into the
// counts and ids the tests compare. The deadline has no time of day, unlike the 14:30 of the inbox
// task, so the two together cover both kinds of org timestamp.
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

// Member order matters. The zone is set before the daemon is started in SetUp, and since members
// go in reverse order, the daemon object is destroyed while the home and the zone are still in
// place.
class HalvorndReadBack : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"}; // the daemon inherits it
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;

    // The tree has to be on disk before the daemon starts. A failed ASSERT here makes gtest skip
    // the test body but still run TearDown, so no test runs against a daemon that did not come up.
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/launch.org"), launch));
        // An empty archive is what lets the loader test expect no archived rows;
        // ArchivedRowsAfterAnArchive writes its own entry over it.
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        // Client and daemon must agree on the socket, or the requests below would not reach the
        // daemon started here.
        ASSERT_EQ(HalvornClient::socketPath(), daemon->socketPath());
        // The cache is shared by the whole process, so rows left by an earlier test could
        // otherwise answer the first read of this one.
        GTDCache::shared().clear();
    }
    void TearDown() override { GTDCache::shared().clear(); }

    // Expected instants are given in UTC. In early March Copenhagen is one hour ahead, so 14:30 on
    // 5 March in the file is utc(2026, 3, 5, 13, 30).
    static QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
    }

    // Gives a copy of the first item whose title matches exactly, or nullopt. The titles in the
    // tree are all different, so the first match is the only one; callers assert the result before
    // they read through it.
    static std::optional<TaskItem> item(const QList<TaskItem> &items, const QString &title)
    {
        for (const TaskItem &t : items) {
            if (t.title == title)
                return t;
        }
        return std::nullopt;
    }
};

// Each row is parsed into both TaskItem and GTDTaskModel, as both are built from the same JSON and
// have to agree on ids and times.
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
    // Neither value is written on the task itself: the project is the heading above it, and the
    // area follows from the Areas/Work folder the file lies in.
    EXPECT_EQ(copy->projectId, QStringLiteral("proj-1"));
    EXPECT_EQ(copy->areaId, QStringLiteral("work"));
    EXPECT_EQ(copy->deadline, utc(2026, 3, 4, 23, 0)); // local midnight in Copenhagen
    // The heading is the sixth line of launch.org; anything above 1 shows that the row points past
    // the project's own heading on the first line.
    EXPECT_GT(copy->line, 1);

    const auto dentist = item(items, QStringLiteral("Call dentist"));
    ASSERT_TRUE(dentist);
    EXPECT_EQ(dentist->scheduled, utc(2026, 3, 5, 13, 30));
    // Only the end of the path is compared, because the part before it is the temporary home.
    EXPECT_TRUE(dentist->file.endsWith(QLatin1String("/Documents/GTD/Inbox.org")));

    // The same rows seen through the other model. The check on copy above has already shown that a
    // row with the id task-1 is among them.
    for (const GTDTaskModel &m : models) {
        if (m.taskId == QLatin1String("task-1")) {
            EXPECT_EQ(m.id, QStringLiteral("task-1"));
            EXPECT_EQ(m.effort, QStringLiteral("1:30"));
            // One hour and thirty minutes: 1 * 60 + 30 = 90.
            EXPECT_EQ(GTDEffort::parseToMinutes(*m.effort), 90);
            EXPECT_EQ(m.projectName, QStringLiteral("Launch site"));
            EXPECT_EQ(m.deadline, utc(2026, 3, 4, 23, 0));
        }
        if (m.taskId == QLatin1String("proj-1")) {
            // The project heading comes back as a row of the task list too, under its own id, with
            // its FOCUS property read as a flag.
            EXPECT_TRUE(m.isFocus);
        }
    }
    // The project's own heading is left out of its tasks.
    const QList<TaskItem> projectTasks = GTDReads::getProjectTasks(QStringLiteral("proj-1"));
    // The DONE task counts as well: task-1 and task-2 make the two.
    ASSERT_EQ(projectTasks.size(), 2);
}

TEST_F(HalvorndReadBack, Projects)
{
    const QList<GTDProjectModel> projects = GTDDataService::fetchProjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].id, QStringLiteral("proj-1"));
    // Two tasks, one of them DONE, in line with the [1/2] on the heading.
    EXPECT_EQ(projects[0].taskCount, 2);
    EXPECT_EQ(projects[0].completedCount, 1);
    // The title of the one NEXT heading under the project.
    EXPECT_EQ(projects[0].nextAction, QStringLiteral("Write copy"));
    EXPECT_TRUE(projects[0].isFocus);
    EXPECT_EQ(projects[0].areaId, QStringLiteral("work"));

    // The same project as a ProjectOption, read through GTDReads, must carry the same title and
    // area.
    const QList<ProjectOption> options = GTDReads::listProjects();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].title, QStringLiteral("Launch site"));
    EXPECT_EQ(options[0].areaId, QStringLiteral("work"));
}

TEST_F(HalvorndReadBack, Areas)
{
    const QList<GTDAreaModel> areas = GTDDataService::fetchAreas();
    // The tree configures no areas, so they are the daemon's own. Only a minimum is asserted, and
    // that is enough for the order check below to compare at least one pair.
    ASSERT_GE(areas.size(), 2);
    // Starts at 1 so that each area has one before it to compare with; equal sort orders are
    // allowed.
    for (int i = 1; i < areas.size(); ++i)
        EXPECT_LE(areas[i - 1].sortOrder, areas[i].sortOrder);
    // Without this flag a list that lacks the work area would pass, since the checks inside the
    // loop would simply not run.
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
    const QList<TaskItem> inboxItems = GTDReads::getInboxTasks();
    QStringList titles;
    for (const TaskItem &t : inboxItems)
        titles << t.title;
    // Both the set and the order are checked: the items come in the order of Inbox.org. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call dentist")}));
}

TEST_F(HalvorndReadBack, ConfigGet)
{
    const auto config = CachedHalvornClient::config();
    ASSERT_TRUE(config);
    // Only the presence of the key is checked, as its value depends on the temporary home.
    EXPECT_TRUE(config->value(QStringLiteral("paths")).toObject().contains(QStringLiteral("gtd_root")));
}

TEST_F(HalvorndReadBack, ConfigAreasList)
{
    const QList<AreaOption> areas = GTDReads::listAreas();
    QStringList ids;
    for (const AreaOption &area : areas)
        ids << area.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("work")));
    EXPECT_TRUE(ids.contains(QStringLiteral("personal")));
    // The contains checks above report a missing work area, which this loop would pass over
    // without a word.
    for (const AreaOption &area : areas) {
        if (area.id == QLatin1String("work")) {
            EXPECT_EQ(area.name, QStringLiteral("Work"));
            EXPECT_EQ(area.dir, QStringLiteral("Areas/Work"));
            EXPECT_NE(area.sortOrder, 999);
        }
    }
}

// The loader's combined reads, whole and for one area.
TEST_F(HalvorndReadBack, DataLoaderCombinesTheCachedReads)
{
    const GTDDataLoader::AllData all = GTDDataLoader::loadAll(true).result();
    // Two inbox items, the project heading and its two tasks, the DONE one included: 2 + 1 + 2 =
    // 5.
    EXPECT_EQ(all.tasks.size(), 5);
    ASSERT_EQ(all.projects.size(), 1);
    // The loader hands on the daemon's rows as JSON and not as models, so the id is read by its
    // key.
    EXPECT_EQ(all.projects.at(0).toObject().value("id").toString(), "proj-1");
    ASSERT_TRUE(all.config.has_value());
    EXPECT_TRUE(all.config->contains("areas"));
    EXPECT_TRUE(all.archived.isEmpty());

    const GTDDataLoader::AreaData work = GTDDataLoader::loadAreaData(QStringLiteral("work")).result();
    EXPECT_EQ(work.tasks.size(), 3); // the project and its two tasks
    EXPECT_EQ(work.projects.size(), 1);
    // An area id that matches nothing gives empty lists, not an error, so the caller needs no
    // special case for it.
    const GTDDataLoader::AreaData none = GTDDataLoader::loadAreaData(QStringLiteral("no-such-area")).result();
    EXPECT_TRUE(none.tasks.isEmpty());
    EXPECT_TRUE(none.projects.isEmpty());
    EXPECT_TRUE(none.calendarEvents.isEmpty()); // no bridge running: an empty calendar
}

TEST_F(HalvorndReadBack, CompletedTaskReadsBackAfterTheWrite)
{
    // Without this first read there would be nothing stale in the cache, and the read after the
    // write could not show that the write cleared it.
    ASSERT_TRUE(CachedHalvornClient::tasks()); // fills the cache
    ASSERT_TRUE(GTDOps::shared().completeTask(QStringLiteral("task-1")));
    // The write emptied the cache, so this read goes to halvornd.
    const auto copy = item(GTDReads::listTasks(), QStringLiteral("Write copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->state, QStringLiteral("DONE"));
    EXPECT_EQ(copy->taskId, QStringLiteral("task-1"));
    // The change must reach the org file itself, where NEXT becomes DONE and the rest of the
    // heading line stays as it was.
    EXPECT_TRUE(home.readFile(QStringLiteral("Documents/GTD/Areas/Work/launch.org")).contains("** DONE Write copy"));
    // Lets whatever the operation queued for this thread run while the fixture still stands.
    QCoreApplication::processEvents();
}

// Archived entries as the area dashboard's velocity reads them: the rows of
// gtd/archived through the read cache, after an archive made by GTDOps.
TEST_F(HalvorndReadBack, ArchivedRowsAfterAnArchive)
{
    // An entry the sections panel archived itself: CLOSED is its archive time.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"),
                               "\n* DONE Pay rent\nCLOSED: [2026-03-05 Thu 10:12]\n"
                               ":PROPERTIES:\n:ARCHIVE_FROM: Launch site\n:END:\n"));
    // Fills the cache with the one hand-written row, so that a stale answer after the archive
    // would show up as a size of 1 and not 2.
    ASSERT_TRUE(CachedHalvornClient::archived()); // fills the cache
    ASSERT_TRUE(GTDOps::shared().archiveTask(QStringLiteral("task-2")));
    QCoreApplication::processEvents();
    // The write emptied the cache, so this read goes to halvornd.
    const auto rows = CachedHalvornClient::archived();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    const QJsonObject host = rows->at(0).toObject(); // newest first
    EXPECT_EQ(host.value(QStringLiteral("task_id")).toString(), QStringLiteral("task-2"));
    EXPECT_EQ(host.value(QStringLiteral("state")).toString(), QStringLiteral("DONE"));
    EXPECT_EQ(host.value(QStringLiteral("area_id")).toString(), QStringLiteral("work"));
    EXPECT_EQ(host.value(QStringLiteral("project")).toString(), QStringLiteral("Launch site"));
    const auto completed = parseISO8601(host.value(QStringLiteral("completed_at")).toString());
    ASSERT_TRUE(completed); // stamped when archived, as it had no CLOSED
    // The time was stamped while the test ran, so it can't be compared exactly; two minutes either
    // way leave room for a slow machine.
    EXPECT_LE(qAbs(completed->secsTo(QDateTime::currentDateTimeUtc())), 120);
    const QJsonObject rent = rows->at(1).toObject();
    // CLOSED says 10:12 Copenhagen time, which is 09:12 UTC.
    EXPECT_EQ(parseISO8601(rent.value(QStringLiteral("archived_at")).toString()), utc(2026, 3, 5, 9, 12));
    // The entry written above has no property naming who archived it, yet the reply fills this
    // field for it.
    EXPECT_EQ(rent.value(QStringLiteral("archived_by")).toString(), QStringLiteral("tarsel"));
    // The archived task is gone from the task list and from its project.
    EXPECT_FALSE(item(GTDReads::listTasks(true), QStringLiteral("Pick host")));
    // Only task-1 is left in the project.
    EXPECT_EQ(GTDReads::getProjectTasks(QStringLiteral("proj-1")).size(), 1);

    // Restored: back in its project, out of the archive.
    ASSERT_TRUE(GTDOps::shared().restoreFromArchive(QStringLiteral("task-2")));
    QCoreApplication::processEvents();
    // Pay rent stays behind; restoring takes out just the entry with the given id.
    EXPECT_EQ(CachedHalvornClient::archived()->size(), 1);
    const auto host2 = item(GTDReads::listTasks(), QStringLiteral("Pick host"));
    ASSERT_TRUE(host2);
    // Archiving must keep enough of the origin for the task to return under the same project and
    // not just somewhere in the tree.
    EXPECT_EQ(host2->projectId, QStringLiteral("proj-1"));
}

// References as the References screen reads them: the reply of gtd/references
// built into GTDReferenceModel, and the inbox count of the References badge.
std::optional<GTDReferenceModel> referenceById(const QString &refId)
{
    // Asks through HalvornClient and not the cached client, so each call sees the state after the
    // latest change.
    const auto data = HalvornClient::query(HalvornRequest::references());
    // No reply looks the same to the caller as an unknown id.
    if (!data)
        return std::nullopt;
    // Qt turns a missing or mistyped value into an empty object or array, so a reply of another
    // shape ends as nullopt too.
    for (const QJsonValue &r : data->toObject().value(QStringLiteral("references")).toArray()) {
        const GTDReferenceModel model = GTDReferenceModel::fromJson(r.toObject());
        if (model.refId == refId)
            return model;
    }
    return std::nullopt;
}

TEST_F(HalvorndReadBack, ReferenceModel)
{
    // References are read from the file on each request: no restart needed.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/References.org"),
                               "* Insurance policy :home:paper:\n"
                               ":PROPERTIES:\n"
                               ":ID: ref-1\n"
                               ":REF_TYPE: file\n"
                               ":REF_URI: file:///nowhere/policy.pdf\n"
                               ":REF_STATUS: filed\n"
                               ":AREA: work\n"
                               ":PROJECT: proj-1\n"
                               ":REF_TASKS: task-1 task-2\n"
                               ":REF_METADATA: {\"pages\":12}\n"
                               ":CREATED: [2026-03-05 Thu 10:12]\n"
                               ":MODIFIED: [2026-03-06 Fri 09:00]\n"
                               ":BROKEN: t\n"
                               ":BROKEN_REASON: File not found\n"
                               ":END:\n"
                               "Policy number 42.\n"
                               "* Loose thought\n"));
    const auto policy = referenceById(QStringLiteral("ref-1"));
    ASSERT_TRUE(policy);
    EXPECT_EQ(policy->id, QStringLiteral("ref-1"));
    EXPECT_EQ(policy->type, GTDReferenceType::file);
    EXPECT_EQ(policy->title, QStringLiteral("Insurance policy"));
    EXPECT_EQ(policy->uri, QStringLiteral("file:///nowhere/policy.pdf"));
    // The text below the drawer, without its final line break.
    EXPECT_EQ(policy->content, QStringLiteral("Policy number 42."));
    EXPECT_EQ(policy->status, GTDReferenceStatus::filed);
    EXPECT_EQ(policy->tags, (QStringList{QStringLiteral("home"), QStringLiteral("paper")}));
    // The three properties AREA, PROJECT and REF_TASKS come together in one value; the task ids
    // are split at the space.
    EXPECT_EQ(policy->links, (GTDReferenceLinks{QStringLiteral("work"), QStringLiteral("proj-1"),
                                                {QStringLiteral("task-1"), QStringLiteral("task-2")}}));
    EXPECT_EQ(policy->metadata.value(QStringLiteral("pages")).toInt(), 12);
    // Local Copenhagen wall clock in the file, the same instant in the model.
    EXPECT_EQ(policy->createdAt, utc(2026, 3, 5, 9, 12));
    // 09:00 in Copenhagen is 08:00 UTC.
    EXPECT_EQ(policy->modifiedAt, utc(2026, 3, 6, 8, 0));
    // The drawer holds no access time, so the field stays unset and does not fall back to the
    // created or modified time.
    EXPECT_FALSE(policy->accessedAt);
    EXPECT_TRUE(policy->isBroken);
    EXPECT_EQ(policy->brokenReason, QStringLiteral("File not found"));
    // The reference is linked to an area, a project and a task list at once, yet the subtitle
    // names only the project, followed by the tags.
    EXPECT_EQ(policy->displaySubtitle(), QString::fromUtf8("Project · home, paper"));

    // Written by hand without a drawer: an inbox note with an id the client can send back.
    const auto data = HalvornClient::query(HalvornRequest::references());
    ASSERT_TRUE(data);
    const QJsonArray rows = data->toObject().value(QStringLiteral("references")).toArray();
    // Rows come in file order, so the hand-written heading is at index 1, after the policy.
    ASSERT_EQ(rows.size(), 2);
    const GTDReferenceModel loose = GTDReferenceModel::fromJson(rows.at(1).toObject());
    EXPECT_FALSE(loose.refId.isEmpty());
    EXPECT_EQ(loose.id, loose.refId);
    EXPECT_EQ(loose.type, GTDReferenceType::note);
    EXPECT_EQ(loose.status, GTDReferenceStatus::inbox);
    EXPECT_FALSE(loose.uri);
    EXPECT_FALSE(loose.content);
    EXPECT_FALSE(loose.hasLinks());
    // Only the loose note counts; the policy is already filed.
    EXPECT_EQ(HalvornClient::referenceInboxCount(), 1);
    EXPECT_TRUE(HalvornClient::archiveReference(loose.refId).success);
    // Found again by the id from the earlier reply, so the made-up id holds across requests and
    // across a change of status.
    EXPECT_EQ(referenceById(loose.refId)->status, GTDReferenceStatus::archived);
}

TEST_F(HalvorndReadBack, ReferenceOperationsAndInboxCount)
{
    EXPECT_EQ(HalvornClient::referenceInboxCount(), 0); // no References.org yet
    // The contents play no part here; the file only has to exist, so that the first access below
    // finds its target.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/Scans/lease.pdf"), "%PDF"));
    const QString path = home.filePath(QStringLiteral("Documents/Scans/lease.pdf"));

    const HalvornOutcome created = HalvornClient::createReference(QStringLiteral("file"), QStringLiteral("Lease"),
                                                                  QStringLiteral("file://") + path, std::nullopt,
                                                                  std::nullopt, std::nullopt, std::nullopt,
                                                                  QStringList{QStringLiteral("pdf")});
    ASSERT_TRUE(created.success) << created.error.value_or(QString()).toStdString();
    // Every later step in this test reads through this id, so the test has to stop here if it is
    // absent.
    ASSERT_TRUE(created.refId);
    EXPECT_EQ(HalvornClient::referenceInboxCount(), 1);
    auto lease = referenceById(*created.refId);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->status, GTDReferenceStatus::inbox);
    EXPECT_EQ(lease->tags, QStringList{QStringLiteral("pdf")});
    EXPECT_TRUE(lease->createdAt);

    // Linking files it; the badge count follows.
    ASSERT_TRUE(HalvornClient::updateReferenceLinks(*created.refId, GTDReferenceLinks{QStringLiteral("work"), QString(),
                                                                                     {QStringLiteral("task-1")}})
                    .success);
    EXPECT_EQ(HalvornClient::referenceInboxCount(), 0);
    lease = referenceById(*created.refId);
    // No status was sent with the links, so the move from inbox to filed comes from the linking
    // itself.
    EXPECT_EQ(lease->status, GTDReferenceStatus::filed);
    EXPECT_EQ(lease->links.taskIds, QStringList{QStringLiteral("task-1")});

    EXPECT_TRUE(HalvornClient::updateReference(*created.refId, QStringLiteral("Lease 2026")).success);
    EXPECT_EQ(referenceById(*created.refId)->title, QStringLiteral("Lease 2026"));

    // The broken-link check on access.
    HalvornOutcome access = HalvornClient::accessReference(*created.refId);
    EXPECT_TRUE(access.success);
    EXPECT_FALSE(access.isBroken);
    ASSERT_TRUE(QFile::remove(path));
    access = HalvornClient::accessReference(*created.refId);
    // A missing target is not a failed request: success tells whether the call worked, isBroken
    // whether the file was found.
    EXPECT_TRUE(access.success);
    EXPECT_TRUE(access.isBroken);
    // The result of the check is kept with the reference, so a later listing shows the broken
    // flag, the reason and the access time without another check.
    lease = referenceById(*created.refId);
    EXPECT_TRUE(lease->isBroken);
    EXPECT_EQ(lease->brokenReason, QStringLiteral("File not found"));
    EXPECT_TRUE(lease->accessedAt);

    // A failure carries the daemon's error text.
    const HalvornOutcome unknown = HalvornClient::archiveReference(QStringLiteral("no-such-ref"));
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.error, QStringLiteral("Reference not found: no-such-ref"));

    EXPECT_TRUE(HalvornClient::deleteReference(*created.refId).success);
    EXPECT_FALSE(referenceById(*created.refId));
}

} // namespace
