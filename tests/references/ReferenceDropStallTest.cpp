#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "references/DropPayload.h"
#include "references/ReferenceDropZone.h"
#include "references/ReferencesView.h"
#include "support/DaemonStall.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace reference_drop_stall {

namespace {

const char *const kReferences = "Documents/GTD/References.org";

} // namespace

// A text dropped on the References page while halvornd hangs in the middle
// of the reference it began: the zone says it may still be added (not that
// it failed); dropped again once halvornd runs, the drop is answered with
// the first one's outcome and the reference is in the file once.
TEST(ReferenceDropStall, ADropRetriedAfterAStallIsMadeOnce)
{
    TempHome home;
    // One reference with long notes, which halvornd takes a while to write.
    ASSERT_TRUE(home.writeFile(kReferences, DaemonStall::longOrgText("* Home insurance policy\n:PROPERTIES:\n:ID: ref-policy\n"
                                                                     ":REF_TYPE: note\n:REF_STATUS: filed\n:END:\n",
                                                                     "Clause of the policy kept here in full, number ")));
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Call Ann\n"));
    // -v: one log line per request, also for the ones dropped after a stall.
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    GTDCache::shared().clear();
    HalvornActionScope::clear();
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    DaemonStall stall(*daemon);

    ReferencesView view;
    // The page at its narrowest and short: the zone's message wraps.
    view.resize(560, 360);
    view.show();
    const auto drop = [&view] {
        QSignalSpy finished(&view, &ReferencesView::dropFinished);
        QMimeData mime;
        mime.setText(QStringLiteral("remember the skirting boards"));
        view.handleDrop(DropPayload::fromMimeData(&mime));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
        return view.dropZone()->message();
    };
    // A short client limit only while halvornd is stopped: the loads before
    // and the retry after keep the usual one, which a busy machine needs.
    limit.set(1500ms);
    ASSERT_TRUE(stall.holdInChangeOrStopOnWrite(home.filePath("Documents/GTD"), QStringLiteral("gtd"),
                                                QStringLiteral("create_reference")));
    EXPECT_EQ(drop(), L::ContextMenu::writeUnansweredMessage());
    limit.restore();
    EXPECT_TRUE(stall.stoppedOnWrite());
    // The wrapped message is whole once the page is laid out again.
    auto *message = view.dropZone()->findChild<QLabel *>("dropZoneMessage");
    ASSERT_NE(message, nullptr);
    const auto whole = [&] {
        return message->heightForWidth(message->width()) > message->fontMetrics().height() * 3 / 2
               && message->height() >= message->heightForWidth(message->width())
               && message->geometry().bottom() <= view.dropZone()->contentsRect().bottom();
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, 5000)) << "a message of " << message->heightForWidth(message->width())
                                               << " px ends at " << message->geometry().bottom() << " in a zone of "
                                               << view.dropZone()->height() << " px";
    // A picture of the zone's message, for people to look at.
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(view.grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/reference-drop-unanswered.png")));
    stall.resume();
    const auto creates = [&daemon](const char *end) {
        return DaemonStall::logged(daemon->log(), "gtd/create_reference", end);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return creates(" ok") == 1; }, 30000)) << daemon->log().constData();

    EXPECT_EQ(drop(), L::References::dropAdded(QStringLiteral("remember the skirting boards")));
    EXPECT_EQ(creates(" ok"), 1) << daemon->log().constData();
    EXPECT_EQ(creates("(repeat)"), 1) << daemon->log().constData();
    EXPECT_EQ(home.readFile(kReferences).count("remember the skirting boards"), 1);
}

} // namespace reference_drop_stall
