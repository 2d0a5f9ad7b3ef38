#include "CaptureTestSupport.h"

#include "base/L.h"
#include "capture/GTDCaptureSheet.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/DaemonStall.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace capture_sheet_stall {

namespace {

const char *const kInbox = "Documents/GTD/Inbox.org";

// The capture sheet against a real halvornd that the test holds inside a
// change and lets go, with a short client time limit.
class CaptureSheetStall : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    std::unique_ptr<DaemonStall> stall;
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(kInbox, DaemonStall::longOrgText("#+TITLE: Inbox\n", "* Inbox item ")));
        // -v: one log line per request, also for the ones dropped after a stall.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        stall = std::make_unique<DaemonStall>(*daemon);
        GTDCache::shared().clear();
        limit.set(1500ms);
    }

    void TearDown() override
    {
        stall.reset();
        limit.restore();
    }

    int createEachOnceAfterAStall(int sheetCount, std::chrono::milliseconds stallFor);

    // The creates halvornd logged with this outcome.
    int creates(const char *outcome) const { return DaemonStall::logged(daemon->log(), "gtd/create", outcome); }
};

struct OpenSheet
{
    std::unique_ptr<GTDCaptureSheet> sheet;
    std::unique_ptr<QSignalSpy> finished;
};

OpenSheet openSheet(const QString &title)
{
    OpenSheet open;
    open.sheet = std::make_unique<GTDCaptureSheet>(GTDCaptureSheet::Options{});
    QSignalSpy loaded(open.sheet.get(), &GTDCaptureSheet::referenceDataLoaded);
    open.sheet->show();
    EXPECT_TRUE(waitUntil([&] { return loaded.count() == 1; }, 30s));
    findNamed<QLineEdit>(open.sheet.get(), "captureTitle")->setText(title);
    open.finished = std::make_unique<QSignalSpy>(open.sheet.get(), &GTDCaptureSheet::operationFinished);
    return open;
}

} // namespace

// Each sheet's Capture pressed while halvornd hangs in the middle of the
// first create it began, and kept hanging for `stallFor` at least: each
// sheet gives up and says the task may still be made (not that it was not);
// once halvornd runs again and has made the create it began, Capture pressed
// again as the sheet says puts each task in the inbox once. The number of
// creates answered from memory.
int CaptureSheetStall::createEachOnceAfterAStall(int sheetCount, std::chrono::milliseconds stallFor)
{
    QStringList titles;
    std::vector<OpenSheet> sheets;
    for (int i = 0; i < sheetCount; ++i) {
        titles << QStringLiteral("Stalled capture %1.").arg(i);
        sheets.push_back(openSheet(titles.last()));
    }
    EXPECT_TRUE(
        stall->holdInChangeOrStopOnWrite(home.filePath("Documents/GTD"), QStringLiteral("gtd"), QStringLiteral("create")));
    QElapsedTimer stalled;
    stalled.start();
    for (OpenSheet &open : sheets)
        findNamed<QPushButton>(open.sheet.get(), "primaryButton")->click();
    const auto allFinished = [&] {
        return std::all_of(sheets.begin(), sheets.end(), [](const OpenSheet &o) { return o.finished->count() == 1; });
    };
    EXPECT_TRUE(waitUntil(allFinished, 120s));
    EXPECT_TRUE(stall->stoppedOnWrite());
    for (OpenSheet &open : sheets) {
        EXPECT_FALSE(open.finished->first().first().toBool());
        EXPECT_TRUE(open.sheet->isVisible());
        EXPECT_EQ(findNamed<QLabel>(open.sheet.get(), "captureError")->text(), L::ContextMenu::writeUnansweredMessage());
    }
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(sheets.front().sheet->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/capture-sheet-unanswered.png")));
    waitUntil([&] { return stalled.elapsed() >= stallFor.count(); }, stallFor + 5s);
    // The retries once halvornd runs keep the usual limit: a busy machine
    // needs it.
    limit.restore();
    stall->resume();
    // halvornd makes the create it had begun.
    EXPECT_TRUE(waitUntil([&] { return creates(" ok") >= 1; }, 30s)) << daemon->log().constData();

    for (OpenSheet &open : sheets) {
        open.finished->clear();
        findNamed<QPushButton>(open.sheet.get(), "primaryButton")->click();
        EXPECT_TRUE(waitUntil([&] { return open.finished->count() == 1; }, 60s));
        EXPECT_TRUE(!open.finished->isEmpty() && open.finished->first().first().toBool())
            << findNamed<QLabel>(open.sheet.get(), "captureError")->text().toStdString();
    }
    // halvornd has handled every create (the abandoned ones too) before the
    // file is read.
    EXPECT_TRUE(waitUntil([&] { return daemon->log().count("req gtd/create ") >= 2 * titles.size(); }, 60s))
        << daemon->log().constData();
    const QByteArray inbox = home.readFile(kInbox);
    for (const QString &title : titles)
        EXPECT_EQ(inbox.count(title.toUtf8()), 1) << title.toStdString();
    return creates("(repeat)");
}

TEST_F(CaptureSheetStall, CreatesRetriedAfterAStallAreEachMadeOnce)
{
    EXPECT_GE(createEachOnceAfterAStall(3, 0ms), 1) << daemon->log().constData();
}

// The re-run, left out of ordinary runs (it takes minutes): ten
// creates made during a 40-second stall with the client's own time limit,
// each retried as the sheet says once halvornd runs again.
TEST_F(CaptureSheetStall, DISABLED_TenCreatesDuringAFortySecondStall)
{
    limit.restore();
    const int repeats = createEachOnceAfterAStall(10, 40s);
    EXPECT_GE(repeats, 1);
    std::cout << "ten creates in a 40 s stall, each retried: " << repeats << " answered from memory; log:\n"
              << daemon->log().constData() << std::endl;
}

} // namespace capture_sheet_stall
