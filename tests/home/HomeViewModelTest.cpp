/*
 * Checks the home page from the fetching of its data to the rows and squares it shows. Many tests
 * build a HomeSnapshot by hand, pass it to HomeViewModel as the result of a load, and then look at
 * the model, at the rows HomeRowsModel builds from it or at an inbox view on top of it. The loader
 * tests run HomeLoader against FakeDaemon servers on the clients' socket paths, or against no
 * server at all. Where replies are held back, the load runs on a second thread so that the test
 * can watch the requests meanwhile. Defaults and the inbox source provider outlive a test, so the
 * fixture puts them back.
 */
#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/BridgeClient.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "data/SharedTaskItems.h"
#include "home/HomeInboxSectionView.h"
#include "home/HomeInboxSources.h"
#include "home/HomeLoader.h"
#include "home/HomeRowsModel.h"
#include "home/HomeViewModel.h"
#include "home/InboxSquareBox.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// One string serves as id, task id and title. The deadline lies one hour into the current day, so
// the task is due today at whatever hour the test runs.
TaskItem dueToday(const QString &id)
{
    TaskItem t;
    t.id = t.taskId = t.title = id;
    t.state = QStringLiteral("NEXT");
    t.deadline = QDate::currentDate().startOfDay().addSecs(3600);
    return t;
}

ProjectInfo projectNamed(const QString &id)
{
    return ProjectInfo{id, id, {}, {}, 1};
}

// `projectSizes` holds one entry per active project, its value being the number of tasks: {6, 12}
// gives p0 with p0-t0 to p0-t5 and p1 with p1-t0 to p1-t11, and a 0 gives a project without tasks.
// Ids depend only on the position, so a later snapshot with the same sizes names the same projects
// again.
HomeSnapshot snapshotWith(int tasks, int stuck, QList<int> projectSizes)
{
    HomeSnapshot s;
    for (int i = 0; i < tasks; ++i)
        s.todayTasks.append(dueToday(QStringLiteral("t%1").arg(i)));
    for (int i = 0; i < stuck; ++i)
        s.stuckProjects.append(projectNamed(QStringLiteral("s%1").arg(i)));
    for (int p = 0; p < projectSizes.size(); ++p) {
        ActiveProject entry{projectNamed(QStringLiteral("p%1").arg(p)), {}};
        for (int i = 0; i < projectSizes[p]; ++i)
            entry.tasks.append(dueToday(QStringLiteral("p%1-t%2").arg(p).arg(i)));
        s.activeProjects.append(entry);
    }
    return s;
}

// Without a section, rows of the kind count wherever they stand; with one, kind and section must
// both match.
int countRows(const QList<HomeRow> &rows, HomeRow::Kind kind, std::optional<HomeSection> section = {})
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const HomeRow &r) {
        return r.kind == kind && (!section || r.section == *section);
    }));
}

// Keeps the order of the rows, so a comparison with a list checks the order as well as the texts.
QStringList texts(const QList<HomeRow> &rows, HomeRow::Kind kind)
{
    QStringList result;
    for (const HomeRow &r : rows)
        if (r.kind == kind)
            result.append(r.text);
    return result;
}

class HomeModel : public ::testing::Test
{
protected:
    TempHome home; // no daemon: every request fails at once
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override
    {
        // Opened projects are written to the defaults and would show up in the next test. A
        // provider may hold references to a test's local variables, as the reorder test's does to
        // `handed`, so it must be gone before another test asks for the sources.
        Defaults::resetForTesting();
        HomeInboxSources::resetProvider();
    }
};

// beginLoad() gives each load a number and publish() takes it back with the result, so replies may
// come in any order. The result of an overtaken load is dropped: the 2 tasks stay although 7
// arrive afterwards, and the dropped result is not counted as published.
TEST_F(HomeModel, ALateReplyNeverOverwritesANewerOne)
{
    HomeViewModel model;
    const quint64 older = model.beginLoad();
    const quint64 newer = model.beginLoad();
    EXPECT_TRUE(model.isLoading());
    model.publish(newer, snapshotWith(2, 0, {}));
    // The newest load ends the loading state by itself, though the older one has not reported yet.
    EXPECT_FALSE(model.isLoading());
    model.publish(older, snapshotWith(7, 0, {}));
    EXPECT_EQ(model.snapshot().todayTasks.size(), 2);
    EXPECT_EQ(model.loadsPublished(), 1u);

    // An older load that finishes first is shown until the newer one lands.
    const quint64 first = model.beginLoad();
    const quint64 second = model.beginLoad();
    model.publish(first, snapshotWith(3, 0, {}));
    EXPECT_EQ(model.snapshot().todayTasks.size(), 3);
    // `second` is still outstanding, so showing the older result must not end the loading state.
    EXPECT_TRUE(model.isLoading());
    model.publish(second, snapshotWith(4, 0, {}));
    EXPECT_FALSE(model.isLoading());
}

TEST_F(HomeModel, ABurstOfDataChangesReloadsOnce)
{
    HomeViewModel model;
    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loadsPublished() == 1; }, 10000));
    // start() brings a load of its own. The count is taken once that load is published, so
    // whatever is added to it comes from the burst.
    const quint64 started = model.loadsStarted();
    for (int i = 0; i < 5; ++i)
        NotificationCenter::instance().post(gtdDataDidChange);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loadsPublished() == 2; }, 10000));
    // No load under way and none waiting for the quiet: no other can start.
    EXPECT_FALSE(model.isReloadScheduled());
    EXPECT_FALSE(model.isLoading());
    // Counts loads started, not published: a surplus reload that was overtaken would be dropped
    // and never show in loadsPublished().
    EXPECT_EQ(model.loadsStarted(), started + 1);
}

TEST_F(HomeModel, RowsShowTenTasksFiveStuckProjectsAndFiveTasksPerProject)
{
    struct Case
    {
        int tasks, stuck;
        QList<int> projects;
        int taskRows;
        QStringList showAll;
        QStringList more;
        bool foldAll;
    };
    // Kind::Task rows are today's tasks and the projects' tasks together. In the second case 11
    // tasks give 10 rows and the projects of 6 and 12 tasks give 5 each, 20 in all. The rest goes
    // into the "more tasks" rows, 6 - 5 = 1 and 12 - 5 = 7. Exactly 10, 5 and 5 still fit, so the
    // first case has no such rows.
    const Case cases[] = {
        {10, 5, {5}, 10 + 5, {}, {}, false},
        {11, 6, {6, 12}, 10 + 5 + 5, {"Show all 11 tasks...", "Show all 6 stuck projects..."}, {"1 more tasks...", "7 more tasks..."}, true},
        {0, 0, {0}, 0, {}, {}, false},
    };
    for (const Case &c : cases) {
        HomeViewModel model;
        // Projects are open once they are first published, which is why their tasks have rows here
        // without any call to expand them.
        model.publish(model.beginLoad(), snapshotWith(c.tasks, c.stuck, c.projects));
        const QList<HomeRow> rows = HomeRowsModel::build(model);
        EXPECT_EQ(countRows(rows, HomeRow::Kind::Task), c.taskRows) << c.tasks;
        EXPECT_EQ(countRows(rows, HomeRow::Kind::StuckProject), qMin(c.stuck, 5));
        EXPECT_EQ(texts(rows, HomeRow::Kind::ShowAll), c.showAll);
        EXPECT_EQ(texts(rows, HomeRow::Kind::MoreTasks), c.more);
        // Other sections may be empty too and have a row of the same kind, so only the last one is
        // compared. The rows for today's tasks must therefore come after those sections.
        if (c.tasks == 0) {
            EXPECT_EQ(texts(rows, HomeRow::Kind::Empty).last(), QStringLiteral("No tasks for today"));
        }
    }
}

TEST_F(HomeModel, ProjectsOpenAsTheyComeAndFoldAllFollowsTheFilter)
{
    HomeViewModel model;
    model.publish(model.beginLoad(), snapshotWith(0, 0, {2, 1}));
    EXPECT_EQ(model.expandedProjects(), (QSet<QString>{"p0", "p1"}));
    // A project added later is opened and stored.
    model.publish(model.beginLoad(), snapshotWith(0, 0, {2, 1, 3}));
    EXPECT_TRUE(model.isProjectExpanded("p2"));
    EXPECT_TRUE(Defaults::standard().string("home.expandedActiveProjects")->contains("p2"));

    model.setProjectExpanded("p1", false);
    // At this point p1 is folded by hand while p0 and p2 are open. The toggle folds the remaining
    // two; it does not open p1 to complete the set.
    model.toggleAllProjects(); // off: everything folds, the hand-opened too
    EXPECT_TRUE(model.expandedProjects().isEmpty());
    EXPECT_FALSE(model.allActiveProjectsExpanded());
    // On again with a filter that hides some: only the shown ones open.
    TaskFilterSettings focus = TaskFilterSettings::homeDefault();
    // Each task built here is due today, so the focus flag has to be the only thing that tells the
    // projects apart.
    focus.showTodayOnly = false;
    focus.showFocusOnly = true;
    HomeSnapshot s = snapshotWith(0, 0, {2, 1});
    // Only p1's single task has the flag. p0 has nothing to show under the filter and must stay
    // folded when the toggle opens projects again.
    s.activeProjects[1].tasks.first().isFocus = true;
    model.publish(model.beginLoad(), s);
    model.setProjectFilter(focus);
    model.toggleAllProjects();
    EXPECT_EQ(model.expandedProjects(), (QSet<QString>{"p1"}));
}

TEST_F(HomeModel, InboxReorderAndCounts)
{
    QStringList handed;
    // The first function supplies the sources in their present order, the second receives the ids
    // in their new order after a reorder.
    HomeInboxSources::setProvider({[] {
                                       HomeInboxSource a = HomeInboxSource::gtdInbox();
                                       HomeInboxSource b{QStringLiteral("reminders-inbox"), HomeInboxSource::Type::Reminders};
                                       HomeInboxSource c{QStringLiteral("reminders-work"), HomeInboxSource::Type::Reminders};
                                       c.listName = QStringLiteral("Work");
                                       return QList<HomeInboxSource>{a, b, c};
                                   },
                                   [&](const QStringList &ids) { handed = ids; }});
    HomeViewModel model;
    HomeSnapshot s;
    s.sources = HomeInboxSources::enabledSources();
    s.gtdInboxCount = 2;
    s.reminderCounts.insert("Inbox", 3); // the source without a list name reads "Inbox"
    model.publish(model.beginLoad(), s);
    // 2 from the task inbox and 3 from the "Inbox" list make 5. "Work" has no entry among the
    // counts, so it adds nothing and is not one of the two inboxes that need attention.
    EXPECT_EQ(model.snapshot().totalInboxItems(), 5);
    EXPECT_EQ(model.snapshot().inboxesNeedingAttention(), 2);
    // The dragged inbox stands before its target and so lands behind it. In the other direction it
    // lands in front, as C dragged onto A does at the end of this test.
    model.reorderInbox("gtd-inbox", "reminders-work");
    EXPECT_EQ(handed, (QStringList{"reminders-inbox", "reminders-work", "gtd-inbox"}));
    // Dropping an inbox on itself or naming an unknown one must not reach the provider. It still
    // supplies its first order, so a further call would put gtd-inbox back in front in `handed`.
    model.reorderInbox("reminders-work", "reminders-work");
    model.reorderInbox("nowhere", "gtd-inbox");
    EXPECT_EQ(handed, (QStringList{"reminders-inbox", "reminders-work", "gtd-inbox"}));
    EXPECT_EQ(*HomeInboxSources::reorderedIds({"A", "B", "C"}, "C", "A"), (QStringList{"C", "A", "B"}));
}

TEST_F(HomeModel, OpenRemindersOfAReply)
{
    const QJsonObject reply{{"data", QJsonObject{{"reminders", QJsonArray{QJsonObject{{"is_completed", true}},
                                                                          QJsonObject{{"is_completed", false}},
                                                                          QJsonObject{{"title", "x"}}}}}}};
    // Only a reminder marked completed is left out. The one without the mark counts as open, so
    // one false and one missing make 2.
    EXPECT_EQ(HomeLoader::openReminders(reply), 2);
    // A reply of the wrong shape, like no reply at all, gives no value instead of 0. The page
    // needs that difference to tell an unknown count from an empty list.
    EXPECT_FALSE(HomeLoader::openReminders(QJsonObject{{"data", QJsonArray{}}}).has_value());
    EXPECT_FALSE(HomeLoader::openReminders(std::nullopt).has_value());
}

TEST_F(HomeModel, EmailCountIsTheMailboxsUnreadCount)
{
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setReply("mail", "imap_mailboxes",
                    QJsonObject{{"success", true},
                                {"data", QJsonObject{{"mailboxes", QJsonArray{QJsonObject{{"name", "INBOX"},
                                                                                          {"unread_count", 12},
                                                                                          {"total_count", 40}}}}}}});
    HomeInboxSource mail{QStringLiteral("mail-1"), HomeInboxSource::Type::Email};
    EXPECT_EQ(HomeLoader::unreadCount(mail), 0); // no server, no request
    EXPECT_TRUE(daemon.requests().isEmpty());
    mail.imapServer = QStringLiteral("imap.example.org");
    mail.imapUsername = QStringLiteral("me@example.org");
    // The count is the 12 unread messages, not the 40 in total. No mailbox was set on the source,
    // and the one named INBOX is used.
    EXPECT_EQ(HomeLoader::unreadCount(mail), 12);
    ASSERT_EQ(daemon.requestObjects().size(), 1);
    const QJsonObject params = daemon.requestObjects().first().value("params").toObject();
    EXPECT_EQ(params.value("server").toString(), QStringLiteral("imap.example.org"));
    // The test sets no port, so 993 is what the code under test fills in by itself.
    EXPECT_EQ(params.value("port").toInt(), 993);
    // The server's reply is the same as before; a mailbox it does not list counts 0 and does not
    // fall back to INBOX.
    mail.imapMailbox = QStringLiteral("Archive");
    EXPECT_EQ(HomeLoader::unreadCount(mail), 0); // no such mailbox
}

// A load asks the bridge for the calendar and the inbox sources' counts
// while halvornd's task list is still on its way, not after it: at 100,000
// headings the list is the long wait, and the page waits for the longest
// request only.
TEST_F(HomeModel, ALoadAsksTheBridgeWhileTheTaskListIsOnItsWay)
{
    // Task items are shared beyond one test. Without this the load could be served from an earlier
    // list and would have no halvornd request to wait for.
    SharedTaskItems::clear();
    FakeDaemon halvornd(HalvornClient::socketPath());
    FakeDaemon bridge(BridgeClient::socketPath());
    ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
    ASSERT_TRUE(bridge.isListening()) << bridge.error().toStdString();
    halvornd.setDefaultReply(QByteArray(R"({"success":true,"data":[]})") + '\n');
    bridge.setDefaultReply(QByteArray(R"({"success":true,"data":{}})") + '\n');
    // The hold must be in place before the loader starts, or the task list could arrive before the
    // bridge is asked and the test would prove nothing.
    halvornd.holdReplies(true);
    HomeInboxSource reminders{QStringLiteral("rem-1"), HomeInboxSource::Type::Reminders};
    reminders.listName = QStringLiteral("Inbox");
    std::atomic<bool> loaded{false};
    // load() blocks until its requests are settled, so it gets its own thread while this one
    // watches the bridge and later releases halvornd. The lambda uses local variables by
    // reference, so the thread must be joined before they go away.
    QThread *loader = QThread::create([&] {
        HomeLoader::load({reminders}, CalendarFilterSettings{}, QDate::currentDate());
        loaded = true;
    });
    loader->start();
    // The calendar's events, its calendars and the reminders list.
    const bool asked = bridge.waitForRequests(3, std::chrono::seconds(10));
    // Checked before the replies are released: the load must still be waiting for the task list
    // when the bridge requests are already in.
    EXPECT_FALSE(loaded.load());
    halvornd.holdReplies(false);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.load(); }, 10000));
    loader->wait();
    delete loader;
    QStringList commands;
    for (const QJsonObject &request : bridge.requestObjects())
        commands.append(request.value("module").toString() + QLatin1Char('/') + request.value("cmd").toString());
    // The requests are made at the same time and arrive in no fixed order.
    commands.sort();
    EXPECT_EQ(commands, (QStringList{"calendar/calendars", "calendar/today", "reminders/list"}));
}

// halvorn-bridge not answering the calendar's events (stopped, or a stalled
// calendar mount): the load asks it nothing more once that request went
// unanswered (not the calendars, not the reminder lists still to count), so
// the page waits one time limit for the bridge, not one per request. The
// tasks are published; the events and the unasked counts are not known.
TEST_F(HomeModel, ALoadAsksTheBridgeNothingMoreOnceARequestWentUnanswered)
{
    SharedTaskItems::clear();
    FakeDaemon halvornd(HalvornClient::socketPath());
    FakeDaemon bridge(BridgeClient::socketPath());
    ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
    ASSERT_TRUE(bridge.isListening()) << bridge.error().toStdString();
    halvornd.setDefaultReply(QByteArray(R"({"success":true,"data":[]})") + '\n');
    // This reply applies to the one command only; halvornd's other commands still get the empty
    // list set above.
    halvornd.setReply("gtd", "tasks",
                      QByteArray(R"({"success":true,"data":[{"task_id":"t1","title":"Call Anna","state":"NEXT"}]})")
                          + '\n');
    // Requests that are not held get an answer. Should the load wrongly go on to ask for the
    // calendars, that request would succeed and appear in the list compared below.
    bridge.setDefaultReply(QByteArray(R"({"success":true,"data":{"reminders":[]}})") + '\n');
    // Neither the events nor a reminder list is answered: the events' and
    // the first list's requests, made at once, both go unanswered.
    bridge.holdRepliesTo(QStringLiteral("calendar"), QStringLiteral("today"), true);
    bridge.holdRepliesTo(QStringLiteral("reminders"), QStringLiteral("list"), true);
    // Shortens the wait for the held replies to 1.5 seconds, well inside the 30 seconds the test
    // allows the load.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Bridge, std::chrono::milliseconds(1500)};
    QList<HomeInboxSource> sources{HomeInboxSource::gtdInbox()};
    // Two lists are needed: the first is asked for alongside the events, and the second is the one
    // that must no longer be asked for.
    for (const char *list : {"Inbox", "Errands"}) {
        HomeInboxSource reminders{QStringLiteral("rem-") + QLatin1String(list), HomeInboxSource::Type::Reminders};
        reminders.listName = QLatin1String(list);
        sources.append(reminders);
    }
    std::optional<HomeSnapshot> snapshot;
    QThread *loader = QThread::create(
        [&] { snapshot = HomeLoader::load(sources, CalendarFilterSettings{}, QDate::currentDate()); });
    loader->start();
    const bool asked = bridge.waitForRequests(2, std::chrono::seconds(10));
    // The outcome is kept in a variable and checked later. A failing ASSERT here would leave the
    // test while the thread still uses `sources` and `snapshot`.
    const bool done = QTest::qWaitFor([&] { return loader->isFinished(); }, 30000);
    // Lets a load that is still waiting for a reminder list go on, so that the join below can come
    // to an end.
    bridge.holdRepliesTo(QStringLiteral("reminders"), QStringLiteral("list"), false);
    loader->wait();
    delete loader;
    limit.restore();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(done);
    ASSERT_TRUE(bridge.barrier());
    QStringList commands;
    for (const QJsonObject &request : bridge.requestObjects())
        commands.append(request.value("module").toString() + QLatin1Char('/') + request.value("cmd").toString());
    // The client's own pings, which wait for the silent bridge to answer
    // again, are no request of the load.
    commands.removeAll(QStringLiteral("bridge/ping"));
    commands.sort();
    EXPECT_EQ(commands, (QStringList{"calendar/today", "reminders/list"}));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->todayTasks.size(), 1);
    EXPECT_TRUE(snapshot->calendarFailed);
    // A list that went unanswered has no entry at all. An entry of 0 would be shown as an empty
    // list.
    EXPECT_TRUE(snapshot->reminderCounts.isEmpty());
}

// An inbox square whose source could not be read (no halvornd for the
// task list and the mailbox, no bridge for the reminders) shows a dash and
// says in its tip that it could not load, never a 0; a source that was read
// shows its count, also when that is 0.
TEST_F(HomeModel, ASquareWhoseSourceCouldNotBeReadShowsNoCount)
{
    // A task list kept from an earlier test would give the first square a count even though no
    // halvornd is there.
    SharedTaskItems::clear();
    HomeInboxSource reminders{QStringLiteral("rem-1"), HomeInboxSource::Type::Reminders};
    reminders.listName = QStringLiteral("Inbox");
    reminders.name = QStringLiteral("Reminders");
    HomeInboxSource mail{QStringLiteral("mail-1"), HomeInboxSource::Type::Email};
    mail.name = QStringLiteral("Mail");
    mail.imapServer = QStringLiteral("imap.example.org");
    mail.imapUsername = QStringLiteral("me@example.org");
    const QList<HomeInboxSource> sources{HomeInboxSource::gtdInbox(), reminders, mail};
    const QString notLoaded = L::Lists::countNotLoaded();

    // `tips` and `names` follow the order of `sources`: task inbox, reminders, mail.
    struct Case
    {
        const char *what;
        HomeSnapshot snapshot;
        QStringList tips;
        QStringList names;
        QString title;
    };
    HomeSnapshot read;
    read.sources = sources;
    read.gtdInboxCount = 0;
    // Reminder counts are stored under the list's name, mailbox counts under the source's id.
    read.reminderCounts.insert(QStringLiteral("Inbox"), 2);
    read.mailboxCounts.insert(QStringLiteral("mail-1"), 0);
    const QString inbox = L::text(QStringLiteral("nav.inbox"));
    // The first snapshot comes from a real load with no server listening, run while this table is
    // built. The second title's 2 is the sum 0 + 2 + 0 of all items, not the number of inboxes
    // that hold any, which would be 1.
    const QList<Case> cases{
        {"nothing could be read", HomeLoader::load(sources, CalendarFilterSettings{}, QDate::currentDate()),
         {notLoaded, notLoaded, notLoaded},
         {inbox + QStringLiteral(", ") + notLoaded, QStringLiteral("Reminders, ") + notLoaded,
          QStringLiteral("Mail, ") + notLoaded},
         inbox}, // no Inbox Zero
        {"every source was read", read, {QString(), QString(), QString()},
         {inbox + QStringLiteral(" 0"), QStringLiteral("Reminders 2"), QStringLiteral("Mail 0")},
         L::format(QStringLiteral("home.inboxCount"), {qint64(2)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HomeViewModel model;
        model.publish(model.beginLoad(), c.snapshot);
        HomeInboxSectionView view(&model, {});
        QStringList tips;
        QStringList names;
        for (const HomeInboxSource &source : sources) {
            // The squares are found by object name, so the view must keep the prefix followed by
            // the source's id.
            const auto *square = view.findChild<InboxSquareBox *>(QStringLiteral("inboxSquare:") + source.id);
            ASSERT_NE(square, nullptr) << source.id.toStdString();
            tips << square->toolTip();
            names << square->accessibleName();
        }
        EXPECT_EQ(tips, c.tips);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("inboxTitle"))->text(), c.title);
    }
}

} // namespace
