#include "areas/AreaEditSheet.h"
#include "base/L.h"
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/DaemonStall.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace area_sheet_stall {

const QByteArray configYaml = R"(areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        description: "Day job"
        sort_order: 10
)";

// The area sheet against a real halvornd stopped (SIGSTOP) while it saves
// and resumed (SIGCONT), with a short client time limit: the sheet says the
// change may still be saved, not that it was not; Save pressed again once
// halvornd runs stores it, and the configuration holds it once.
TEST(AreaSheetStall, ASaveRetriedAfterAStallSaysItMayStillBeSavedAndIsStoredOnce)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), configYaml));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    GTDCache::shared().clear();
    const std::chrono::milliseconds limit = HalvornClient::timeout();
    HalvornClient::setTimeout(1500ms);
    DaemonStall stall(*daemon);

    AreaInfo work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    work.description = QStringLiteral("Day job");
    auto *sheet = new AreaEditSheet(work);
    QPointer<AreaEditSheet> guard(sheet);
    sheet->show();
    sheet->descriptionField()->setText(QStringLiteral("The paid one"));

    stall.stop();
    sheet->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorLabel()->isVisible(); }, 30000));
    EXPECT_EQ(sheet->errorLabel()->text(), L::text(QStringLiteral("areas.saveUnanswered")));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(sheet->descriptionField()->text(), QStringLiteral("The paid one"));
    stall.resume();

    sheet->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 30000))
        << (guard ? guard->errorLabel()->text().toStdString() : std::string());
    // Both saves read the areas and send the change (the retry reads them
    // twice): every one is handled, the abandoned change too, before the
    // file is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->log().count("req config/areas") >= 5; }, 30000))
        << daemon->log().constData();
    const QByteArray yaml = home.readFile(QStringLiteral(".config/halvorn/config.yaml"));
    EXPECT_EQ(yaml.count("The paid one"), 1) << yaml.constData();
    EXPECT_EQ(yaml.count("id: "), 1) << yaml.constData();
    delete guard.data();
    HalvornClient::setTimeout(limit);
}

} // namespace area_sheet_stall
