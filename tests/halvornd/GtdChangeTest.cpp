// Change commands end to end: the reply Tarsel relies on and the exact bytes
// of the org files afterwards.
#include "GtdFixture.h"

#include "halvornd/org/OrgTimestamp.h"

#include <QFile>

#include <algorithm>

using GtdChangeTest = GtdFixture;

TEST_F(GtdChangeTest, CreateAppendsATaskToTheInboxWithIdAndCreated)
{
    start();
    const QJsonObject data = ok(QStringLiteral("create"), {{"title", "Water\nthe plants"}, {"state", "next"},
                                                            {"tags", QJsonArray{"home", "two words"}},
                                                            {"outcome", "Green"},
                                                            {"props", QJsonObject{{"WAITING_FOR", "Bob"}}},
                                                            {"scheduled", "2030-01-15"},
                                                            {"deadline", "2030-01-17"}}).toObject();
    const QString id = data.value("task_id").toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(data.value("id").toString(), id);
    EXPECT_EQ(data.value("state").toString(), "NEXT");
    EXPECT_EQ(data.value("file").toString(), gtd("Inbox.org"));
    EXPECT_EQ(data.value("line").toInt(), 12);
    EXPECT_EQ(readNormalised("Inbox.org", id),
              QByteArray("#+TITLE: Inbox\n"
                         "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"
                         "* Plain note\n"
                         "* NEXT Call Ann                                                      :phone:\n"
                         "SCHEDULED: <2030-01-10 Thu>\n:PROPERTIES:\n:ID: t-call\n:END:\n"
                         "* NEXT Water the plants :home:two_words:\n"
                         "DEADLINE: <2030-01-17 Thu> SCHEDULED: <2030-01-15 Tue>\n"
                         ":PROPERTIES:\n:ID: ID\n:CREATED: [NOW]\n:OUTCOME: Green\n:WAITING_FOR: Bob\n:END:\n"));
    const QJsonObject t = task(id);
    EXPECT_EQ(t.value("title").toString(), "Water the plants");
    EXPECT_EQ(t.value("scheduled").toString(), "2030-01-15T00:00:00Z");
    EXPECT_EQ(t.value("waiting_for").toString(), "Bob");
}

TEST_F(GtdChangeTest, CreateProjectMakesAFileInTheAreaFolder)
{
    start();
    const QJsonObject data = ok(QStringLiteral("create"), {{"title", "Build shed"}, {"state", "PROJECT"},
                                                            {"area_id", "personal"}, {"outcome", "Dry tools"},
                                                            {"deadline", "2030-03-05T08:00:00Z"}}).toObject();
    const QString id = data.value("task_id").toString();
    EXPECT_EQ(data.value("file").toString(), gtd("Areas/Personal/build-shed.org"));
    EXPECT_EQ(readNormalised("Areas/Personal/build-shed.org", id),
              QByteArray("* PROJECT Build shed [0/0]\nDEADLINE: <2030-03-05 Tue>\n"
                         ":PROPERTIES:\n:ID: ID\n:CREATED: [NOW]\n:OUTCOME: Dry tools\n:END:\n"));
    // Without an area, and with an area nobody configured: Projects/, the id kept as AREA.
    const QJsonObject loose = ok(QStringLiteral("create"), {{"title", "Build shed"}, {"state", "PROJECT"},
                                                             {"area_id", "garden"}}).toObject();
    EXPECT_EQ(loose.value("file").toString(), gtd("Projects/build-shed.org"));
    EXPECT_TRUE(read("Projects/build-shed.org").contains(":AREA: garden\n"));
    const QJsonObject t = task(loose.value("task_id").toString());
    EXPECT_EQ(t.value("area_id").toString(), "garden");
}

TEST_F(GtdChangeTest, UpdateChangesEachFieldInPlace)
{
    start();
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"title", "Buy oat milk"}, {"description", "Two\nlitres"},
                                  {"focus", true}, {"tags", QJsonArray{"shop"}}, {"scheduled", "2030-01-15 09:30"},
                                  {"deadline", "2030-01-17"},
                                  {"props", QJsonObject{{"Effort", "0:30"}, {"EVERGREEN", "true"}}}});
    EXPECT_EQ(read("Inbox.org").left(200),
              QByteArray("#+TITLE: Inbox\n"
                         "* TODO Buy oat milk :shop:\n"
                         "DEADLINE: <2030-01-17 Thu> SCHEDULED: <2030-01-15 Tue 09:30>\n"
                         ":PROPERTIES:\n:ID: t-milk\n:DESCRIPTION: Two\\nlitres\n:FOCUS: t\n:EVERGREEN: t\n:Effort: 0:30\n:END:\n"
                         "* Plain note\n").left(200));
    const QJsonObject t = task("t-milk");
    EXPECT_EQ(t.value("description").toString(), "Two\nlitres");
    EXPECT_EQ(t.value("focus").toString(), "t");
    EXPECT_EQ(t.value("scheduled").toString(), "2030-01-15T09:30:00Z");
    EXPECT_EQ(t.value("properties").toObject().value("EVERGREEN").toString(), "t");

    // The three ways of clearing a date, and focus cleared with "".
    for (const QJsonValue &clear : {QJsonValue(""), QJsonValue("-"), QJsonValue(QJsonValue::Null)}) {
        ok(QStringLiteral("update"), {{"task_id", "t-call"}, {"scheduled", clear}, {"focus", ""}});
        EXPECT_FALSE(read("Inbox.org").contains("<2030-01-10 Thu>"));
        ok(QStringLiteral("update"), {{"task_id", "t-call"}, {"scheduled", "2030-01-10"}});
        EXPECT_TRUE(read("Inbox.org").contains("SCHEDULED: <2030-01-10 Thu>\n"));
    }
    // Removing the last added property drops exactly its line.
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"props", QJsonObject{{"Effort", QJsonValue::Null}, {"EVERGREEN", ""}}},
                                  {"focus", "nil"}, {"description", ""}, {"tags", QJsonArray{}}});
    EXPECT_TRUE(read("Inbox.org").startsWith("#+TITLE: Inbox\n* TODO Buy oat milk\n"
                                             "DEADLINE: <2030-01-17 Thu> SCHEDULED: <2030-01-15 Tue 09:30>\n"
                                             ":PROPERTIES:\n:ID: t-milk\n:END:\n* Plain note\n"));
}

// Values outside what a request may carry are refused as invalid_param and
// change no file: a number where a flag belongs, more tags than a heading
// may carry, a tag longer than allowed, an area order beyond the screens'
// whole numbers.
TEST_F(GtdChangeTest, ValuesOutsideTheContractAreRefusedAndWriteNothing)
{
    start();
    const QByteArray inbox = read("Inbox.org");
    const QByteArray config = home->readFile(QStringLiteral(".config/halvorn/config.yaml"));
    QJsonArray manyTags;
    for (int i = 0; i < 100000; ++i)
        manyTags.append(QStringLiteral("t%1").arg(i));
    QJsonArray justOverTags;
    for (int i = 0; i < 101; ++i)
        justOverTags.append(QStringLiteral("t%1").arg(i));
    struct Case
    {
        const char *module;
        const char *cmd;
        QJsonObject params;
    };
    const Case cases[] = {
        {"gtd", "update", {{"task_id", "t-milk"}, {"focus", 2}}},
        {"gtd", "update", {{"task_id", "t-milk"}, {"focus", 1}}},
        {"gtd", "update", {{"task_id", "t-milk"}, {"props", QJsonObject{{"FOCUS", 2}}}}},
        {"gtd", "update", {{"task_id", "t-milk"}, {"tags", manyTags}}},
        {"gtd", "update", {{"task_id", "t-milk"}, {"tags", justOverTags}}},
        {"gtd", "update", {{"task_id", "t-milk"}, {"tags", QJsonArray{QString(201, u'x')}}}},
        {"gtd", "create", {{"title", "Tagged"}, {"tags", justOverTags}}},
        {"gtd", "set_property", {{"task_id", "t-milk"}, {"focus", 2}}},
        {"gtd", "set_property", {{"task_id", "t-milk"}, {"property", "FOCUS"}, {"value", 2}}},
        {"config", "update_area", {{"area_id", "personal"}, {"focus", 2}}},
        {"config", "areas", {{"action", "update"}, {"id", "personal"}, {"sort_order", 1e12}}},
    };
    for (const Case &c : cases) {
        const QJsonObject r = reply(QString::fromLatin1(c.cmd), c.params, QString::fromLatin1(c.module));
        EXPECT_FALSE(r.value("success").toBool()) << c.module << "/" << c.cmd;
        EXPECT_EQ(r.value("code").toString(), "invalid_param") << c.module << "/" << c.cmd << " "
                                                               << r.value("error").toString().toStdString();
    }
    EXPECT_EQ(read("Inbox.org"), inbox);
    EXPECT_EQ(home->readFile(QStringLiteral(".config/halvorn/config.yaml")), config);
    // The largest request that is allowed still works.
    QJsonArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(QStringLiteral("t%1").arg(i));
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"tags", hundred}, {"focus", "t"}});
    EXPECT_TRUE(read("Inbox.org").contains(":t0:t1:"));
}

TEST_F(GtdChangeTest, UpdateWithOnlyTheIdChangesNothing)
{
    start();
    const QByteArray before = read("Areas/Personal/house.org");
    const QJsonObject data = ok(QStringLiteral("update"), {{"task_id", "t-paint"}}).toObject();
    EXPECT_FALSE(data.value("changed").toBool());
    EXPECT_EQ(read("Areas/Personal/house.org"), before);
    // Same for a plain heading: its derived id is not written.
    const QByteArray inbox = read("Inbox.org");
    QString plainId;
    for (const QJsonValue &t : ok(QStringLiteral("inbox_tasks")).toArray())
        if (t.toObject().value("title").toString() == "Plain note")
            plainId = t.toObject().value("task_id").toString();
    ASSERT_FALSE(plainId.isEmpty());
    EXPECT_FALSE(ok(QStringLiteral("update"), {{"task_id", plainId}, {"title", "Plain note"}}).toObject().value("changed").toBool());
    EXPECT_EQ(read("Inbox.org"), inbox);
    // A real change writes the derived id too, and the id stays valid.
    ok(QStringLiteral("update"), {{"task_id", plainId}, {"state", "NEXT"}});
    EXPECT_TRUE(read("Inbox.org").contains(("* NEXT Plain note\n:PROPERTIES:\n:ID: " + plainId + "\n:END:\n").toUtf8()));
    EXPECT_EQ(task(plainId).value("state").toString(), "NEXT");
}

// A plain inbox heading is listed as TODO: the first change writes that
// keyword first, so a title that reads as a keyword stays a title and a
// refiled heading stays a task where it lands.
TEST_F(GtdChangeTest, APlainInboxHeadingGetsItsKeywordWithTheFirstChange)
{
    home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), read("Inbox.org") + "* Second thought\n");
    start();
    QString plainId, secondId;
    for (const QJsonValue &t : ok(QStringLiteral("inbox_tasks")).toArray()) {
        const QJsonObject o = t.toObject();
        if (o.value("title").toString() == "Plain note")
            plainId = o.value("task_id").toString();
        if (o.value("title").toString() == "Second thought")
            secondId = o.value("task_id").toString();
    }
    ASSERT_FALSE(plainId.isEmpty());
    ASSERT_FALSE(secondId.isEmpty());

    ok(QStringLiteral("update"), {{"task_id", plainId}, {"title", "DONE deal"}});
    EXPECT_TRUE(read("Inbox.org").contains(("* TODO DONE deal\n:PROPERTIES:\n:ID: " + plainId + "\n:END:\n").toUtf8()))
        << read("Inbox.org").constData();
    EXPECT_EQ(task(plainId).value("state").toString(), "TODO");
    EXPECT_EQ(task(plainId).value("title").toString(), "DONE deal");

    ok(QStringLiteral("refile_task"), {{"task_id", secondId}, {"project_id", "p-fence"}});
    EXPECT_FALSE(read("Inbox.org").contains("Second thought"));
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("** TODO Second thought\n")) << read("Areas/Personal/house.org").constData();
    EXPECT_EQ(task(secondId).value("state").toString(), "TODO");
    EXPECT_EQ(task(secondId).value("project_id").toString(), "p-fence");
}

TEST_F(GtdChangeTest, CompleteAndCancelCloseTheEntryAndKeepTheCookie)
{
    start();
    const QJsonObject done = ok(QStringLiteral("complete"), {{"task_id", "t-paint"}}).toObject();
    EXPECT_EQ(done.value("state").toString(), "DONE");
    EXPECT_FALSE(done.value("repeated").toBool());
    EXPECT_TRUE(done.value("completed_at").toString().endsWith("Z"));
    EXPECT_EQ(readNormalised("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [2/2]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** DONE Buy paint\nCLOSED: [NOW]\n:PROPERTIES:\n:ID: t-paint\n:END:\n"
                         "** DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n:END:\n"
                         "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    // Completing again changes nothing; reopening removes CLOSED.
    const QByteArray after = read("Areas/Personal/house.org");
    ok(QStringLiteral("complete"), {{"task_id", "t-paint"}});
    EXPECT_EQ(read("Areas/Personal/house.org"), after);
    ok(QStringLiteral("update"), {{"task_id", "t-paint"}, {"state", "TODO"}});
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("[1/2]\n"));
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("** TODO Buy paint\n:PROPERTIES:\n"));

    const QJsonObject cancelled = ok(QStringLiteral("cancel"), {{"task_id", "t-hotel"}}).toObject();
    EXPECT_EQ(cancelled.value("state").toString(), "CANCELLED");
    EXPECT_EQ(readNormalised("Projects/trip.org"),
              QByteArray("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n"
                         "** CANCELLED Book hotel\nDEADLINE: <2030-02-01 Fri> CLOSED: [NOW]\n"
                         ":PROPERTIES:\n:ID: t-hotel\n:END:\n"));
}

TEST_F(GtdChangeTest, CompletingARepeatingTaskMovesItsDate)
{
    home->writeFile("Documents/GTD/Areas/Personal/chores.org",
                    "* TODO Water plants\nSCHEDULED: <2030-01-10 Thu +1w>\n:PROPERTIES:\n:ID: t-water\n:END:\n");
    start();
    const QJsonObject data = ok(QStringLiteral("complete"), {{"task_id", "t-water"}}).toObject();
    EXPECT_TRUE(data.value("repeated").toBool());
    EXPECT_EQ(data.value("state").toString(), "TODO");
    EXPECT_EQ(data.value("scheduled").toString(), "2030-01-17T00:00:00Z");
    EXPECT_EQ(readNormalised("Areas/Personal/chores.org"),
              QByteArray("* TODO Water plants\nSCHEDULED: <2030-01-17 Thu +1w>\n"
                         ":PROPERTIES:\n:ID: t-water\n:LAST_REPEAT: [NOW]\n:END:\n"));
}

// Month repeaters move as Emacs org writes them: a day past the end of the
// month reached runs on into the next month. Nothing else of the file changes.
TEST_F(GtdChangeTest, CompletingAMonthRepeaterWritesWhatOrgWrites)
{
    struct Case
    {
        const char *id, *before, *after;
    };
    const Case cases[] = {
        {"m-rent", "  DEADLINE: <2027-01-31 Sun +1m>", "  DEADLINE: <2027-03-03 Wed +1m>"},
        {"m-leap", "DEADLINE: <2028-01-31 Mon 09:00 +1m -2d>", "DEADLINE: <2028-03-02 Thu 09:00 +1m -2d>"},
        {"m-both", "SCHEDULED: <2090-01-31 Tue ++1m>\tDEADLINE: <2090-03-31 Fri ++1m>",
         "SCHEDULED: <2090-03-03 Fri ++1m>\tDEADLINE: <2090-05-01 Mon ++1m>"},
        {"m-year", "SCHEDULED: <2028-02-29 Tue +1y>", "SCHEDULED: <2029-03-01 Thu +1y>"},
    };
    QByteArray file = "#+TITLE: Monthly\r\n";
    for (const Case &c : cases)
        file += QByteArray("* TODO Pay ") + c.id + "  :bills:\r\n" + c.before + "\r\n:PROPERTIES:\r\n:ID: " + c.id
            + "\r\n:END:\r\nA note\twith a tab.\r\n";
    home->writeFile("Documents/GTD/Areas/Personal/monthly.org", file);
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ok(QStringLiteral("complete"), {{"task_id", c.id}}).toObject().value("repeated").toBool());
        file.replace(QByteArray(c.before) + "\r\n:PROPERTIES:\r\n:ID: " + c.id + "\r\n",
                     QByteArray(c.after) + "\r\n:PROPERTIES:\r\n:ID: " + c.id + "\r\n:LAST_REPEAT: [NOW]\r\n");
        EXPECT_EQ(readNormalised("Areas/Personal/monthly.org"), file);
    }
}

// An hourly repeater moves the time, as Emacs org writes it; on a date
// without a time org refuses to repeat it, and so does halvornd, leaving the
// file as it was.
TEST_F(GtdChangeTest, CompletingAnHourRepeaterMovesTheTimeOrIsRefusedWithoutOne)
{
    const QByteArray file = "* TODO Stretch\nSCHEDULED: <2090-01-10 Tue 23:30 +1h>\n:PROPERTIES:\n:ID: h-stretch\n:END:\n"
                            "* TODO Check\nSCHEDULED: <2090-01-10 Tue +12h>\n:PROPERTIES:\n:ID: h-check\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/hourly.org", file);
    start();
    EXPECT_TRUE(ok(QStringLiteral("complete"), {{"task_id", "h-stretch"}}).toObject().value("repeated").toBool());
    QByteArray expected = QByteArray(file).replace("SCHEDULED: <2090-01-10 Tue 23:30 +1h>\n:PROPERTIES:\n:ID: h-stretch\n",
                                                   "SCHEDULED: <2090-01-11 Wed 00:30 +1h>\n:PROPERTIES:\n:ID: h-stretch\n"
                                                   ":LAST_REPEAT: [NOW]\n");
    EXPECT_EQ(readNormalised("Areas/Personal/hourly.org"), expected);
    for (const QJsonObject &params : {QJsonObject{{"task_id", "h-check"}},
                                      QJsonObject{{"task_id", "h-check"}, {"state", "DONE"}}}) {
        const QJsonObject r = reply(params.size() == 1 ? QStringLiteral("complete") : QStringLiteral("update"), params);
        EXPECT_FALSE(r.value("success").toBool());
        EXPECT_EQ(r.value("code").toString(), "invalid_param");
        EXPECT_EQ(r.value("error").toString(), "Cannot repeat in 12 hour(s) because no hour has been set");
    }
    EXPECT_EQ(readNormalised("Areas/Personal/hourly.org"), expected);
}

// Completion as Emacs org 9.5 writes it (each row checked there, the
// CLOSED of an entry that ends being halvornd's own): the first repeater on
// the planning line decides whether the entry repeats, and one of 0 makes it
// done with its dates as they were; a repeater of 0 on a repeating entry
// stays where it is. A delay for the first occurrence only (`--2d`) goes
// when the entry repeats; a warning or a delay for every one (`-2d`) stays.
// A SCHEDULED date without a repeater goes when the entry repeats; a plain
// DEADLINE stays. A habit's upper bound (`/2w`) stays with its repeater. Of
// a range org moves the start alone. A warning written before the repeater
// stays before it.
TEST_F(GtdChangeTest, CompletingWritesThePlanningLineAsOrgDoes)
{
    struct Case
    {
        const char *id, *before, *after;
        bool repeats;
    };
    const Case cases[] = {
        {"z-hour", "SCHEDULED: <2090-01-10 Tue 10:00 +0h>", "SCHEDULED: <2090-01-10 Tue 10:00 +0h> CLOSED: [NOW]", false},
        {"z-first", "SCHEDULED: <2090-01-10 Tue +0d> DEADLINE: <2090-01-12 Thu +1w>",
         "SCHEDULED: <2090-01-10 Tue +0d> DEADLINE: <2090-01-12 Thu +1w> CLOSED: [NOW]", false},
        {"z-second", "DEADLINE: <2090-01-12 Thu +1w> SCHEDULED: <2090-01-10 Tue 10:00 +0h>",
         "DEADLINE: <2090-01-19 Thu +1w> SCHEDULED: <2090-01-10 Tue 10:00 +0h>", true},
        {"d-first", "SCHEDULED: <2090-01-10 Tue +1w --2d>", "SCHEDULED: <2090-01-17 Tue +1w>", true},
        {"d-hour", "SCHEDULED: <2090-01-10 Tue 08:00 --1h +2h>", "SCHEDULED: <2090-01-10 Tue 10:00 +2h>", true},
        {"d-zero", "DEADLINE: <2090-01-12 Thu +1w> SCHEDULED: <2090-01-10 Tue +0d --1d>",
         "DEADLINE: <2090-01-19 Thu +1w> SCHEDULED: <2090-01-10 Tue +0d>", true},
        {"d-each", "DEADLINE: <2090-01-12 Thu 09:00 +1w -2d>", "DEADLINE: <2090-01-19 Thu 09:00 +1w -2d>", true},
        {"p-before", "SCHEDULED: <2090-01-10 Tue> DEADLINE: <2090-01-12 Thu +1w>", "DEADLINE: <2090-01-19 Thu +1w>", true},
        {"p-after", "DEADLINE: <2090-01-12 Thu +1w> SCHEDULED: <2090-01-10 Tue 10:00>", "DEADLINE: <2090-01-19 Thu +1w>",
         true},
        {"p-deadline", "SCHEDULED: <2090-01-10 Tue +1w> DEADLINE: <2090-01-12 Thu>",
         "SCHEDULED: <2090-01-17 Tue +1w> DEADLINE: <2090-01-12 Thu>", true},
        {"p-done", "SCHEDULED: <2090-01-10 Tue> DEADLINE: <2090-01-12 Thu +0d>",
         "SCHEDULED: <2090-01-10 Tue> DEADLINE: <2090-01-12 Thu +0d> CLOSED: [NOW]", false},
        {"h-week", "SCHEDULED: <2090-01-10 Tue ++1w/2w>", "SCHEDULED: <2090-01-17 Tue ++1w/2w>", true},
        {"range", "SCHEDULED: <2090-01-10 Tue +1w>--<2090-01-12 Thu>", "SCHEDULED: <2090-01-17 Tue +1w>--<2090-01-12 Thu>",
         true},
        {"range-timed", "DEADLINE: <2090-01-10 Tue 10:00 +1w>--<2090-01-10 Tue 12:00>",
         "DEADLINE: <2090-01-17 Tue 10:00 +1w>--<2090-01-10 Tue 12:00>", true},
        {"h-day", "SCHEDULED: <2090-01-10 Tue 07:30 +1d/3d>", "SCHEDULED: <2090-01-11 Wed 07:30 +1d/3d>", true},
        {"w-order", "SCHEDULED: <2090-01-10 Tue -2d +1w>", "SCHEDULED: <2090-01-17 Tue -2d +1w>", true},
    };
    QByteArray file;
    for (const Case &c : cases)
        file += QByteArray("* TODO Task ") + c.id + "\n" + c.before + "\n:PROPERTIES:\n:ID: " + c.id + "\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/planning.org", file);
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QJsonObject data = ok(QStringLiteral("complete"), {{"task_id", c.id}}).toObject();
        EXPECT_EQ(data.value("repeated").toBool(), c.repeats);
        EXPECT_EQ(data.value("state").toString(), c.repeats ? "TODO" : "DONE");
        file.replace(QByteArray("* TODO Task ") + c.id + "\n" + c.before + "\n:PROPERTIES:\n:ID: " + c.id + "\n",
                     QByteArray(c.repeats ? "* TODO Task " : "* DONE Task ") + c.id + "\n" + c.after
                         + "\n:PROPERTIES:\n:ID: " + c.id + "\n" + (c.repeats ? ":LAST_REPEAT: [NOW]\n" : ""));
        EXPECT_EQ(readNormalised("Areas/Personal/planning.org"), file);
    }
}

// A new date keeps the repeater the old one had, a habit's upper bound
// with it, as org's own scheduling command does.
TEST_F(GtdChangeTest, ANewDateKeepsAHabitsRepeater)
{
    const QByteArray file = "* TODO Run\nSCHEDULED: <2030-01-10 Thu ++1w/2w>\n:PROPERTIES:\n:ID: h-run\n:STYLE: habit\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/habits.org", file);
    start();
    ok(QStringLiteral("update"), {{"task_id", "h-run"}, {"scheduled", "2030-02-01"}});
    EXPECT_EQ(read("Areas/Personal/habits.org"), QByteArray(file).replace("<2030-01-10 Thu ++1w/2w>", "<2030-02-01 Fri ++1w/2w>"));
}

// A habit repeating from completion keeps its upper bound when it is done:
// org writes tomorrow's date with `.+1d/3d` again.
TEST_F(GtdChangeTest, CompletingAHabitKeepsItsBound)
{
    const QByteArray file = "* TODO Stretch\nSCHEDULED: <2026-12-16 Wed .+1d/3d>\n:PROPERTIES:\n:STYLE: habit\n:ID: h-stretch\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/habits.org", file);
    start();
    const QDate before = QDate::currentDate();
    EXPECT_TRUE(ok(QStringLiteral("complete"), {{"task_id", "h-stretch"}}).toObject().value("repeated").toBool());
    const QDate after = QDate::currentDate();
    // The day the daemon took as today is one of the two readings.
    QList<QByteArray> expected;
    for (const QDate &today : {before, after}) {
        const QDate next = today.addDays(1);
        expected << QByteArray(file)
                        .replace("<2026-12-16 Wed .+1d/3d>", "<" + next.toString(Qt::ISODate).toLatin1() + ' '
                                                                 + OrgTimestamp::dayName(next) + " .+1d/3d>")
                        .replace(":ID: h-stretch\n", ":ID: h-stretch\n:LAST_REPEAT: [NOW]\n");
    }
    const QByteArray written = readNormalised("Areas/Personal/habits.org");
    EXPECT_TRUE(expected.contains(written)) << written.toStdString();
}

// A new date keeps the warning of the timestamp it replaces, with its
// repeater, as org's own scheduling and deadline commands write it (each row
// checked in Emacs org 9.5 giving the same date to org-schedule or
// org-deadline): a time given replaces the old time and its range, a date
// alone leaves none, and the cookies stay in the order they were written.
// A delay for the first occurrence only (`--2d`) written after the repeater
// goes, as there, whether the day alone moves or the time changes too; one
// written first stays. One departure from those commands: a date alone for
// a timestamp whose repeater counts hours keeps its time of day (w-hour), as
// an hourly repeater on a date without a time could never be repeated.
TEST_F(GtdChangeTest, ANewDateKeepsTheWarning)
{
    struct Case
    {
        const char *id, *key, *before, *date, *after;
    };
    const Case cases[] = {
        {"w-repeat", "scheduled", "SCHEDULED: <2026-12-16 Wed +1w -2d>", "2026-12-20", "SCHEDULED: <2026-12-20 Sun +1w -2d>"},
        {"w-alone", "deadline", "DEADLINE: <2026-12-16 Wed -2d>", "2026-12-20", "DEADLINE: <2026-12-20 Sun -2d>"},
        {"w-hour", "deadline", "DEADLINE: <2026-12-16 Wed 10:00 ++3h -1d>", "2026-12-18",
         "DEADLINE: <2026-12-18 Fri 10:00 ++3h -1d>"},
        {"w-time", "scheduled", "SCHEDULED: <2026-12-16 Wed 10:00-11:30 +2h -1d>", "2026-12-20 09:00",
         "SCHEDULED: <2026-12-20 Sun 09:00 +2h -1d>"},
        {"w-order", "deadline", "DEADLINE: <2026-12-16 Wed --2d +1w>", "2026-12-20", "DEADLINE: <2026-12-20 Sun --2d +1w>"},
        {"f-month", "deadline", "DEADLINE: <2026-12-16 Wed +1m --3d>", "2027-01-05", "DEADLINE: <2027-01-05 Tue +1m>"},
        {"f-catch-up", "scheduled", "SCHEDULED: <2026-12-16 Wed ++1w --2d>", "2027-01-05",
         "SCHEDULED: <2027-01-05 Tue ++1w>"},
        {"f-same-time", "deadline", "DEADLINE: <2026-12-16 Wed 10:00 +1w --2d>", "2026-12-20 10:00",
         "DEADLINE: <2026-12-20 Sun 10:00 +1w>"},
        {"f-new-time", "deadline", "DEADLINE: <2026-12-16 Wed +1m --3d>", "2026-12-16 09:00",
         "DEADLINE: <2026-12-16 Wed 09:00 +1m>"},
        {"f-habit", "scheduled", "SCHEDULED: <2026-12-16 Wed .+1d/3d --1d>", "2026-12-20",
         "SCHEDULED: <2026-12-20 Sun .+1d/3d>"},
        {"f-alone", "scheduled", "SCHEDULED: <2026-12-16 Wed --2d>", "2026-12-20", "SCHEDULED: <2026-12-20 Sun --2d>"},
    };
    QByteArray file;
    for (const Case &c : cases)
        file += QByteArray("* TODO Task ") + c.id + "\n" + c.before + "\n:PROPERTIES:\n:ID: " + c.id + "\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/warnings.org", file);
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ok(QStringLiteral("update"), {{"task_id", c.id}, {c.key, c.date}});
        file.replace(QByteArray(c.before) + "\n:PROPERTIES:\n:ID: " + c.id + "\n",
                     QByteArray(c.after) + "\n:PROPERTIES:\n:ID: " + c.id + "\n");
        EXPECT_EQ(read("Areas/Personal/warnings.org"), file);
    }
}

// A repeater is reported in the RECUR keys the task editor reads, an hourly
// one as hourly. A save that sends back what it was shown, with each date's
// own day, changes the title and leaves the planning line as it was: its
// time, range, repeater, habit bound and warning. A changed repetition or
// date still rewrites it.
TEST_F(GtdChangeTest, ASaveSendingBackTheReportedRepetitionKeepsThePlanningLine)
{
    struct Case
    {
        const char *id, *planning, *recur, *from, *interval, *scheduled, *deadline;
    };
    const Case cases[] = {
        {"r-completion", "SCHEDULED: <2026-12-16 Wed 10:00 .+4h>", "hourly", "completion", "4", "2026-12-16 10:00", nullptr},
        {"r-range", "SCHEDULED: <2026-12-16 Wed 10:00-11:30 +2h>", "hourly", "scheduled", "2", "2026-12-16", nullptr},
        {"r-deadline", "DEADLINE: <2026-12-16 Wed 10:00 ++3h -1d>", "hourly", "deadline", "3", nullptr, "2026-12-16"},
        {"r-habit", "SCHEDULED: <2026-12-16 Wed .+1d/3d>", "daily", "completion", "", "2026-12-16", nullptr},
        {"r-none", "SCHEDULED: <2026-12-16 Wed 10:00>", "", "", "", "2026-12-16", nullptr},
    };
    QByteArray file;
    for (const Case &c : cases)
        file += QByteArray("* TODO Task ") + c.id + "\n" + c.planning + "\n:PROPERTIES:\n:ID: " + c.id + "\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/hours.org", file);
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QJsonObject props = task(c.id).value("properties").toObject();
        EXPECT_EQ(props.value("RECUR").toString(), c.recur);
        EXPECT_EQ(props.value("RECUR_FROM").toString(), c.from);
        EXPECT_EQ(props.value("RECUR_INTERVAL").toString(), c.interval);
        // The whole form a save may send: every RECUR key, empty ones too.
        QJsonObject params{{"task_id", c.id},
                           {"title", QStringLiteral("Renamed ") + c.id},
                           {"props", QJsonObject{{"RECUR", c.recur},
                                                 {"RECUR_FROM", c.from},
                                                 {"RECUR_INTERVAL", c.interval},
                                                 {"RECUR_DAY", ""}}}};
        params.insert("scheduled", c.scheduled ? QJsonValue(c.scheduled) : QJsonValue(QJsonValue::Null));
        params.insert("deadline", c.deadline ? QJsonValue(c.deadline) : QJsonValue(QJsonValue::Null));
        ok(QStringLiteral("update"), params);
        file.replace(QByteArray("* TODO Task ") + c.id, QByteArray("* TODO Renamed ") + c.id);
        EXPECT_EQ(read("Areas/Personal/hours.org"), file);
    }
    // Another interval, or another day, is written; a day at the same time
    // keeps the rest of the timestamp.
    ok(QStringLiteral("update"), {{"task_id", "r-completion"},
                                  {"props", QJsonObject{{"RECUR", "hourly"}, {"RECUR_FROM", "completion"},
                                                        {"RECUR_INTERVAL", "6"}}}});
    EXPECT_TRUE(read("Areas/Personal/hours.org").contains("SCHEDULED: <2026-12-16 Wed 10:00 .+6h>\n"));
    ok(QStringLiteral("update"), {{"task_id", "r-range"}, {"scheduled", "2026-12-18 10:00"}});
    EXPECT_TRUE(read("Areas/Personal/hours.org").contains("SCHEDULED: <2026-12-18 Fri 10:00-11:30 +2h>\n"));
    ok(QStringLiteral("update"), {{"task_id", "r-range"}, {"scheduled", "2026-12-19 09:00"}});
    EXPECT_TRUE(read("Areas/Personal/hours.org").contains("SCHEDULED: <2026-12-19 Sat 09:00 +2h>\n"));
}

// A save that changes only the interval (the same RECUR and RECUR_FROM)
// changes only the number of the repeater the repetition was read from:
// its catch-up or restart mark, a warning, a habit's bound and the other
// date's repeater stay. A habit's bound stays while it is longer than the
// interval, as org's habits need it. An hourly repeater stays on the timed
// DEADLINE that carried it rather than go onto a SCHEDULED date without a
// time, where no one could repeat it; where no timed date carried it the
// change is refused. Each planning line written was checked in Emacs org
// 9.5: org-todo repeats it and org-habit reads the habits.
TEST_F(GtdChangeTest, AChangedIntervalKeepsTheRestOfTheRepeater)
{
    struct Case
    {
        const char *id, *before, *recur, *from, *interval, *after;
    };
    const Case cases[] = {
        {"i-hour", "SCHEDULED: <2026-12-15 Tue> DEADLINE: <2026-12-16 Wed 08:00 .+6h>", "hourly", "completion", "7",
         "SCHEDULED: <2026-12-15 Tue> DEADLINE: <2026-12-16 Wed 08:00 .+7h>"},
        {"i-to-hours", "SCHEDULED: <2026-12-15 Tue> DEADLINE: <2026-12-16 Wed 08:00 .+1d>", "hourly", "completion", "3",
         "SCHEDULED: <2026-12-15 Tue> DEADLINE: <2026-12-16 Wed 08:00 .+3h>"},
        {"i-habit", "SCHEDULED: <2026-12-16 Wed .+1d/3d>", "daily", "completion", "2", "SCHEDULED: <2026-12-16 Wed .+2d/3d>"},
        {"i-bound", "SCHEDULED: <2026-12-16 Wed .+1d/3d>", "daily", "completion", "3", "SCHEDULED: <2026-12-16 Wed .+3d>"},
        {"i-hours", "SCHEDULED: <2026-12-16 Wed 10:00 ++1h>", "hourly", "scheduled", "2",
         "SCHEDULED: <2026-12-16 Wed 10:00 ++2h>"},
        {"i-months", "DEADLINE: <2026-12-16 Wed ++1m>", "monthly", "deadline", "2", "DEADLINE: <2026-12-16 Wed ++2m>"},
        {"i-other", "SCHEDULED: <2026-12-16 Wed 10:00 +2h> DEADLINE: <2026-12-18 Fri +1d>", "hourly", "scheduled", "3",
         "SCHEDULED: <2026-12-16 Wed 10:00 +3h> DEADLINE: <2026-12-18 Fri +1d>"},
        {"i-warning", "DEADLINE: <2026-12-16 Wed -2d ++1w>", "weekly", "deadline", "2", "DEADLINE: <2026-12-16 Wed -2d ++2w>"},
    };
    QByteArray file;
    for (const Case &c : cases)
        file += QByteArray("* TODO Task ") + c.id + "\n" + c.before + "\n:PROPERTIES:\n:ID: " + c.id + "\n:END:\n";
    file += "* TODO Task i-untimed\nSCHEDULED: <2026-12-16 Wed .+1d>\n:PROPERTIES:\n:ID: i-untimed\n:END:\n"
            "* TODO Task i-drawer\nSCHEDULED: <2026-12-16 Wed ++1w>\n"
            ":PROPERTIES:\n:ID: i-drawer\n:RECUR: weekly\n:RECUR_FROM: scheduled\n:END:\n"
            "* TODO Task i-alone\nSCHEDULED: <2026-12-16 Wed ++1w>\n:PROPERTIES:\n:ID: i-alone\n:END:\n";
    home->writeFile("Documents/GTD/Areas/Personal/intervals.org", file);
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The whole form the task editor sends.
        ok(QStringLiteral("update"), {{"task_id", c.id},
                                      {"props", QJsonObject{{"RECUR", c.recur},
                                                            {"RECUR_FROM", c.from},
                                                            {"RECUR_INTERVAL", c.interval},
                                                            {"RECUR_DAY", ""}}}});
        file.replace(QByteArray(c.before) + "\n:PROPERTIES:\n:ID: " + c.id + "\n",
                     QByteArray(c.after) + "\n:PROPERTIES:\n:ID: " + c.id + "\n:RECUR: " + c.recur + "\n:RECUR_FROM: "
                         + c.from + "\n:RECUR_INTERVAL: " + c.interval + "\n");
        EXPECT_EQ(read("Areas/Personal/intervals.org"), file);
    }

    // The interval the drawer holds beside its own RECUR, and an interval
    // sent alone, change the number alone too.
    ok(QStringLiteral("update"), {{"task_id", "i-drawer"},
                                  {"props", QJsonObject{{"RECUR", "weekly"}, {"RECUR_FROM", "scheduled"},
                                                        {"RECUR_INTERVAL", "2"}, {"RECUR_DAY", ""}}}});
    file.replace("SCHEDULED: <2026-12-16 Wed ++1w>\n:PROPERTIES:\n:ID: i-drawer\n:RECUR: weekly\n:RECUR_FROM: scheduled\n",
                 "SCHEDULED: <2026-12-16 Wed ++2w>\n:PROPERTIES:\n:ID: i-drawer\n:RECUR: weekly\n:RECUR_FROM: scheduled\n"
                 ":RECUR_INTERVAL: 2\n");
    ok(QStringLiteral("update"), {{"task_id", "i-alone"}, {"props", QJsonObject{{"RECUR_INTERVAL", "3"}}}});
    file.replace("SCHEDULED: <2026-12-16 Wed ++1w>\n:PROPERTIES:\n:ID: i-alone\n",
                 "SCHEDULED: <2026-12-16 Wed ++3w>\n:PROPERTIES:\n:ID: i-alone\n:RECUR_INTERVAL: 3\n");
    EXPECT_EQ(read("Areas/Personal/intervals.org"), file);

    // Hours on a date without a time are refused, and the file stays.
    const QJsonObject refused = reply(QStringLiteral("update"),
                                      {{"task_id", "i-untimed"},
                                       {"props", QJsonObject{{"RECUR", "hourly"}, {"RECUR_FROM", "completion"},
                                                             {"RECUR_INTERVAL", "2"}}}});
    EXPECT_EQ(refused.value("code").toString(), "invalid_param");
    EXPECT_EQ(read("Areas/Personal/intervals.org"), file);

    // The task with the hourly repeater repeats: seven hours from now, the
    // SCHEDULED date without a repeater gone, as org-todo writes it.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_TRUE(ok(QStringLiteral("complete"), {{"task_id", "i-hour"}}).toObject().value("repeated").toBool());
    const QDateTime after = QDateTime::currentDateTime();
    QList<QByteArray> expected;
    const QDateTime firstMinute(before.date(), QTime(before.time().hour(), before.time().minute()));
    for (QDateTime at = firstMinute; at <= after; at = at.addSecs(60)) {
        const QDateTime next = at.addSecs(7 * 3600);
        expected << "* TODO Task i-hour\nDEADLINE: <" + next.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ' '
                        + OrgTimestamp::dayName(next.date()) + ' ' + next.toString(QStringLiteral("HH:mm")).toLatin1()
                        + " .+7h>\n:PROPERTIES:\n:ID: i-hour\n";
    }
    const QByteArray written = read("Areas/Personal/intervals.org");
    EXPECT_TRUE(std::any_of(expected.cbegin(), expected.cend(), [&](const QByteArray &e) { return written.contains(e); }))
        << written.toStdString();
}

TEST_F(GtdChangeTest, DeleteRemovesTheSubtreeButNeverTheFile)
{
    start();
    const QJsonObject data = ok(QStringLiteral("delete"), {{"task_id", "p-trip"}, {"hard", true}}).toObject();
    EXPECT_TRUE(data.value("deleted").toBool());
    EXPECT_TRUE(data.value("hard").toBool());
    EXPECT_TRUE(QFile::exists(gtd("Projects/trip.org")));
    EXPECT_EQ(read("Projects/trip.org"), QByteArray());
    EXPECT_TRUE(task("t-hotel").isEmpty());

    ok(QStringLiteral("delete"), {{"task_id", "t-paint"}, {"hard", "t"}});
    EXPECT_EQ(read("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [1/1]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n:END:\n"
                         "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    EXPECT_EQ(reply(QStringLiteral("delete"), {{"task_id", "t-paint"}, {"hard", true}}).value("code").toString(), "not_found");

    // Without hard: the entry goes to ArchiveDeleted.org.
    ok(QStringLiteral("delete"), {{"task_id", "t-door"}});
    EXPECT_FALSE(read("Areas/Personal/house.org").contains("Fix door"));
    EXPECT_TRUE(readNormalised("ArchiveDeleted.org").contains(
        "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:DELETED_AT: [NOW]\n:DELETED_FROM: Areas/Personal/house.org\n:END:\n"));
}

TEST_F(GtdChangeTest, RefileMovesTheSubtreeUnderAProject)
{
    start();
    const QJsonObject data = ok(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "p-trip"}}).toObject();
    EXPECT_EQ(data.value("file").toString(), gtd("Projects/trip.org"));
    EXPECT_EQ(data.value("line").toInt(), 10);
    EXPECT_EQ(read("Projects/trip.org"),
              QByteArray("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n"
                         "** TODO Book hotel\nDEADLINE: <2030-02-01 Fri>\n:PROPERTIES:\n:ID: t-hotel\n:END:\n"
                         "** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    EXPECT_FALSE(read("Inbox.org").contains("Buy milk"));
    EXPECT_EQ(task("t-milk").value("project_id").toString(), "p-trip");
    // Already there: nothing changes; into a closed or missing project: not found.
    const QByteArray trip = read("Projects/trip.org");
    ok(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "p-trip"}});
    EXPECT_EQ(read("Projects/trip.org"), trip);
    EXPECT_EQ(reply(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "t-door"}}).value("code").toString(),
              "not_found");
    // Into its own subtree: refused.
    EXPECT_EQ(reply(QStringLiteral("refile_task"), {{"task_id", "p-trip"}, {"project_id", "p-trip"}}).value("code").toString(),
              "invalid_param");
}

TEST_F(GtdChangeTest, RefileToAreaMovesTasksAndProjects)
{
    start();
    const QJsonObject data = ok(QStringLiteral("refile_to_area"), {{"task_id", "t-call"}, {"area_id", "work"}}).toObject();
    EXPECT_EQ(data.value("file").toString(), gtd("Areas/Work/Tasks.org"));
    EXPECT_EQ(read("Areas/Work/Tasks.org"),
              QByteArray("#+TITLE: Work — tasks\n"
                         "* NEXT Call Ann                                                      :phone:\n"
                         "SCHEDULED: <2030-01-10 Thu>\n:PROPERTIES:\n:ID: t-call\n:END:\n"));
    EXPECT_EQ(task("t-call").value("area_id").toString(), "work");
    // A project alone in its file: the file moves, bytes unchanged.
    const QByteArray trip = read("Projects/trip.org");
    ok(QStringLiteral("refile_to_area"), {{"task_id", "p-trip"}, {"area_id", "work"}});
    EXPECT_FALSE(QFile::exists(gtd("Projects/trip.org")));
    EXPECT_EQ(read("Areas/Work/trip.org"), trip);
    EXPECT_EQ(task("t-hotel").value("area_id").toString(), "work");
    // Back to the inbox.
    ok(QStringLiteral("refile_to_area"), {{"task_id", "t-call"}, {"area_id", "inbox"}});
    EXPECT_TRUE(read("Inbox.org").endsWith(":ID: t-call\n:END:\n"));
    EXPECT_EQ(read("Areas/Work/Tasks.org"), QByteArray("#+TITLE: Work — tasks\n"));
    // Unknown area: stays, gets the property.
    const QJsonObject unknown = ok(QStringLiteral("refile_to_area"), {{"task_id", "t-door"}, {"area_id", "garden"}}).toObject();
    EXPECT_FALSE(unknown.value("area_known").toBool(true));
    EXPECT_TRUE(read("Areas/Personal/house.org").contains(":ID: t-door\n:AREA: garden\n:END:\n"));
}

TEST_F(GtdChangeTest, ClarifySetsStateDatesNoteAndPlace)
{
    start();
    const QJsonObject data = ok(QStringLiteral("clarify"), {{"task_id", "t-milk"}, {"state", "NEXT"}, {"area_id", ""},
                                                             {"project_id", "p-fence"}, {"deadline", "2030-01-17"},
                                                             {"note", "* not a heading\nsecond line"}}).toObject();
    EXPECT_EQ(data.value("state").toString(), "NEXT");
    EXPECT_EQ(data.value("project_id").toString(), "p-fence");
    EXPECT_EQ(data.value("area_id").toString(), "personal");
    EXPECT_EQ(read("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [1/3]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\n"
                         "** DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n:END:\n"
                         "** NEXT Buy milk\nDEADLINE: <2030-01-17 Thu>\n:PROPERTIES:\n:ID: t-milk\n:END:\n"
                         " * not a heading\nsecond line\n"
                         "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    // With only an area folder.
    ok(QStringLiteral("clarify"), {{"task_id", "t-call"}, {"state", "WAITING"}, {"area_id", ""}, {"area_dir", "Areas/Errands"}});
    EXPECT_TRUE(read("Areas/Errands/Tasks.org").contains("* WAITING Call Ann"));
    EXPECT_EQ(reply(QStringLiteral("clarify"), {{"task_id", "t-door"}, {"state", "NEXT"}, {"area_dir", "../../etc"}})
                  .value("code").toString(), "invalid_param");
}

TEST_F(GtdChangeTest, ReorderMovesAfterAnotherTaskOrFirst)
{
    start();
    ok(QStringLiteral("reorder"), {{"task_id", "t-milk"}, {"after_task_id", "t-call"}});
    EXPECT_EQ(read("Inbox.org"),
              QByteArray("#+TITLE: Inbox\n* Plain note\n"
                         "* NEXT Call Ann                                                      :phone:\n"
                         "SCHEDULED: <2030-01-10 Thu>\n:PROPERTIES:\n:ID: t-call\n:END:\n"
                         "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    ok(QStringLiteral("reorder"), {{"task_id", "t-milk"}});
    EXPECT_TRUE(read("Inbox.org").startsWith("#+TITLE: Inbox\n* TODO Buy milk\n"));
    // Into another project: after its task, at that level.
    ok(QStringLiteral("reorder"), {{"task_id", "t-milk"}, {"after_task_id", "t-hotel"}, {"project_id", "p-trip"}});
    EXPECT_TRUE(read("Projects/trip.org").endsWith("** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
    EXPECT_EQ(task("t-milk").value("project_id").toString(), "p-trip");
    // First child of its project.
    ok(QStringLiteral("reorder"), {{"task_id", "t-milk"}});
    EXPECT_TRUE(read("Projects/trip.org").startsWith("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n** TODO Buy milk\n"));
}

TEST_F(GtdChangeTest, SetPropertyInBothForms)
{
    start();
    ok(QStringLiteral("set_property"), {{"task_id", "p-trip"}, {"focus", true}});
    EXPECT_TRUE(read("Projects/trip.org").startsWith("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:FOCUS: t\n:END:\n"));
    const QJsonObject data = ok(QStringLiteral("set_property"), {{"task_id", "p-trip"}, {"property", "FOCUS"}, {"value", ""}}).toObject();
    EXPECT_EQ(data.value("property").toString(), "FOCUS");
    EXPECT_TRUE(data.value("value").isNull());
    EXPECT_TRUE(read("Projects/trip.org").startsWith("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n"));
    EXPECT_EQ(reply(QStringLiteral("set_property"), {{"task_id", "p-trip"}, {"property", "END"}, {"value", "x"}})
                  .value("code").toString(), "invalid_param");
}

TEST_F(GtdChangeTest, RenameAreaRewritesAreaProperties)
{
    home->writeFile("Documents/GTD/Projects/garden.org", "#+PROPERTY: AREA home\n* PROJECT Garden\n:PROPERTIES:\n:AREA: home\n:END:\n");
    start();
    const QJsonObject data = ok(QStringLiteral("rename_area"), {{"old_id", "home"}, {"new_id", "house"}}).toObject();
    EXPECT_EQ(data.value("entries_changed").toInt(), 2);
    EXPECT_EQ(data.value("files_changed").toInt(), 1);
    EXPECT_EQ(read("Projects/garden.org"), QByteArray("#+PROPERTY: AREA house\n* PROJECT Garden\n:PROPERTIES:\n:AREA: house\n:END:\n"));
    EXPECT_EQ(reply(QStringLiteral("rename_area"), {{"old_id", "house"}, {"new_id", ""}}).value("code").toString(), "invalid_param");
}
