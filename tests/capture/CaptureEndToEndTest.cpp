/*
 * Drives the capture sheet through its own widgets against a running halvornd and compares the org
 * files that result in a temporary home. The fixture starts the daemon on a one-line inbox; a test
 * then opens a sheet, fills fields found by object name, and presses the create button through a
 * helper that waits for the sheet's finished signal. Callbacks count saves and closes in the
 * fixture, so a test can check both the files and what the sheet reported.
 */
#include "CaptureTestSupport.h"

#include "capture/UniversalCaptureSheet.h"
#include "data/GTDCache.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// halvornd's own ids and creation stamps replaced by fixed words, so the
// rest of the file can be compared byte for byte.
QByteArray withStableStamps(QByteArray bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QRegularExpression(QStringLiteral(":ID: +[^\\n]+")), QStringLiteral(":ID: <id>"));
    // Only a bracketed stamp on one line matches: ":CREATED: [2027-03-01 Mon 10:00]" becomes
    // ":CREATED: <now>", while a stamp without brackets stays as it is and fails the comparison.
    text.replace(QRegularExpression(QStringLiteral(":CREATED: +\\[[^\\]\\n]+\\]")), QStringLiteral(":CREATED: <now>"));
    return text.toUtf8();
}

class CaptureEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* Buy milk\n"));
        daemon = DaemonUnderTest::halvornd(home);
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        // The cache is shared by the whole process, so entries from an earlier test's home could
        // otherwise show up in this one.
        GTDCache::shared().clear();
    }

    std::unique_ptr<UniversalCaptureSheet> openSheet(bool isProject = false)
    {
        UniversalCaptureSheet::Options options;
        options.isProject = isProject;
        options.onSave = [this] { ++saves; };
        options.onCancel = [this] { ++closes; };
        auto sheet = std::make_unique<UniversalCaptureSheet>(std::move(options));
        sheet->show();
        // EXPECT, since gtest's ASSERT macros need a function returning void; after a time-out the
        // sheet is still returned and the test runs on, marked as failed.
        EXPECT_TRUE(waitUntil([&] { return !sheet->isLoading(); }, std::chrono::seconds(60)));
        return sheet;
    }

    // True means that the sheet reported an outcome, not that it saved: the outcome itself goes to
    // `created`, which is left untouched on a time-out.
    bool saveAndWait(UniversalCaptureSheet *sheet, bool *created)
    {
        // The spy must exist before the click, or a signal emitted during the click would be
        // missed.
        QSignalSpy finished(sheet, &UniversalCaptureSheet::saveFinished);
        findNamed<QPushButton>(sheet, "createButton")->click();
        if (!waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(60)))
            return false;
        *created = finished.first().first().toBool();
        return true;
    }

    // Declared before the daemon, so destroyed after it: the daemon object goes while its home
    // still exists.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    int saves = 0;
    int closes = 0;
};

TEST_F(CaptureEndToEnd, TaskLandsAtTheEndOfTheInbox)
{
    auto sheet = openSheet();
    auto *title = findNamed<QLineEdit>(sheet.get(), "captureTitle");
    title->setText("Call the plumber");
    findNamed<QAbstractButton>(sheet.get(), "stateChip:NEXT")->click();
    findNamed<QToolButton>(sheet.get(), "focusSwitch")->click();
    bool created = false;
    ASSERT_TRUE(saveAndWait(sheet.get(), &created));
    ASSERT_TRUE(created);
    EXPECT_EQ(withStableStamps(home.readFile("Documents/GTD/Inbox.org")),
              QByteArray("* Buy milk\n"
                         "* NEXT Call the plumber\n"
                         ":PROPERTIES:\n"
                         ":ID: <id>\n"
                         ":CREATED: <now>\n"
                         ":FOCUS: t\n"
                         ":END:\n"));
    EXPECT_EQ(saves, 1);
    // A successful save runs the cancel callback too, so that callback stands for closing in
    // general.
    EXPECT_EQ(closes, 1);
}

TEST_F(CaptureEndToEnd, ProjectWithoutAreaGetsAFileOfItsOwn)
{
    auto sheet = openSheet(true);
    findNamed<QLineEdit>(sheet.get(), "captureTitle")->setText("Paint the shed");
    findNamed<QLineEdit>(sheet.get(), "captureOutcome")->setText("Shed is green");
    bool created = false;
    ASSERT_TRUE(saveAndWait(sheet.get(), &created));
    ASSERT_TRUE(created);
    const QStringList files = QDir(home.filePath("Documents/GTD/Projects")).entryList(QDir::Files);
    // Stops the test here when the folder is empty, as first() below needs an entry.
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    EXPECT_EQ(withStableStamps(home.readFile("Documents/GTD/Projects/" + files.first())),
              QByteArray("* PROJECT Paint the shed [0/0]\n"
                         ":PROPERTIES:\n"
                         ":ID: <id>\n"
                         ":CREATED: <now>\n"
                         ":OUTCOME: Shed is green\n"
                         ":END:\n"));
    EXPECT_EQ(home.readFile("Documents/GTD/Inbox.org"), QByteArray("* Buy milk\n"));
}

TEST_F(CaptureEndToEnd, WithHalvorndStoppedTheTypedTextStaysAndTheErrorShows)
{
    auto sheet = openSheet();
    // Stopped only once the sheet has loaded, so that the save is the step that fails.
    daemon->stop();
    auto *title = findNamed<QLineEdit>(sheet.get(), "captureTitle");
    title->setText("Do not lose me");
    findNamed<QLineEdit>(sheet.get(), "captureOutcome")->setText("Kept");
    // Starts as true, so the check below passes only if the signal really carried false.
    bool created = true;
    ASSERT_TRUE(saveAndWait(sheet.get(), &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(title->text(), "Do not lose me");
    EXPECT_EQ(findNamed<QLineEdit>(sheet.get(), "captureOutcome")->text(), "Kept");
    auto *error = findNamed<QLabel>(sheet.get(), "captureError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(home.readFile("Documents/GTD/Inbox.org"), QByteArray("* Buy milk\n"));
}

} // namespace
