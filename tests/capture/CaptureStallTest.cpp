#include "CaptureTestSupport.h"

#include "base/L.h"
#include "capture/UniversalCaptureSheet.h"
#include "data/ClientTimeLimitScope.h"
#include "data/BridgeClient.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"
#include "support/TempHome.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <iostream>

using namespace std::chrono_literals;

namespace {

// The capture sheet against a real halvornd that the test stops (SIGSTOP)
// and resumes (SIGCONT), with a short client time limit.
class CaptureStall : public ::testing::Test
{
protected:
    void SetUp() override { start(2000ms); }

    void start(std::chrono::milliseconds limit)
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* Buy milk\n"));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/Work/Site.org", "* PROJECT Launch site\n"));
        // -v: one log line per request, also for the ones dropped after a stall.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        GTDCache::shared().clear();
        halvornLimit.set(limit);
        bridgeLimit.set(limit);
    }

    void TearDown() override
    {
        resume();
        halvornLimit.restore();
        bridgeLimit.restore();
    }

    void stall()
    {
        ASSERT_TRUE(ProcessStop::stop(pid_t(daemon->process().pid())));
        stalled = true;
    }
    void resume()
    {
        if (stalled && daemon)
            ::kill(pid_t(daemon->process().pid()), SIGCONT);
        stalled = false;
    }

    std::unique_ptr<UniversalCaptureSheet> openSheet(QWidget *host = nullptr)
    {
        UniversalCaptureSheet::Options options;
        options.onSave = [] {};
        options.onCancel = [] {};
        auto sheet = std::make_unique<UniversalCaptureSheet>(std::move(options), host);
        sheet->show();
        return sheet;
    }

    // Presses Create and waits for the save to end; its outcome.
    static std::optional<bool> create(UniversalCaptureSheet *sheet, std::chrono::milliseconds within = 60s)
    {
        QSignalSpy finished(sheet, &UniversalCaptureSheet::saveFinished);
        findNamed<QPushButton>(sheet, "createButton")->click();
        if (!waitUntil([&] { return finished.count() == 1; }, within))
            return std::nullopt;
        return finished.first().first().toBool();
    }

    int inboxCount(const QByteArray &title) const { return int(home.readFile("Documents/GTD/Inbox.org").count(title)); }

    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    bool stalled = false;
    const ClientTimeLimitScope halvornLimit{ClientTimeLimitScope::Client::Halvorn};
    const ClientTimeLimitScope bridgeLimit{ClientTimeLimitScope::Client::Bridge};
};

} // namespace

// A create sent while halvornd is stopped: the sheet gives up, says the task
// may still be created (not that it was not) and keeps the title; once
// halvornd runs again, Create as the sheet says makes the task exactly once,
// also after halvornd has dealt with the abandoned request.
TEST_F(CaptureStall, CreateRetriedAfterAStallIsMadeOnce)
{
    auto sheet = openSheet();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }, 60s));
    findNamed<QLineEdit>(sheet.get(), "captureTitle")->setText("Call the plumber");
    stall();
    EXPECT_EQ(create(sheet.get()), std::optional<bool>(false));
    auto *error = findNamed<QLabel>(sheet.get(), "captureError");
    EXPECT_EQ(error->text(), L::Capture::taskUnanswered());
    EXPECT_EQ(findNamed<QLineEdit>(sheet.get(), "captureTitle")->text(), "Call the plumber");
    // A picture of the message, for people to look at.
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(sheet->grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/capture-unanswered.png")));
    resume();

    EXPECT_EQ(create(sheet.get()), std::optional<bool>(true));
    // halvornd has handled both creates (the abandoned one too) before the
    // file is counted.
    ASSERT_TRUE(waitUntil([&] { return daemon->log().count("req gtd/create") >= 2; }, 30s)) << daemon->log().constData();
    EXPECT_EQ(inboxCount("Call the plumber"), 1) << home.readFile("Documents/GTD/Inbox.org").constData();
}

// Opened while halvornd is stopped, the sheet's loads end together within
// one client time limit (not one per load), then the form shows with no
// areas or projects to choose; letters typed meanwhile reach no shortcut of
// the window and end up in the title.
TEST_F(CaptureStall, LoadingEndsWithinOneTimeLimitAndKeepsTheKeys)
{
    QWidget host;
    host.resize(900, 640);
    int searches = 0;
    auto *search = new QShortcut(QKeySequence(Qt::Key_S), &host);
    QObject::connect(search, &QShortcut::activated, [&] { ++searches; });
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The shortcut answers the key while the host holds the keys.
    QTest::keyClick(&host, Qt::Key_S);
    ASSERT_EQ(searches, 1);

    stall();
    QElapsedTimer timer;
    timer.start();
    auto sheet = openSheet(&host);
    ASSERT_TRUE(sheet->isLoading());
    QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : &host;
    QTest::keyClicks(keys, "sk");
    EXPECT_EQ(searches, 1) << "a letter typed while loading reached the window's shortcut";

    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }, 60s));
    const qint64 took = timer.elapsed();
    const qint64 limit = HalvornClient::timeout().count();
    EXPECT_LT(took, 2 * limit) << "the loads took " << took << " ms with a limit of " << limit << " ms";
    EXPECT_EQ(findNamed<QComboBox>(sheet.get(), "areaMenu")->count(), 1) << "only the Inbox entry";
    EXPECT_EQ(findNamed<QLineEdit>(sheet.get(), "captureTitle")->text(), "sk");
}

// A title and Return typed at once, while the choices are still loading
// (halvornd stopped): the Return is not lost, the task is created exactly once
// when the form is ready, and the sheet reports the save.
TEST_F(CaptureStall, ReturnTypedWhileLoadingCreatesTheTaskOnceLoaded)
{
    stall();
    auto sheet = openSheet();
    QSignalSpy finished(sheet.get(), &UniversalCaptureSheet::saveFinished);
    ASSERT_TRUE(sheet->isLoading());
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    QWidget *keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClicks(keys, "Call the bank");
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_TRUE(sheet->isLoading()) << "the form came before the keys";
    EXPECT_EQ(finished.count(), 0) << "a save was made before the form was ready";
    resume();

    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 60s)) << "Return typed while loading was dropped";
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(inboxCount("Call the bank"), 1) << home.readFile("Documents/GTD/Inbox.org").constData();
}

// The re-run, left out of ordinary runs (it takes minutes): ten
// creates made during a 40-second stall with the client's own time limit,
// each retried as the sheet says once halvornd runs again; each task is in
// the files once.
TEST_F(CaptureStall, DISABLED_TenCreatesDuringAFortySecondStall)
{
    halvornLimit.restore();
    std::vector<std::unique_ptr<UniversalCaptureSheet>> sheets;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 10; ++i) {
        sheets.push_back(openSheet());
        ASSERT_TRUE(waitUntil([&] { return !sheets.back()->isLoading(); }, 60s));
        findNamed<QLineEdit>(sheets.back().get(), "captureTitle")->setText(QStringLiteral("Stalled capture %1.").arg(i));
        spies.push_back(std::make_unique<QSignalSpy>(sheets.back().get(), &UniversalCaptureSheet::saveFinished));
    }
    stall();
    QElapsedTimer stalledFor;
    stalledFor.start();
    for (auto &sheet : sheets)
        findNamed<QPushButton>(sheet.get(), "createButton")->click();
    waitUntil([&] { return stalledFor.elapsed() >= 40000; }, 45s);
    resume();
    int gaveUp = 0;
    ASSERT_TRUE(waitUntil([&] { return std::all_of(spies.begin(), spies.end(), [](auto &s) { return s->count() == 1; }); }, 120s));
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (spies[i]->first().first().toBool())
            continue;
        ++gaveUp;
        EXPECT_EQ(findNamed<QLabel>(sheets[i].get(), "captureError")->text(), L::Capture::taskUnanswered());
        EXPECT_EQ(create(sheets[i].get()), std::optional<bool>(true));
    }
    ASSERT_TRUE(waitUntil([&] { return daemon->log().count("req gtd/create") >= 10 + gaveUp; }, 60s));
    const QByteArray inbox = home.readFile("Documents/GTD/Inbox.org");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(inbox.count(QStringLiteral("Stalled capture %1.").arg(i).toUtf8()), 1) << i;
    std::cout << "ten creates in a 40 s stall: " << gaveUp << " gave up and were retried; entries per task: ";
    for (int i = 0; i < 10; ++i)
        std::cout << inbox.count(QStringLiteral("Stalled capture %1.").arg(i).toUtf8()) << ' ';
    std::cout << std::endl;
}
