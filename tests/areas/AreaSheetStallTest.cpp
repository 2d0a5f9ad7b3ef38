#include "areas/AreaEditSheet.h"
#include "base/L.h"
#include "base/Logger.h"
#include "data/ClientTimeLimitScope.h"
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/DaemonStall.h"
#include "support/FakeDaemon.h"
#include "support/RequestIds.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace area_sheet_stall {

const QByteArray configYaml = R"(areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        description: "Day job"
        sort_order: 10
)";

// The area the sheets edit, as the sheet is opened with it.
AreaInfo workArea()
{
    AreaInfo work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    work.description = QStringLiteral("Day job");
    return work;
}

// A short client time limit while it lives, and the test's log of Tarsel's
// messages.
struct ShortLimit {
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
    ShortLimit()
    {
        limit.set(1500ms);
        Logger::routeQtMessages(true);
        Logger::clear();
    }
    ~ShortLimit()
    {
        Logger::routeQtMessages(false);
        usual();
    }
    // The usual limit again, for the retry once halvornd runs: a busy
    // machine needs it.
    void usual() const { limit.restore(); }
};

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
    const ShortLimit limit;
    DaemonStall stall(*daemon);

    auto *sheet = new AreaEditSheet(workArea());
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

    limit.usual();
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
}

namespace {

const QByteArray renameConfigYaml = R"(areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        description: "Day job"
        sort_order: 10
delegates:
    -   id: "sam"
        name: "Sam"
        area_id: "work"
)";

// Enough files that renaming the area in them takes a while: where halvornd
// can only be stopped once it writes the first one (stopOnWriteIn), the
// rename is still under way then.
constexpr int kAreaFiles = 40;

QString areaFile(int i)
{
    return QStringLiteral("Documents/GTD/Areas/Work/w%1.org").arg(i, 2, 10, QLatin1Char('0'));
}

QByteArray areaFileBytes(int i, const char *area)
{
    return QByteArray("* TODO Task ") + QByteArray::number(i) + "\n  :PROPERTIES:\n  :ID: t" + QByteArray::number(i)
           + "\n  :AREA: " + area + "\n  :END:\n";
}

// Whether Tarsel's log has a line that says a request of the area sheet
// got no answer (the client gave up on it).
bool clientGaveUp()
{
    for (const Logger::LogEntry &entry : Logger::entries())
        if (entry.message.contains(QLatin1String("[AreaRequest]")))
            return true;
    return false;
}

} // namespace

// An area renamed while halvornd hangs in the middle of renaming it in the
// org files: the client gives up, halvornd then completes that step. The
// sheet says the area may still be saved and undoes nothing (an undo would
// give the configuration its old id back while the files get the new one);
// Save pressed again once halvornd runs is the same rename, not one refused
// because the new id is taken: one area, renamed everywhere. Also when
// halvornd runs again the moment the client gave up (an undo sent then would
// be carried out), and when it was restarted before the retry and remembers
// no earlier answer.
TEST(AreaSheetStall, ARenameRetriedAfterAStallEndsWithOneRenamedArea)
{
    struct Case {
        const char *name;
        bool resumeWhenClientGivesUp;
        bool restartBeforeRetry;
    };
    const Case cases[] = {
        {"resumed when the client gave up", true, false},
        {"resumed after the answer, restarted", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), renameConfigYaml));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        for (int i = 0; i < kAreaFiles; ++i)
            ASSERT_TRUE(home.writeFile(areaFile(i), areaFileBytes(i, "work")));
        auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        GTDCache::shared().clear();
        DelegateStore::shared().loadFromDaemon();
        const ShortLimit limit;
        auto stall = std::make_unique<DaemonStall>(*daemon);

        auto *sheet = new AreaEditSheet(workArea());
        QPointer<AreaEditSheet> guard(sheet);
        sheet->show();
        sheet->nameField()->setText(QStringLiteral("Office"));

        ASSERT_TRUE(stall->holdInChangeOrStopOnWrite(home.filePath(QStringLiteral("Documents/GTD/Areas/Work")),
                                                     QStringLiteral("gtd"), QStringLiteral("rename_area")));
        sheet->save();
        if (c.resumeWhenClientGivesUp) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return stall->stoppedOnWrite() && clientGaveUp(); }, 60000));
            stall->resume();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorLabel()->isVisible(); }, 60000));
        EXPECT_TRUE(stall->stoppedOnWrite());
        EXPECT_EQ(sheet->errorLabel()->text(), L::text(QStringLiteral("areas.saveUnanswered")));
        EXPECT_TRUE(sheet->saveButton()->isEnabled());
        EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Office"));
        stall->resume();
        // halvornd completes the rename it had begun.
        const auto filesSay = [&home](const char *area) {
            for (int i = 0; i < kAreaFiles; ++i)
                if (home.readFile(areaFile(i)) != areaFileBytes(i, area))
                    return false;
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return filesSay("office"); }, 60000)) << daemon->log().constData();
        if (c.restartBeforeRetry) {
            stall.reset();
            daemon->stop();
            daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch"), QStringLiteral("-v")});
            ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
            GTDCache::shared().clear();
        }

        limit.usual();
        sheet->save();
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 60000))
            << (guard ? guard->errorLabel()->text().toStdString() : std::string());
        // Every request handled (none still queued) before the files are read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->log().count("req config/save") >= 1; }, 30000))
            << daemon->log().constData();
        const QByteArray yaml = home.readFile(QStringLiteral(".config/halvorn/config.yaml"));
        EXPECT_FALSE(yaml.contains("\"work\"") || yaml.contains(": work\n")) << yaml.constData();
        const QJsonObject areas = daemon->query(QJsonObject{
            {"module", "config"}, {"cmd", "areas"}, {"params", QJsonObject{{"action", "list"}}}});
        const QJsonArray list = areas.value("data").toArray();
        ASSERT_EQ(list.size(), 1) << yaml.constData();
        EXPECT_EQ(list.first()["id"].toString(), QStringLiteral("office"));
        EXPECT_EQ(list.first()["name"].toString(), QStringLiteral("Office"));
        EXPECT_EQ(list.first()["description"].toString(), QStringLiteral("Day job"));
        EXPECT_TRUE(yaml.contains("area_id: \"office\"") || yaml.contains("area_id: office")) << yaml.constData();
        EXPECT_TRUE(filesSay("office"));
        delete guard.data();
    }
}

namespace {

QJsonObject areaRequest(const char *module, const char *cmd, const QJsonObject &params)
{
    return QJsonObject{{"module", module}, {"cmd", cmd}, {"params", params}};
}

} // namespace

// The requests of a rename whose steps go unanswered or are refused, against
// a stand-in halvornd. A step left without an answer may still be made, so
// nothing is undone after it: an undo sent then (the entry given its old id
// back) would be made beside the late step and split the area between two
// ids. A refused step is undone, the configuration entry last; an undo step
// left without an answer ends the undo there, the steps after it no longer
// matching what it may leave.
TEST(AreaSheetStall, ARenameUndoesNothingAfterAStepThatGotNoAnswer)
{
    const QJsonObject list = areaRequest("config", "areas", {{"action", "list"}});
    const QJsonObject update =
        areaRequest("config", "areas", {{"action", "update"}, {"id", "work"}, {"new_id", "office"}, {"name", "Office"}});
    const QJsonObject files = areaRequest("gtd", "rename_area", {{"old_id", "work"}, {"new_id", "office"}});
    const QJsonObject delegates =
        areaRequest("config", "delegates", {{"action", "rename_area"}, {"old_id", "work"}, {"new_id", "office"}});
    const QJsonObject filesBack = areaRequest("gtd", "rename_area", {{"old_id", "office"}, {"new_id", "work"}});
    const QJsonObject entryBack = areaRequest("config", "areas",
                                              {{"action", "update"},
                                               {"id", "office"},
                                               {"new_id", "work"},
                                               {"name", "Work"},
                                               {"description", "Day job"},
                                               {"icon", workArea().icon},
                                               {"calendars", QJsonArray()}});
    struct Case {
        const char *name;
        const char *refusedModule; // with refusedCmd: answered with a refusal
        const char *refusedCmd;
        int unansweredFrom; // the requests from this one on get no answer (0: all answered)
        QList<QJsonObject> sent;
        const char *error; // the message the sheet shows, naming halvornd's reason when it refused
    };
    const QByteArray refused = R"({"success":false,"error":"refused"})";
    const Case cases[] = {
        {"the files' rename unanswered", nullptr, nullptr, 4, {list, list, update, files}, "areas.saveUnanswered"},
        {"the delegates' rename unanswered", nullptr, nullptr, 5, {list, list, update, files, delegates},
         "areas.saveUnanswered"},
        {"the files' rename refused", "gtd", "rename_area", 0, {list, list, update, files, entryBack},
         "areas.renameFilesFailed"},
        {"the delegates' rename refused", "config", "delegates", 0,
         {list, list, update, files, delegates, filesBack, entryBack}, "areas.renameDelegatesFailed"},
        {"the delegates' rename refused, the files' undo unanswered", "config", "delegates", 6,
         {list, list, update, files, delegates, filesBack}, "areas.saveUnanswered"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeDaemon halvornd{HalvornClient::socketPath()};
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        const auto release = qScopeGuard([&halvornd] { halvornd.holdRepliesFrom(0); });
        halvornd.setDefaultReply(R"({"success":true,"data":null})" "\n");
        halvornd.setReply("config", "areas",
                          QJsonObject{{"success", true},
                                      {"data", QJsonArray{QJsonObject{{"id", "work"},
                                                                      {"name", "Work"},
                                                                      {"description", "Day job"}}}}});
        if (c.refusedModule)
            halvornd.setReply(c.refusedModule, c.refusedCmd, refused + '\n');
        GTDCache::shared().clear();
        // Long enough for an answered step on a busy machine, short enough
        // to wait out for each step that gets no answer.
        const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, 5s};

        AreaEditSheet sheet(workArea());
        sheet.show();
        // What the sheet reads as it opens is not part of the save.
        ASSERT_TRUE(halvornd.barrier());
        halvornd.clearRequests();
        halvornd.holdRepliesFrom(c.unansweredFrom);
        sheet.nameField()->setText(QStringLiteral("Office"));
        sheet.save();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.errorLabel()->isVisible(); }, 60000));
        EXPECT_EQ(sheet.errorLabel()->text(), L::format(QString::fromLatin1(c.error), {QStringLiteral("refused")}));
        // The save has ended: what it sent has been sent.
        halvornd.holdRepliesFrom(0);
        ASSERT_TRUE(halvornd.barrier());
        std::vector<std::string> sent, expected;
        for (const QJsonObject &request : halvornd.requestObjects())
            sent.push_back(QJsonDocument(withoutRequestId(request)).toJson(QJsonDocument::Compact).toStdString());
        for (const QJsonObject &request : c.sent)
            expected.push_back(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(sent, expected);
    }
}

} // namespace area_sheet_stall
