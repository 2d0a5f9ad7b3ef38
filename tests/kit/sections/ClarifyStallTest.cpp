#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "kit/sections/TaskClarifySheet.h"
#include "support/DaemonStall.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace clarify_stall {

namespace {

const char *const kWorkTasks = "Documents/GTD/Areas/Work/Tasks.org";

} // namespace

// The sections popover's clarify sheet: Clarify pressed while halvornd hangs
// in the middle of the clarify it began says the item may still be
// clarified (not that it could not be) and keeps the choices; pressed again
// once halvornd runs, it is answered with the first clarify's outcome, and
// the item is in the work area once.
TEST(ClarifyStall, AClarifyRetriedAfterAStallIsMadeOnce)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Renew passport\n"
                                                          "  :PROPERTIES:\n"
                                                          "  :ID: i1\n"
                                                          "  :END:\n"
                                                          "  Expires in June.\n"));
    ASSERT_TRUE(home.writeFile(kWorkTasks, DaemonStall::longOrgText("#+TITLE: Work\n", "* TODO Work item ")));
    // -v: one log line per request, also for the ones dropped after a stall.
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    GTDCache::shared().clear();
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    DaemonStall stall(*daemon);

    std::optional<bool> outcome;
    TaskClarifySheet sheet("i1", "Renew passport", "TODO", [&](bool ok) { outcome = ok; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 30000));
    auto *area = sheet.findChild<QComboBox *>("clarifyArea");
    ASSERT_GE(area->findData("work"), 0);
    area->setCurrentIndex(area->findData("work"));
    sheet.findChild<QToolButton *>("state-NEXT")->click();

    // A short client limit only while halvornd is stopped: the load before
    // and the retry after keep the usual one, which a busy machine needs.
    limit.set(1500ms);
    ASSERT_TRUE(stall.holdInChangeOrStopOnWrite(home.filePath("Documents/GTD/Areas/Work"), QStringLiteral("gtd"),
                                                QStringLiteral("clarify")));
    sheet.performClarify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isClarifying(); }, 60000));
    EXPECT_TRUE(stall.stoppedOnWrite());
    EXPECT_FALSE(outcome.has_value());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.findChild<QLabel *>("clarifyError")->text(), L::text(QStringLiteral("home.clarifyUnanswered")));
    EXPECT_EQ(sheet.choice().areaId, "work");
    limit.restore();
    stall.resume();
    const auto clarifies = [&daemon](const char *end) { return DaemonStall::logged(daemon->log(), "gtd/clarify", end); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return clarifies(" ok") == 1; }, 30000)) << daemon->log().constData();

    sheet.performClarify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(clarifies(" ok"), 1) << daemon->log().constData();
    EXPECT_EQ(clarifies("(repeat)"), 1) << daemon->log().constData();
    const QByteArray work = home.readFile(kWorkTasks);
    EXPECT_EQ(work.count("NEXT Renew passport"), 1) << work.right(300).constData();
    EXPECT_EQ(work.count(":ID: i1"), 1) << work.right(300).constData();
    EXPECT_FALSE(home.readFile("Documents/GTD/Inbox.org").contains("Renew passport"));
    limit.restore();
}

} // namespace clarify_stall
