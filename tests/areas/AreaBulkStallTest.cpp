#include "areas/AreaProjectList.h"
#include "areas/AreaProjectsPane.h"
#include "areas/DashboardProject.h"
#include "areas/DashboardTask.h"
#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "support/DaemonStall.h"
#include "support/TempHome.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

namespace area_bulk_stall {

namespace {

const char *const kFile = "Documents/GTD/Areas/Home/home.org";

// Two weekly tasks: each completion moves a date on by a week, so a
// completion made twice shows as two weeks.
const QByteArray kHomeOrg = "* TODO Water plants\n"
                            "  SCHEDULED: <2026-03-05 Thu +1w>\n"
                            "  :PROPERTIES:\n"
                            "  :ID: b1\n"
                            "  :END:\n"
                            "* TODO Feed the cat\n"
                            "  SCHEDULED: <2026-03-06 Fri +1w>\n"
                            "  :PROPERTIES:\n"
                            "  :ID: b2\n"
                            "  :END:\n";

DashboardTask homeTask(const char *id, const char *title)
{
    DashboardTask task;
    task.id = QString::fromLatin1(id);
    task.title = QString::fromLatin1(title);
    task.state = QStringLiteral("TODO");
    task.areaId = QStringLiteral("home");
    return task;
}

// Stops halvornd (SIGSTOP) from inside the application, on the thread that
// runs the bulk action, once the log says the first task was completed: so
// the stall falls between the action's first and second request. Only the
// second request gets the short limit: the first one, made before the
// stall, keeps the usual one, which a busy machine needs.
DaemonStall *g_stall = nullptr;
const ClientTimeLimitScope *g_limit = nullptr;
std::atomic_bool g_armed{false};
QtMessageHandler g_previous = nullptr;

void stopAfterFirst(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("completeTask success: b1")) && g_armed.exchange(false)) {
        g_limit->set(1500ms);
        g_stall->stop();
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// The area dashboard's Complete on two selected weekly tasks, with halvornd
// stopped after it completed the first and before the second arrives: the
// pane says the change may still be made. The same bulk action again, once
// halvornd runs, completes each task once: the first one's request repeats
// its id and halvornd answers it with the first outcome.
TEST(AreaBulkStall, ABulkCompletionRetriedAfterAStallIsMadeOnce)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QString::fromLatin1(kFile), kHomeOrg));
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    GTDCache::shared().clear();
    HalvornActionScope::clear();
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    DaemonStall stall(*daemon);

    DashboardProject chores;
    chores.id = QStringLiteral("p1");
    chores.title = QStringLiteral("Chores");
    chores.areaId = QStringLiteral("home");
    chores.tasks = {homeTask("b1", "Water plants"), homeTask("b2", "Feed the cat")};
    chores.taskCount = 2;
    AreaProjectsPane pane(QStringLiteral("home"));
    pane.resize(700, 500);
    pane.setProjects({chores});
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.list()->setFocus();
    QSignalSpy finished(&pane, &AreaProjectsPane::actionFinished);
    const auto completeBoth = [&] {
        QTest::keyClick(pane.list(), Qt::Key_J);
        QTest::keyClick(pane.list(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(pane.selection().selected().size(), 2);
        pane.completeTargets();
    };

    g_stall = &stall;
    g_limit = &limit;
    g_armed = true;
    g_previous = qInstallMessageHandler(&stopAfterFirst);
    completeBoth();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    qInstallMessageHandler(g_previous);
    EXPECT_FALSE(g_armed);
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(pane.errorLabel()->text(), L::ContextMenu::writeUnansweredMessage());
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(pane.grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/area-bulk-unanswered.png")));
    // The retry once halvornd runs keeps the usual limit: a busy machine
    // needs it.
    limit.restore();
    stall.resume();

    completeBoth();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 30000));
    EXPECT_TRUE(finished.last().first().toBool()) << pane.errorLabel()->text().toStdString();
    // Three completions asked for, the abandoned one too, each handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->log().count("req gtd/complete") >= 4; }, 30000))
        << daemon->log().constData();
    const QByteArray after = home.readFile(QString::fromLatin1(kFile));
    EXPECT_TRUE(after.contains("SCHEDULED: <2026-03-12 Thu +1w>")) << after.constData();
    EXPECT_TRUE(after.contains("SCHEDULED: <2026-03-13 Fri +1w>")) << after.constData();
    EXPECT_EQ(after.count("LAST_REPEAT"), 2) << after.constData();
    limit.restore();
}

} // namespace area_bulk_stall
