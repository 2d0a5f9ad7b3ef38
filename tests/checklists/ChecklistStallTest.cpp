#include "base/L.h"
#include "checklists/ChecklistRunSheet.h"
#include "checklists/CreateProjectFromChecklistSheet.h"
#include "data/ClientTimeLimitScope.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "support/DaemonStall.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace checklist_stall {

namespace {

constexpr int kWait = 30000;

const char *const kPacking = "#+TITLE: Packing\n"
                             "\n"
                             "* Passport\n"
                             "* Charger\n";

// The checklist sheets against a real halvornd that the test stops
// (SIGSTOP) and resumes (SIGCONT), with a short client time limit.
class ChecklistStall : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
    std::unique_ptr<DaemonStall> stall;
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Checklists/packing.org", kPacking));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* TODO Call Ann\n"));
        // -v: one log line per request, also for the ones dropped after a stall.
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        stall = std::make_unique<DaemonStall>(*daemon);
    }

    // A short client limit only while halvornd is stopped: the loads before
    // and the retries after keep the usual one, which a busy machine needs.
    void stopWithShortLimit()
    {
        limit.set(1500ms);
        stall->stop();
    }
    void resumeWithUsualLimit()
    {
        limit.restore();
        stall->resume();
    }

    void TearDown() override
    {
        stall.reset();
        limit.restore();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                widget->close();
    }

    // Waits until halvornd has logged `count` requests of `what`, the
    // abandoned ones included.
    bool handled(const char *what, int count)
    {
        return QTest::qWaitFor([&] { return daemon->log().count(what) >= count; }, kWait);
    }

    // The projects halvornd lists with the title.
    static int projectsTitled(const QString &title)
    {
        const auto data = HalvornClient::query(HalvornRequest::projects());
        EXPECT_TRUE(data && data->isArray());
        int found = 0;
        for (const QJsonValue &row : data ? data->toArray() : QJsonArray())
            found += row.toObject().value("title").toString().startsWith(title) ? 1 : 0;
        return found;
    }
};

QListWidgetItem *runRow(const ChecklistRunSheet &sheet, const QString &title)
{
    for (int i = 0; i < sheet.list()->count(); ++i)
        if (sheet.list()->item(i)->data(Qt::AccessibleTextRole).toString() == title)
            return sheet.list()->item(i);
    return nullptr;
}

} // namespace

// An item ticked while halvornd is stopped: the sheet says it may still be
// changed, not that it was not; ticked again once halvornd runs, the item is
// ticked (a toggle made twice would untick it) and the run counts it once.
TEST_F(ChecklistStall, ATickRetriedAfterAStallIsMadeOnce)
{
    QWidget host;
    host.show();
    QPointer<ChecklistRunSheet> sheet = ChecklistRunSheet::present("packing", &host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 1; }, kWait));
    ASSERT_TRUE(sheet->session()) << sheet->error().value_or("").toStdString();

    stopWithShortLimit();
    runRow(*sheet, "Passport")->setCheckState(Qt::Checked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 2; }, kWait));
    EXPECT_EQ(sheet->errorLabel()->text(), L::text(QStringLiteral("checklist.toggleUnanswered")));
    EXPECT_EQ(runRow(*sheet, "Passport")->checkState(), Qt::Unchecked);
    resumeWithUsualLimit();

    runRow(*sheet, "Passport")->setCheckState(Qt::Checked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 3; }, kWait));
    EXPECT_FALSE(sheet->error()) << sheet->error()->toStdString();
    ASSERT_TRUE(handled("req checklist/toggle", 2)) << daemon->log().constData();
    // What halvornd holds now, read again.
    sheet->refreshButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 4; }, kWait));
    EXPECT_EQ(runRow(*sheet, "Passport")->checkState(), Qt::Checked);
    EXPECT_EQ(sheet->session()->completedCount, 1);

    // A success ends the action: ticking the same item off is a new change.
    runRow(*sheet, "Passport")->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->operationCount() == 5; }, kWait));
    EXPECT_EQ(runRow(*sheet, "Passport")->checkState(), Qt::Unchecked);
    EXPECT_EQ(sheet->session()->completedCount, 0);
}

// A project made from a checklist while halvornd is stopped: the form says
// it may still be created and keeps its input; Create pressed again once
// halvornd runs makes the project once.
TEST_F(ChecklistStall, AProjectRetriedAfterAStallIsMadeOnce)
{
    QWidget host;
    host.show();
    QPointer<CreateProjectFromChecklistSheet> form = CreateProjectFromChecklistSheet::present("packing", &host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->operationCount() >= 1 && !form->isBusy(); }, kWait));
    form->titleField()->setText("Trip to Oslo");

    stopWithShortLimit();
    QSignalSpy finished(form.data(), &CreateProjectFromChecklistSheet::operationFinished);
    QSignalSpy created(form.data(), &CreateProjectFromChecklistSheet::projectCreated);
    form->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(form->errorText(), L::Capture::projectUnanswered());
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Trip to Oslo"));
    resumeWithUsualLimit();

    form->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.count() == 1; }, kWait)) << form->errorText().toStdString();
    ASSERT_TRUE(handled("req checklist/to_project", 2)) << daemon->log().constData();
    EXPECT_EQ(projectsTitled("Trip to Oslo"), 1);
}

} // namespace checklist_stall
