#include "ClarifyTestSupport.h"

#include "base/L.h"
#include "clarify/GTDActions.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "kit/TaskContextMenu.h"
#include "kit/TaskMenuData.h"
#include "support/DaemonStall.h"
#include "support/TempHome.h"

#include <QMenu>
#include <QMessageBox>
#include <QTest>

using namespace std::chrono_literals;

namespace row_action_stall {

namespace {

const char *const kFile = "Documents/GTD/Areas/Home/home.org";

// A weekly task: each completion moves its date on by a week, so a
// completion made twice shows as two weeks.
const QByteArray kHomeOrg = "* TODO Water plants\n"
                            "  SCHEDULED: <2026-03-05 Thu +1w>\n"
                            "  :PROPERTIES:\n"
                            "  :ID: w1\n"
                            "  :END:\n";

QMessageBox *openBox(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->objectName() == name && box->isVisible())
            return box;
    }
    return nullptr;
}

QAction *menuAction(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (QMenu *sub = action->menu())
            if (QAction *found = menuAction(sub, name))
                return found;
    }
    return nullptr;
}

// The rows' writes against a real halvornd that the test stops (SIGSTOP)
// and resumes (SIGCONT), with a short client time limit.
class RowActionStall : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"};
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    std::unique_ptr<DaemonStall> stall;
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    QWidget row;

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* Buy milk\n"));
        ASSERT_TRUE(home.writeFile(kFile, kHomeOrg));
        // -v: one log line per request, also for the ones dropped after a stall.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        stall = std::make_unique<DaemonStall>(*daemon);
        GTDCache::shared().clear();
        HalvornActionScope::clear();
        limit.set(1500ms);
        row.show();
    }

    void TearDown() override
    {
        stall.reset();
        limit.restore();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
    }

    // Clicks a row's completion toggle and waits for its outcome.
    std::optional<bool> toggle()
    {
        std::optional<bool> outcome;
        GTDActions::completeTask(QStringLiteral("w1"), QStringLiteral("TODO"), &row,
                                 [&outcome](bool ok) { outcome = ok; });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 60000))
            return std::nullopt;
        return outcome;
    }
};

} // namespace

// A row's completion toggle clicked while halvornd is stopped, clicked again
// once it runs: the weekly task is completed once (its date moves on by one
// week, not two), whether halvornd dropped the abandoned request or made it.
// The task menu, refused no answer the same way, says the change may still
// be made instead of that it was not saved.
TEST_F(RowActionStall, ACompletionRetriedAfterAStallIsMadeOnce)
{
    stall->stop();
    EXPECT_EQ(toggle(), std::optional<bool>(false));

    TaskMenuData data;
    data.id = QStringLiteral("w1");
    data.title = QStringLiteral("Water plants");
    data.state = QStringLiteral("TODO");
    int refreshes = 0;
    TaskContextMenuCallbacks callbacks;
    callbacks.onRefresh = [&refreshes] { ++refreshes; };
    std::unique_ptr<QMenu> menu(TaskContextMenu::build(data, callbacks, &row));
    QAction *focus = menuAction(menu.get(), QStringLiteral("taskMenu.focus"));
    ASSERT_NE(focus, nullptr);
    focus->trigger();
    QMessageBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = openBox(QStringLiteral("taskMenuWriteFailed"))); }, 60000));
    EXPECT_EQ(box->windowTitle(), L::ContextMenu::writeUnansweredTitle());
    EXPECT_EQ(box->text(), L::ContextMenu::writeUnansweredMessage());
    saveClarifyScreenshot(box, QStringLiteral("task-menu-unanswered"));
    // The retries once halvornd runs keep the usual limit: a busy machine
    // needs it.
    limit.restore();
    stall->resume();

    EXPECT_EQ(toggle(), std::optional<bool>(true));
    // halvornd has handled both completions (the abandoned one too) before
    // the file is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->log().count("req gtd/complete") >= 2; }, 30000))
        << daemon->log().constData();
    const QByteArray after = home.readFile(kFile);
    EXPECT_TRUE(after.contains("SCHEDULED: <2026-03-12 Thu +1w>")) << after.constData();
    EXPECT_EQ(after.count("LAST_REPEAT"), 1) << after.constData();
}

} // namespace row_action_stall
