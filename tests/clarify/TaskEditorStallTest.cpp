#include "ClarifyTestSupport.h"

#include "base/L.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/BridgeClient.h"
#include "data/BridgeSilence.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/DaemonStall.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace task_editor_stall {

namespace {

const char *const kFile = "Documents/GTD/Areas/Home/home.org";

// A weekly task: each completion moves its date on by a week, so a
// completion made twice shows as two weeks.
const QByteArray kHomeOrg = "* TODO Water plants\n"
                            "  SCHEDULED: <2026-03-05 Thu +1w>\n"
                            "  :PROPERTIES:\n"
                            "  :ID: w1\n"
                            "  :END:\n";

const char *const kWorkFile = "Documents/GTD/Areas/Work/Tasks.org";

const QByteArray kConfig = R"(areas:
    -   id: "home"
        name: "Home"
        dir: "Areas/Home"
        sort_order: 10
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        sort_order: 20
)";

// The work area's tasks file, large enough that writing it takes halvornd
// a while: a stall that strikes when the write begins finds the change
// still under way.
QByteArray workTasks()
{
    QByteArray text = "#+TITLE: Work — tasks\n";
    for (int i = 0; i < 20000; ++i)
        text += "* TODO Work item " + QByteArray::number(i) + "\n  Some notes that make the file longer.\n";
    return text;
}

// The task editor against a real halvornd that the test stops (SIGSTOP) or
// holds inside a change, and lets go, with a short client time limit while
// it hangs (the loads before and the retries after keep the usual one,
// which a busy machine needs).
class TaskEditorStall : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"};
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    std::unique_ptr<DaemonStall> stall;
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(".config/halvorn/config.yaml", kConfig));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* Buy milk\n"));
        // Long, so that a stall striking when halvornd begins writing it
        // finds the write under way.
        ASSERT_TRUE(home.writeFile(kFile, DaemonStall::longOrgText(kHomeOrg, "* TODO Chore ")));
        ASSERT_TRUE(home.writeFile(kWorkFile, workTasks()));
        // -v: one log line per request, also for the ones dropped after a stall.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        stall = std::make_unique<DaemonStall>(*daemon);
        GTDCache::shared().clear();
    }

    void TearDown() override
    {
        stall.reset();
        limit.restore();
    }

    // Presses Save and waits for the save to end; its outcome.
    static std::optional<bool> save(UniversalTaskEditSheet &sheet)
    {
        QSignalSpy finished(&sheet, &UniversalTaskEditSheet::saveFinished);
        sheet.findChild<QPushButton *>("editorSave")->click();
        if (!QTest::qWaitFor([&] { return finished.count() == 1; }, 60000))
            return std::nullopt;
        return finished.first().first().toBool();
    }
};

} // namespace

// Done set in the editor and halvornd hanging once it begins the
// completion: the sheet says the change may still be saved (not that it was
// not) and keeps the input; Save pressed again once halvornd runs completes
// the weekly task once: its date moves on by one week, not two.
TEST_F(TaskEditorStall, ACompletionRetriedAfterAStallIsMadeOnce)
{
    UniversalTaskEditSheet sheet("w1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 60000));
    ASSERT_TRUE(sheet.task().has_value());
    sheet.findChild<QToolButton *>("editorState-DONE")->click();

    // The save's first read is answered; halvornd hangs in the completion,
    // after it began it. The read's limit leaves room for a busy machine.
    limit.set(5000ms);
    ASSERT_TRUE(stall->holdInChangeOrStopOnWrite(home.filePath("Documents/GTD/Areas/Home"), QStringLiteral("gtd"),
                                                 QStringLiteral("complete")));
    EXPECT_EQ(save(sheet), std::optional<bool>(false));
    EXPECT_TRUE(stall->stoppedOnWrite());
    EXPECT_EQ(sheet.errorText(), L::text(QStringLiteral("taskEditor.saveUnanswered")));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.fields().state, "DONE");
    saveClarifyScreenshot(&sheet, QStringLiteral("task-editor-unanswered"));
    limit.restore();
    stall->resume();

    EXPECT_EQ(save(sheet), std::optional<bool>(true)) << sheet.errorText().toStdString();
    // halvornd has handled both completions (the abandoned one too) before
    // the file is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->log().count("req gtd/complete") >= 2; }, 30000))
        << daemon->log().constData();
    const QByteArray after = home.readFile(kFile);
    EXPECT_TRUE(after.contains("SCHEDULED: <2026-03-12 Thu +1w>")) << after.constData();
    EXPECT_EQ(after.count("LAST_REPEAT"), 1) << after.constData();
}

// halvornd stopped before Save: the save's first read (for changes made
// elsewhere) gets no answer within the limit, and the sheet says at once
// that nothing was saved, without sending the update too and waiting a
// second limit for it. Save pressed once halvornd runs renames the task
// with one update.
TEST_F(TaskEditorStall, ASaveWhoseFirstReadIsUnansweredSendsNothing)
{
    UniversalTaskEditSheet sheet("w1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 60000));
    ASSERT_TRUE(sheet.task().has_value());
    auto *title = sheet.findChild<QLineEdit *>("editorTitle");
    title->selectAll();
    QTest::keyClicks(title, "Water the ferns");

    limit.set(1500ms);
    stall->stop();
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(save(sheet), std::optional<bool>(false));
    std::printf("[ editor ] the message came %lld ms after Save, the limit being 1500 ms\n", waited.elapsed());
    EXPECT_EQ(sheet.errorText(), L::TaskEditor::saveFailed());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.fields().title, "Water the ferns");
    limit.restore();
    stall->resume();

    EXPECT_EQ(save(sheet), std::optional<bool>(true)) << sheet.errorText().toStdString();
    // Every request queued while halvornd was stopped is handled before
    // this one, which it accepts after them.
    EXPECT_FALSE(daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}}).isEmpty());
    const QByteArray log = daemon->log();
    EXPECT_EQ(log.count("req gtd/update"), 1) << log.constData();
    const QByteArray after = home.readFile(kFile);
    EXPECT_EQ(after.count("Water the ferns"), 1) << after.constData();
    EXPECT_FALSE(after.contains("Water plants")) << after.constData();
}

// A save of two steps, completing the weekly task and moving it to another
// area: the completion is answered, then halvornd hangs while it moves the
// task, and carries the move out after the client gave up. Save pressed
// again sends only the move, which halvornd recognises as the one it made
// (same request id) and answers from memory: each step is applied once, the
// task completed once and in the new area once.
TEST_F(TaskEditorStall, ASaveRetriedAfterALateStepAppliesEachStepOnce)
{
    UniversalTaskEditSheet sheet("w1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 60000));
    ASSERT_TRUE(sheet.task().has_value());
    sheet.findChild<QToolButton *>("editorState-DONE")->click();
    auto *area = sheet.findChild<QComboBox *>("editorArea");
    ASSERT_GE(area->findData("work"), 0);
    area->setCurrentIndex(area->findData("work"));
    Q_EMIT area->activated(area->currentIndex());

    // The completion is answered before the move stalls: its limit leaves
    // room for a busy machine.
    limit.set(5000ms);
    ASSERT_TRUE(stall->holdInChangeOrStopOnWrite(home.filePath("Documents/GTD/Areas/Work"), QStringLiteral("gtd"),
                                                 QStringLiteral("refile_to_area")));
    EXPECT_EQ(save(sheet), std::optional<bool>(false));
    EXPECT_TRUE(stall->stoppedOnWrite());
    EXPECT_EQ(sheet.errorText(), L::text(QStringLiteral("taskEditor.saveUnanswered")));
    limit.restore();
    stall->resume();
    // halvornd completes the move it had begun.
    // The moves halvornd logged with this outcome: " ok" made, "(repeat)"
    // answered from memory.
    const auto moves = [this](const char *outcome) {
        int count = 0;
        for (const QByteArray &line : daemon->log().split('\n'))
            if (line.contains("req gtd/refile_to_area") && line.trimmed().endsWith(outcome))
                ++count;
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves(" ok") == 1; }, 30000)) << daemon->log().constData();

    EXPECT_EQ(save(sheet), std::optional<bool>(true)) << sheet.errorText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->log().count("req gtd/refile_to_area") >= 2; }, 30000))
        << daemon->log().constData();
    const QByteArray log = daemon->log();
    EXPECT_EQ(log.count("req gtd/complete"), 1) << log.constData();
    EXPECT_EQ(moves(" ok"), 1) << log.constData();
    EXPECT_EQ(moves("(repeat)"), 1) << log.constData();
    const QByteArray work = home.readFile(kWorkFile);
    EXPECT_EQ(work.count(":ID: w1"), 1) << work.right(400).constData();
    EXPECT_TRUE(work.contains("SCHEDULED: <2026-03-12 Thu +1w>")) << work.right(400).constData();
    EXPECT_EQ(work.count("LAST_REPEAT"), 1) << work.right(400).constData();
    EXPECT_FALSE(home.readFile(kFile).contains(":ID: w1"));
}

// The scheduling popover makes a calendar event beside the dates, with a
// real halvorn-bridge that hangs (SIGSTOP) while it gets the event. The
// dates are saved; the popover says the event may still be made, and Apply
// pressed again once the bridge runs (it has made the abandoned event by
// then) repeats the event's request id, which the bridge answers from
// memory: one event in the calendar, not two.
TEST_F(TaskEditorStall, AnEventRetriedAfterABridgeStallIsMadeOnce)
{
    const QString calendar = home.filePath(".local/share/halvorn/calendars/personal");
    ASSERT_TRUE(QDir().mkpath(calendar));
    std::unique_ptr<DaemonUnderTest> bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
    DaemonStall bridgeStall(*bridge);
    const ClientTimeLimitScope bridgeLimit{ClientTimeLimitScope::Client::Bridge};
    const auto events = [&] { return QDir(calendar).entryList({QStringLiteral("*.ics")}, QDir::Files).size(); };

    UniversalScheduler popover(SchedulerState::Input{"w1", "Water plants", SchedulableType::task, "TODO",
                                                     QDateTime(QDate(2026, 3, 5), QTime(0, 0)), {}});
    popover.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks() && popover.hasLoadedCalendars(); }, 60000));
    popover.findChild<QCalendarWidget *>("schedulerDeferCalendar")->setSelectedDate(QDate(2026, 4, 1));
    popover.findChild<QCheckBox *>("schedulerCreateEvent")->setChecked(true);
    ASSERT_TRUE(popover.state().createCalendarEvent);
    ASSERT_FALSE(popover.state().selectedCalendar.isEmpty());
    QSignalSpy finished(&popover, &UniversalScheduler::finished);
    QSignalSpy accepted(&popover, &QDialog::accepted);

    bridgeLimit.set(1500ms);
    bridgeStall.stop();
    popover.findChild<QPushButton *>("schedulerApply")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(popover.errorText(), L::text(QStringLiteral("scheduler.eventUnanswered")));
    EXPECT_TRUE(home.readFile(kFile).contains("SCHEDULED: <2026-04-01"));
    bridgeLimit.restore();
    bridgeStall.resume();
    // The bridge makes the event its client gave up on, and answers again:
    // until it does, the client sends it nothing more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events() == 1; }, 30000)) << bridge->log().constData();
    ASSERT_TRUE(QTest::qWaitFor([] { return !BridgeSilence::isSilent(BridgeClient::socketPath()); }, 60000));

    popover.findChild<QPushButton *>("schedulerApply")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, 60000)) << popover.errorText().toStdString();
    EXPECT_EQ(events(), 1) << bridge->log().constData();
    EXPECT_EQ(home.readFile(kFile).count("SCHEDULED:"), 1);
}

namespace {

const QByteArray kTasksReply = R"({"success":true,"data":[
 {"task_id":"t1","title":"Call Anna","state":"TODO","file":"/gtd/Work.org","line":1,
  "scheduled":"2026-03-05T08:00:00Z","scheduled_has_time":true}]})";

// The screens' writes against a stand-in halvornd that holds its answers
// back, so that the client gives up on them.
class WriteIds : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};

    void SetUp() override
    {
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        ASSERT_TRUE(bridge.isListening()) << bridge.error().toStdString();
        bridge.setReply("calendar", "calendars", R"({"success":true,"data":{"calendars":[],"count":0}})");
        // The popover's debug log goes to the cache folder.
        QDir().mkpath(home.cacheDir());
        GTDCache::shared().clear();
        halvornd.setReply("gtd", "tasks", kTasksReply);
        halvornd.setReply("config", "get", R"({"success":true,"data":{"areas":[]}})");
        halvornd.setReply("gtd", "projects", R"({"success":true,"data":[]})");
        halvornd.setReply("gtd", "tags", R"({"success":true,"data":[]})");
        halvornd.setDefaultReply(R"({"success":true,"data":{"task_id":"t1"}})");
    }
    void TearDown() override
    {
        halvornd.holdRepliesTo(QStringLiteral("gtd"), QStringLiteral("update"), false);
        limit.restore();
    }

    // Holds the stand-in's answers to the writes back, with a short limit for the client
    // meanwhile, so that it gives up on them soon; the requests answered
    // keep the usual limit, which a busy machine needs.
    void holdReplies(bool hold)
    {
        // The writes only: a save's reads before them are answered.
        halvornd.holdRepliesTo(QStringLiteral("gtd"), QStringLiteral("update"), hold);
        limit.set(hold ? 600ms : limit.before());
    }

    // The request ids of the command's requests since the last call.
    QStringList idsOf(const QString &cmd)
    {
        EXPECT_TRUE(halvornd.barrier());
        QStringList ids;
        for (const QJsonObject &r : halvornd.requestObjects())
            if (r["cmd"] == cmd)
                ids << r["request_id"].toString();
        halvornd.clearRequests();
        return ids;
    }
};

} // namespace

// The task editor and the scheduling popover: a write that went unanswered
// says it may still be made; the same input sent again repeats its request
// id, another input gets another one, and a success starts a new action.
TEST_F(WriteIds, EditorAndSchedulerRepeatTheIdOnlyForTheSameInput)
{
    struct Screen {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<void(QDialog &, const QString &)> enter; // types one of two inputs
        std::function<void(QDialog &)> press;
        std::function<QString(QDialog &)> error;
        QString cmd;
        QString unanswered;
    };
    const Screen screens[] = {
        {"task editor",
         [] {
             auto sheet = std::make_unique<UniversalTaskEditSheet>("t1");
             sheet->show();
             EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 20000));
             EXPECT_TRUE(sheet->task().has_value());
             return std::unique_ptr<QDialog>(std::move(sheet));
         },
         [](QDialog &d, const QString &text) {
             auto *title = d.findChild<QLineEdit *>("editorTitle");
             title->selectAll();
             QTest::keyClicks(title, text);
         },
         [](QDialog &d) { d.findChild<QPushButton *>("editorSave")->click(); },
         [](QDialog &d) { return static_cast<UniversalTaskEditSheet &>(d).errorText(); }, "update",
         L::text(QStringLiteral("taskEditor.saveUnanswered"))},
        {"scheduler",
         [] {
             auto popover = std::make_unique<UniversalScheduler>(
                 SchedulerState::Input{"t1", "Call Anna", SchedulableType::task, "TODO", {}, {}});
             popover->show();
             EXPECT_TRUE(QTest::qWaitFor([&] { return popover->hasLoadedTasks() && popover->hasLoadedCalendars(); },
                                         20000));
             auto *state = popover->findChild<QComboBox *>("schedulerStatePicker");
             state->setCurrentIndex(state->findData("NEXT"));
             Q_EMIT state->activated(state->currentIndex());
             return std::unique_ptr<QDialog>(std::move(popover));
         },
         [](QDialog &d, const QString &text) {
             // Two different start days.
             d.findChild<QCalendarWidget *>("schedulerDeferCalendar")
                 ->setSelectedDate(text == "A" ? QDate(2026, 4, 1) : QDate(2026, 4, 2));
         },
         [](QDialog &d) { d.findChild<QPushButton *>("schedulerApply")->click(); },
         [](QDialog &d) { return static_cast<UniversalScheduler &>(d).errorText(); }, "update",
         L::text(QStringLiteral("scheduler.applyUnanswered"))},
    };
    for (const Screen &screen : screens) {
        SCOPED_TRACE(screen.name);
        halvornd.clearRequests();
        std::unique_ptr<QDialog> dialog = screen.open();
        screen.enter(*dialog, "A");
        halvornd.clearRequests();
        holdReplies(true);
        screen.press(*dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.error(*dialog) == screen.unanswered; }, 20000))
            << screen.error(*dialog).toStdString();
        holdReplies(false);
        const QStringList first = idsOf(screen.cmd);
        ASSERT_EQ(first.size(), 1);
        EXPECT_FALSE(first[0].isEmpty());

        // The same input again: the same id (answered this time).
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        screen.enter(*dialog, "B");
        screen.enter(*dialog, "A");
        holdReplies(true);
        screen.press(*dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.error(*dialog) == screen.unanswered; }, 20000))
            << screen.error(*dialog).toStdString() << " accepted " << accepted.count();
        holdReplies(false);
        EXPECT_EQ(idsOf(screen.cmd), first);

        // Another input: another id.
        screen.enter(*dialog, "B");
        screen.press(*dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, 20000)) << screen.error(*dialog).toStdString();
        const QStringList second = idsOf(screen.cmd);
        ASSERT_EQ(second.size(), 1);
        EXPECT_NE(second[0], first[0]);
    }
}

} // namespace task_editor_stall
