/*
 * Drives real mouse drags between two programs under X11 and checks what the References screens
 * make of them. dragOnto runs a separate drag-source program, steers the pointer through xdotool
 * and follows the source's progress by the words it prints. The waits run this process's event
 * loop, because the zone under test lives here and has to answer while the other programs act.
 * Both tests use the temporary home and halvornd of the fixture and check the screen as well as
 * the References file that halvornd wrote.
 */
#include "ReferencesFixture.h"

#include "base/L.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "references/ReferenceDropTest.h"
#include "references/ReferenceDropZone.h"
#include "references/ReferencesView.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace DropUnderXTestFile {

constexpr int kWait = 30000;

// Runs xdotool with the arguments and waits for it while this process
// keeps answering the drag protocol.
bool xdotool(const QStringList &arguments)
{
    // A return on timeout destroys this object, and QProcess then kills a child that is still
    // running.
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(kWait))
        return false;
    // qWaitFor spins the event loop; QProcess::waitForFinished would block it, and the zone could
    // not react to the pointer that xdotool moves.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kWait))
        return false;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A drag from the drag-source program onto the zone, as a user makes it:
// press in the source, move onto the zone, wait until the zone shows the
// drag over it, release; then wait for `dropped` (the target reads the data
// from the source after the release) and end the source.
void dragOnto(ReferenceDropZone *zone, const QStringList &payload, const std::function<bool()> &dropped)
{
    QProcess source;
    // Errors of the source go straight to the test's own error output, which leaves standard
    // output for the progress words.
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(QStringLiteral(TARSEL_DRAG_SOURCE), QStringList{QStringLiteral("0"), QStringLiteral("0")} + payload);
    ASSERT_TRUE(source.waitForStarted(kWait));
    QByteArray out;
    // The output is collected and searched as a whole, so a word still counts if it arrived in
    // pieces or together with an earlier one.
    auto saw = [&](const char *word) {
        return QTest::qWaitFor(
            [&] {
                out += source.readAllStandardOutput();
                return out.contains(word);
            },
            kWait);
    };
    ASSERT_TRUE(saw("ready")) << out.toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("75"),
                         QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(saw("dragging")) << out.toStdString();
    const QPoint target = zone->mapToGlobal(zone->rect().center());
    // The offset runs 0 to 4 and starts again, so each move ends on another pixel than the one
    // before (step 4 is at +4, step 5 at +0) and the pointer really moves. The loop ends as soon
    // as the zone shows the drag.
    for (int step = 0; step < 200 && !zone->isDropTargeted(); ++step) {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(target.x() + step % 5),
                             QString::number(target.y())}));
        (void)QTest::qWaitFor([&] { return zone->isDropTargeted(); }, 100);   // checked after the loop
    }
    ASSERT_TRUE(zone->isDropTargeted());
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(saw("done")) << out.toStdString();
    // An expectation, not an assertion: a drop that never finishes must still reach the lines that
    // end the source.
    EXPECT_TRUE(QTest::qWaitFor(dropped, kWait));
    source.terminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.state() == QProcess::NotRunning; }, kWait));
}

class DropUnderX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here also returns from SetUp, so no halvornd is started on a machine without
        // xdotool.
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(fixture.start()) << fixture.error().toStdString();
        ASSERT_TRUE(dir.isValid());
    }
    ReferencesFixture fixture;
    QTemporaryDir dir;
};

TEST_F(DropUnderX, FileDraggedFromAnotherProgramOntoTheDropTestWindow)
{
    const QString pdf = dir.filePath(QStringLiteral("Årsrapport 2024.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *window = new ReferenceDropTest;
        ThemeAwareView view(window, &themes);
        view.setGeometry(300, 0, 700, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The spy counts only signals sent after it was made, so it has to exist before the drag
        // begins.
        QSignalSpy finished(window, &ReferenceDropTest::dropFinished);
        dragOnto(window->dropZone(), {QStringLiteral("--url"), QUrl::fromLocalFile(pdf).toString()},
                 [&] { return finished.count() == 1; });
        // A failed assertion inside dragOnto leaves only dragOnto, so the test has to stop itself
        // here.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(window->references().size(), 1) << window->dropZone()->message().toStdString();
        EXPECT_EQ(window->references().first().title, QStringLiteral("Årsrapport 2024"));
        EXPECT_EQ(window->references().first().tags, QStringList{QStringLiteral("pdf")});
        referencesScreenshot(&view, QStringLiteral("references-drop-test-x11-") + QLatin1String(id));
    }
    // One fixture serves both themes: each window lists its own single drop, while the file
    // gathers one entry per pass.
    EXPECT_EQ(fixture.referencesOrg().count(QStringLiteral("* Årsrapport 2024")), 2);
}

TEST_F(DropUnderX, CalendarDataAndLinksDraggedOntoTheReferencesPage)
{
    const QString ics = dir.filePath(QStringLiteral("event.ics"));
    {
        // The inner block closes the file, so its text is on disk before the source program reads
        // it.
        QFile f(ics);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x11-event\r\nDTSTART:20240601T090000Z\r\n"
                "SUMMARY:Board meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    auto *page = new ReferencesView;
    ThemeAwareView view(page);
    view.setGeometry(300, 0, 820, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->loadCount() > 0; }, kWait));
    // One spy covers both drags, hence the wait for a count of 1 and then of 2.
    QSignalSpy finished(page, &ReferencesView::dropFinished);
    dragOnto(page->dropZone(), {QStringLiteral("--data"), QStringLiteral("text/calendar"), ics},
             [&] { return finished.count() == 1; });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(page->dropZone()->message(), L::References::dropAdded(QStringLiteral("Board meeting")))
        << page->dropZone()->message().toStdString();
    dragOnto(page->dropZone(), {QStringLiteral("--url"), QStringLiteral("https://news.example.org/today")},
             [&] { return finished.count() == 2; });
    if (HasFatalFailure())
        return;
    const QString org = fixture.referencesOrg();
    EXPECT_TRUE(org.contains(QStringLiteral("* Board meeting"))) << org.toStdString();
    EXPECT_TRUE(org.contains(QStringLiteral("ical://ekevent/x11-event"))) << org.toStdString();
    // A bare link has no title of its own; the host of the address becomes the heading.
    EXPECT_TRUE(org.contains(QStringLiteral("* news.example.org"))) << org.toStdString();
    // The four references of the fixture and the two dropped ones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->references().size() == 6; }, kWait));
    referencesScreenshot(&view, QStringLiteral("references-page-x11-after-drops"));
}

} // namespace DropUnderXTestFile
