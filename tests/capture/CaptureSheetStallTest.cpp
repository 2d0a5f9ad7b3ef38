#include "CaptureTestSupport.h"

#include "base/L.h"
#include "capture/GTDCaptureSheet.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/DaemonStall.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace capture_sheet_stall {

namespace {

const char *const kInbox = "Documents/GTD/Inbox.org";

// An inbox large enough that writing it takes halvornd a while: a stall
// that strikes when the write begins finds the create still under way.
QByteArray largeInbox()
{
    QByteArray text = "#+TITLE: Inbox\n";
    for (int i = 0; i < 20000; ++i)
        text += "* Inbox item " + QByteArray::number(i) + "\n  Some notes that make the file longer.\n";
    return text;
}

// The capture sheet against a real halvornd that the test stops (SIGSTOP)
// and resumes (SIGCONT), with a short client time limit.
class CaptureSheetStall : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    std::unique_ptr<DaemonStall> stall;
    const std::chrono::milliseconds limit = HalvornClient::timeout();

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(kInbox, largeInbox()));
        // -v: one log line per request, also for the ones dropped after a stall.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        stall = std::make_unique<DaemonStall>(*daemon);
        GTDCache::shared().clear();
        HalvornClient::setTimeout(1500ms);
    }

    void TearDown() override
    {
        stall.reset();
        HalvornClient::setTimeout(limit);
    }

    // The creates halvornd logged with this outcome: " ok" made,
    // "(repeat)" answered from memory.
    int creates(const char *outcome) const
    {
        int count = 0;
        for (const QByteArray &line : daemon->log().split('\n'))
            if (line.contains("req gtd/create ") && line.trimmed().endsWith(outcome))
                ++count;
        return count;
    }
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

// Three sheets' Capture pressed while halvornd hangs in the middle of the
// first create it began: each sheet gives up and says the task may still be
// made (not that it was not); once halvornd runs again and has made the
// create it began, Capture pressed again as the sheet says puts each task in
// the inbox once.
TEST_F(CaptureSheetStall, CreatesRetriedAfterAStallAreEachMadeOnce)
{
    const QStringList titles{"Call the plumber", "Renew the passport", "Book the dentist"};
    std::vector<OpenSheet> sheets;
    for (const QString &title : titles)
        sheets.push_back(openSheet(title));

    ASSERT_TRUE(stall->stopOnWriteIn(home.filePath("Documents/GTD")));
    for (OpenSheet &open : sheets)
        findNamed<QPushButton>(open.sheet.get(), "primaryButton")->click();
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(sheets.begin(), sheets.end(), [](const OpenSheet &o) { return o.finished->count() == 1; }); },
        60s));
    EXPECT_TRUE(stall->stoppedOnWrite());
    for (OpenSheet &open : sheets) {
        EXPECT_FALSE(open.finished->first().first().toBool());
        EXPECT_TRUE(open.sheet->isVisible());
        EXPECT_EQ(findNamed<QLabel>(open.sheet.get(), "captureError")->text(), L::ContextMenu::writeUnansweredMessage());
    }
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(sheets.front().sheet->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/capture-sheet-unanswered.png")));
    stall->resume();
    // halvornd makes the create it had begun.
    ASSERT_TRUE(waitUntil([&] { return creates(" ok") >= 1; }, 30s)) << daemon->log().constData();

    for (OpenSheet &open : sheets) {
        open.finished->clear();
        findNamed<QPushButton>(open.sheet.get(), "primaryButton")->click();
        ASSERT_TRUE(waitUntil([&] { return open.finished->count() == 1; }, 30s));
        EXPECT_TRUE(open.finished->first().first().toBool())
            << findNamed<QLabel>(open.sheet.get(), "captureError")->text().toStdString();
    }
    // halvornd has handled every create (the abandoned ones too) before the
    // file is read.
    ASSERT_TRUE(waitUntil([&] { return daemon->log().count("req gtd/create ") >= 2 * titles.size(); }, 30s))
        << daemon->log().constData();
    EXPECT_GE(creates("(repeat)"), 1) << daemon->log().constData();
    const QByteArray inbox = home.readFile(kInbox);
    for (const QString &title : titles)
        EXPECT_EQ(inbox.count(title.toUtf8()), 1) << title.toStdString();
}

} // namespace capture_sheet_stall
