#include "bridge/WrittenFilesOracle.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "support/ZonedProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTimeZone>
#include <optional>
#include <gtest/gtest.h>

// What halvorn-bridge writes, read back by independent RFC 5545 readers
// (python3-icalendar with python3-recurring-ical-events, python3-vobject,
// and todoman where it can read the file), with the bridge and the readers
// run under more than one machine zone: completing a series with a moved
// occurrence, new due dates beside a DTSTART or a DURATION, due dates given
// with an offset or in a zone the file names, completions given with an
// update, and events created in the hour a spring change skips or ending
// before they start. (Series changed by other programs: see
// ReminderSeriesOracleTest.cpp.)
// Each case is a suite of its own, so that each runs as its own ctest test
// with its own time-out: each starts some tens of reader processes.
namespace written_files_oracle_test {

namespace {
using Oracle = WrittenFilesOracle;
}

// A weekly series of three whose second occurrence another program moved a
// day (RECURRENCE-ID 01-13, moved to 01-14): completing it one occurrence
// at a time shows the moved one next, once, then the third; three stay three.
TEST(WrittenSeriesOracleTest, CompletingASeriesWithAMovedOccurrenceKeepsItsOccurrences)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    for (const QString &zone : Oracle::kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        const QString folder = home.filePath(Oracle::kInbox);
        home.writeFile(Oracle::kInbox + "moved.ics",
                       Oracle::calendarFile(Oracle::todo("moved", "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\n"
                                                  "RRULE:FREQ=WEEKLY;COUNT=3\r\nSTATUS:NEEDS-ACTION\r\n")
                                    + Oracle::todo("moved", "RECURRENCE-ID:20250113T090000Z\r\nDTSTART:20250114T090000Z\r\n"
                                                    "DUE:20250114T100000Z\r\nSTATUS:NEEDS-ACTION\r\n")));
        const auto bridge = Oracle::zonedBridge(home, zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        QStringList dues{"2025-01-06T10:00:00Z", "2025-01-14T10:00:00Z", "2025-01-20T10:00:00Z"};
        const QStringList starts{"2025-01-06T09:00:00Z", "2025-01-14T09:00:00Z", "2025-01-20T09:00:00Z"};
        QString id = QStringLiteral("moved");
        for (int done = 1; done <= 3; ++done) {
            SCOPED_TRACE(done);
            Oracle::data(*bridge, "reminders", "complete", {{"id", id}});
            const QStringList open = Oracle::openReminders(*bridge);
            if (done < 3) {
                ASSERT_EQ(open.size(), 1) << qPrintable(open.join('\n'));
                EXPECT_TRUE(open.first().endsWith(' ' + dues.at(done))) << qPrintable(open.first());
                id = open.first().section(' ', 0, 0);
            } else {
                EXPECT_EQ(open, QStringList());
            }
            // The readers find the same three occurrences, the first `done` completed.
            QStringList expected;
            for (int i = 0; i < 3; ++i)
                expected << Oracle::row({"occurrence", QString(), starts.at(i),
                                 i < done ? "COMPLETED" : "NEEDS-ACTION"});
            const QMap<QString, QStringList> peer = Oracle::peerRows(zone, folder);
            QStringList found = peer.value("occurrence");
            for (QString &r : found) // the UID of each new series is of the bridge's making
                r = Oracle::row({"occurrence", QString(), QJsonDocument::fromJson(r.toUtf8()).array().at(2),
                         QJsonDocument::fromJson(r.toUtf8()).array().at(3)});
            found.sort();
            EXPECT_EQ(found, expected);
            EXPECT_EQ(peer.value("refused"), QStringList());
            for (const QString &r : peer.value("todo"))
                EXPECT_TRUE(r.endsWith(",true]")) << qPrintable(r);
            if (done == 1) {
                // A change to the moved one shown is to that occurrence; the
                // series goes on with the new title.
                const QJsonObject updated = Oracle::data(*bridge, "reminders", "update",
                                                 {{"id", id}, {"title", "Water plants"}, {"due_date", "2025-01-14T11:00:00Z"}});
                EXPECT_EQ(updated.value("title").toString(), "Water plants");
                EXPECT_EQ(updated.value("due_date").toString(), "2025-01-14T11:00:00Z");
                dues[1] = "2025-01-14T11:00:00Z";
            }
        }
        // With no moved occurrence left in any file, todoman reads them all.
        if (QFileInfo(QStringLiteral("/usr/bin/todoman")).isExecutable()) {
            QStringList theirs;
            for (const QByteArray &text :
                 ZonedProcess::runIn(zone, Oracle::kPython, {Oracle::kOracle + "/todoman-done.py", home.filePath(".local/share/halvorn/reminders")})
                     .split('\n'))
                if (!text.trimmed().isEmpty())
                    theirs << Oracle::row(QJsonDocument::fromJson(text).array());
            QStringList expected;
            for (const QString &due : dues)
                expected << Oracle::row({"inbox", due == dues.first() ? "Task moved" : "Water plants", due, true});
            EXPECT_EQ(theirs, expected);
        }
    }
}

// A new due date leaves a VTODO every reader accepts: a DTSTART that would
// no longer lie before it moves with it (keeping the time from start to
// due) or goes where nothing says how far before; a DATE start beside a
// date-time due becomes the first moment of its day. A due given with its
// own zone is written as an instant (UTC), never as floating time; a zone
// the DUE names is kept; a date alone is local midnight, floating.
TEST(WrittenDueDatesOracleTest, ANewDueDateLeavesAValidReminderInItsZone)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *uid;
        QByteArray lines;
        const char *due;
        const char *peerStart, *peerDue; // as oracle/todos.py writes them
    };
    const Case cases[] = {
        {"inverted", "DTSTART:20270610T090000Z\r\nDUE:20270611T090000Z\r\n", "2027-06-01T12:00:00Z",
         "2027-05-31T12:00:00Z utc", "2027-06-01T12:00:00Z utc"},
        {"start-only", "DTSTART:20270610T090000Z\r\n", "2027-06-01T12:00:00Z", "", "2027-06-01T12:00:00Z utc"},
        {"date-start", "DTSTART;VALUE=DATE:20270610\r\n", "2027-06-12T15:00:00Z", "midnight 2027-06-10 utc",
         "2027-06-12T15:00:00Z utc"},
        {"zoned-start", "DTSTART;TZID=Europe/Berlin:20270610T090000\r\nDUE;TZID=Europe/Berlin:20270610T110000\r\n",
         "2027-06-01T12:00:00Z", "2027-06-01T10:00:00Z tz Europe/Berlin", "2027-06-01T12:00:00Z tz Europe/Berlin"},
        {"later-due", "DTSTART:20270610T090000Z\r\nDUE:20270611T090000Z\r\n", "2027-06-20T12:00:00Z",
         "2027-06-10T09:00:00Z utc", "2027-06-20T12:00:00Z utc"},
        {"offset", "DUE:20270301T090000\r\n", "2027-03-28T02:30:00+01:00", "", "2027-03-28T01:30:00Z utc"},
        {"offset-new", "", "2027-03-28T02:30:00+01:00", "", "2027-03-28T01:30:00Z utc"},
        {"day", "", "2027-03-28", "", "midnight 2027-03-28 floating"},
        {"series", "DTSTART:20270610T090000Z\r\nDUE:20270610T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n",
         "2027-06-01T12:00:00Z", "2027-06-01T11:00:00Z utc", "2027-06-01T12:00:00Z utc"},
        // A zone the file names but does not define is kept: 17:00Z is
        // noon at UTC-5 (Etc/GMT+5).
        {"gmt", "DUE;TZID=Etc/GMT+5:20250301T120000\r\n", "2025-03-02T17:00:00Z", "",
         "2025-03-02T17:00:00Z tz Etc/GMT+5"},
    };
    for (const QString &zone : Oracle::kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        for (const Case &c : cases)
            home.writeFile(Oracle::kInbox + c.uid + ".ics", Oracle::calendarFile(Oracle::todo(c.uid, c.lines)));
        const auto bridge = Oracle::zonedBridge(home, zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        for (const Case &c : cases) {
            const QJsonObject record = Oracle::data(*bridge, "reminders", "update", {{"id", c.uid}, {"due_date", c.due}});
            EXPECT_EQ(record.value("due_date").toString(), Oracle::expanded(c.peerDue, zone).section(' ', 0, 0)) << c.uid;
        }
        const QMap<QString, QStringList> updated = Oracle::peerRows(zone, home.filePath(Oracle::kInbox));
        EXPECT_EQ(updated.value("refused"), QStringList());
        const QStringList theirs = updated.value("todo");
        for (const Case &c : cases)
            EXPECT_TRUE(theirs.contains(Oracle::row({"todo", c.uid, "", Oracle::expanded(c.peerStart, zone), Oracle::expanded(c.peerDue, zone),
                                             "", true})))
                << c.uid << "\n" << qPrintable(theirs.join('\n'));

        if (QFileInfo(QStringLiteral("/usr/bin/todoman")).isExecutable()) {
            const QByteArray listed = ZonedProcess::runIn(zone, Oracle::kPython, {Oracle::kOracle + "/todoman-done.py",
                                                                           home.filePath(".local/share/halvorn/reminders"), "list"});
            for (const Case &c : cases) {
                const QJsonArray expected{"inbox", QStringLiteral("Task ") + c.uid,
                                          Oracle::expanded(c.peerDue, zone).section(' ', 0, 0), false};
                EXPECT_TRUE(listed.contains(QJsonDocument(expected).toJson(QJsonDocument::Compact).replace(",", ", ")))
                    << c.uid << "\n" << listed.constData();
            }
        }

        // The series' next occurrence keeps the time from start to due.
        Oracle::data(*bridge, "reminders", "complete", {{"id", "series"}});
        QStringList known;
        for (const Case &c : cases)
            if (QByteArray(c.uid) != "series")
                known << c.uid;
        const QMap<QString, QStringList> completed = Oracle::peerRows(zone, home.filePath(Oracle::kInbox));
        QStringList occurrences; // of "series" and of the new reminder that goes on with it
        for (const QString &r : completed.value("occurrence"))
            if (!known.contains(QJsonDocument::fromJson(r.toUtf8()).array().at(1).toString()))
                occurrences << r.section(',', 2);
        occurrences.sort();
        EXPECT_EQ(occurrences, (QStringList{"\"2027-06-01T11:00:00Z\",\"COMPLETED\"]",
                                            "\"2027-06-08T11:00:00Z\",\"NEEDS-ACTION\"]"}));
        for (const QString &r : completed.value("todo"))
            EXPECT_TRUE(r.endsWith(",true]")) << qPrintable(r);
        EXPECT_EQ(completed.value("refused"), QStringList());

        // A series whose later occurrences another program moved keeps its
        // start: they name theirs by it. A due before the start is refused.
        const QByteArray moved = Oracle::calendarFile(
            Oracle::todo("moved", "DTSTART:20270610T090000Z\r\nDUE:20270610T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n")
            + Oracle::todo("moved", "RECURRENCE-ID:20270617T090000Z\r\nDTSTART:20270618T090000Z\r\nDUE:20270618T100000Z\r\n"));
        home.writeFile(Oracle::kInbox + "moved.ics", moved);
        for (const bool completing : {false, true}) {
            QJsonObject params{{"id", "moved"}, {"due_date", "2027-06-01T12:00:00Z"}};
            if (completing)
                params.insert("completed", true);
            const QJsonObject refused = Oracle::query(*bridge, {{"module", "reminders"}, {"cmd", "update"}, {"params", params}});
            EXPECT_FALSE(refused.value("success").toBool());
            EXPECT_TRUE(refused.value("error").toString().startsWith("Failed to update: a due date before the start"))
                << qPrintable(refused.value("error").toString());
            EXPECT_EQ(home.readFile(Oracle::kInbox + "moved.ics"), moved);
        }
        Oracle::data(*bridge, "reminders", "update", {{"id", "moved"}, {"due_date", "2027-06-10T11:00:00Z"}});
        EXPECT_TRUE(home.readFile(Oracle::kInbox + "moved.ics").contains("\r\nDTSTART:20270610T090000Z\r\nDUE:20270610T110000Z\r\n"));

        // The zone kept, the wall time is that zone's.
        EXPECT_TRUE(home.readFile(Oracle::kInbox + "gmt.ics").contains("\r\nDUE;TZID=Etc/GMT+5:20250302T120000\r\n"))
            << home.readFile(Oracle::kInbox + "gmt.ics").constData();
    }
}

// Every change a request makes leaves a VTODO the readers accept, and the
// change it answers with is the one written: a completion given with
// `update` writes STATUS, COMPLETED and LAST-MODIFIED once each (after the
// request's own changes set them); a due date set where a DURATION says when
// the reminder is due replaces it (a VTODO has one or the other); a day given
// for a due date that is a day keeps it a day, its DTSTART a day too, while
// a day given for a timed due date is that day's first moment.
TEST(WrittenUpdatesOracleTest, EveryUpdateLeavesAValidReminder)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *uid;
        QByteArray lines;
        QJsonObject params;
        const char *peerStart, *peerDue, *status; // as oracle/todos.py reads them
        QByteArray written;                       // lines the file then holds, or nothing
    };
    const QJsonObject done{{"completed", true}};
    const QJsonObject doneRetitled{{"completed", true}, {"title", "Task retitled"}, {"notes", "Moved"}};
    const Case cases[] = {
        {"done", "DUE:20270610T090000Z\r\nSTATUS:NEEDS-ACTION\r\n", done, "", "2027-06-10T09:00:00Z utc", "COMPLETED", {}},
        {"done-bare", "", doneRetitled, "", "", "COMPLETED", {}},
        {"done-day", "DTSTART;VALUE=DATE:20270608\r\nDUE;VALUE=DATE:20270610\r\n", done, "midnight 2027-06-08 date",
         "midnight 2027-06-10 date", "COMPLETED", {}},
        {"duration", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\n", {{"due_date", "2027-06-12T15:00:00Z"}},
         "2027-06-10T09:00:00Z utc", "2027-06-12T15:00:00Z utc", "", "\r\nDUE:20270612T150000Z\r\n"},
        // Due before the start: the start keeps the two hours it lay before.
        {"duration-early", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\n", {{"due_date", "2027-06-01T12:00:00Z"}},
         "2027-06-01T10:00:00Z utc", "2027-06-01T12:00:00Z utc", "", "\r\nDTSTART:20270601T100000Z\r\n"},
        {"duration-done", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\n",
         {{"due_date", "2027-06-12T15:00:00Z"}, {"completed", true}}, "2027-06-10T09:00:00Z utc",
         "2027-06-12T15:00:00Z utc", "COMPLETED", {}},
        {"day", "DUE;VALUE=DATE:20270610\r\n", {{"due_date", "2027-06-12"}}, "", "midnight 2027-06-12 date", "",
         "\r\nDUE;VALUE=DATE:20270612\r\n"},
        // A start with a time becomes its day; one no longer before the due
        // keeps the days it lay before it.
        {"day-timed-start", "DTSTART:20270609T120000Z\r\nDUE;VALUE=DATE:20270610\r\n", {{"due_date", "2027-06-12"}},
         "midnight 2027-06-09 date", "midnight 2027-06-12 date", "", "\r\nDTSTART;VALUE=DATE:20270609\r\n"},
        {"day-start-after", "DTSTART;VALUE=DATE:20270608\r\nDUE;VALUE=DATE:20270610\r\n", {{"due_date", "2027-06-05"}},
         "midnight 2027-06-03 date", "midnight 2027-06-05 date", "", "\r\nDTSTART;VALUE=DATE:20270603\r\n"},
        // A DATE start and a DURATION of whole days are due on a day: the
        // start keeps its day and the due date replaces the DURATION as one.
        {"day-duration", "DTSTART;VALUE=DATE:20270608\r\nDURATION:P2D\r\n", {{"due_date", "2027-06-12"}},
         "midnight 2027-06-08 date", "midnight 2027-06-12 date", "",
         "\r\nDTSTART;VALUE=DATE:20270608\r\nDUE;VALUE=DATE:20270612\r\n"},
        {"day-weeks-early", "DTSTART;VALUE=DATE:20270608\r\nDURATION:P1W\r\n", {{"due_date", "2027-06-05"}},
         "midnight 2027-05-29 date", "midnight 2027-06-05 date", "", "\r\nDTSTART;VALUE=DATE:20270529\r\n"},
        {"timed-day", "DUE:20270610T090000Z\r\n", {{"due_date", "2027-06-12"}}, "", "midnight 2027-06-12 utc", "", {}},
    };
    for (const QString &zone : Oracle::kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        for (const Case &c : cases)
            home.writeFile(Oracle::kInbox + c.uid + ".ics", Oracle::calendarFile(Oracle::todo(c.uid, c.lines)));
        const auto bridge = Oracle::zonedBridge(home, zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.uid);
            QJsonObject params = c.params;
            params.insert("id", c.uid);
            const QJsonObject record = Oracle::data(*bridge, "reminders", "update", params);
            const QString due = Oracle::expanded(c.peerDue, zone).section(' ', 0, 0);
            EXPECT_EQ(record.value("due_date").toString(), due);
            EXPECT_EQ(record.value("is_completed").toBool(), QByteArray(c.status) == "COMPLETED");
            EXPECT_EQ(Oracle::data(*bridge, "reminders", "get", {{"id", c.uid}}).value("due_date").toString(), due);
            if (!c.written.isEmpty()) {
                EXPECT_TRUE(home.readFile(Oracle::kInbox + c.uid + ".ics").contains(c.written))
                    << home.readFile(Oracle::kInbox + c.uid + ".ics").constData();
            }
        }
        const QMap<QString, QStringList> peer = Oracle::peerRows(zone, home.filePath(Oracle::kInbox));
        EXPECT_EQ(peer.value("refused"), QStringList());
        for (const Case &c : cases)
            EXPECT_TRUE(peer.value("todo").contains(Oracle::row({"todo", c.uid, "", Oracle::expanded(c.peerStart, zone),
                                                         Oracle::expanded(c.peerDue, zone), c.status, true})))
                << c.uid << "\n" << qPrintable(peer.value("todo").join('\n'));
        if (const auto theirs = Oracle::todomanRows(zone, home.filePath(".local/share/halvorn/reminders"))) {
            for (const Case &c : cases) {
                const QString title = c.params.contains("title") ? c.params.value("title").toString()
                                                                 : QStringLiteral("Task ") + c.uid;
                EXPECT_TRUE(theirs->contains(Oracle::row({"inbox", title, Oracle::expanded(c.peerDue, zone).section(' ', 0, 0),
                                                  QByteArray(c.status) == "COMPLETED"})))
                    << c.uid << "\n" << qPrintable(theirs->join('\n'));
            }
        }
    }
}

// `calendar create` with local times: an event starting in the hour a
// spring change skips keeps the length the caller wrote (the start moves
// to the same time after the change, as reading it does), and an event of
// no length is written without a DTEND, which would have to be later.
TEST(WrittenEventsOracleTest, AnEventStartingInTheSpringGapKeepsItsLength)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *zone, *start, *end, *expected; // "start end" in UTC as the reader finds them
    };
    const Case cases[] = {
        {"Europe/Berlin", "2027-03-28 02:30", "2027-03-28 03:30", "2027-03-28T01:30:00Z 2027-03-28T02:30:00Z"},
        {"Europe/Berlin", "2027-03-28 02:30", "2027-03-28 03:00", "2027-03-28T01:30:00Z 2027-03-28T02:00:00Z"},
        {"Europe/Berlin", "2027-03-28 02:30", "2027-03-28 05:00", "2027-03-28T01:30:00Z 2027-03-28T03:00:00Z"},
        {"Europe/Berlin", "2027-03-28 01:30", "2027-03-28 03:30", "2027-03-28T00:30:00Z 2027-03-28T01:30:00Z"},
        {"America/New_York", "2027-03-14 02:30", "2027-03-14 03:30", "2027-03-14T07:30:00Z 2027-03-14T08:30:00Z"},
        {"America/New_York", "2027-03-14 10:00", "2027-03-14 10:00", "2027-03-14T14:00:00Z 2027-03-14T14:00:00Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.start + " " + c.end);
        TempHome home;
        const QString folder = home.filePath(".local/share/halvorn/calendars/home");
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto bridge = Oracle::zonedBridge(home, c.zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        const QJsonObject event = Oracle::data(*bridge, "calendar", "create", {{"title", "Call"}, {"start", c.start}, {"end", c.end}});
        const QString uid = event.value("id").toString();
        EXPECT_EQ(event.value("start").toString() + ' ' + event.value("end").toString(), QString(c.expected));
        const QByteArray written = home.readFile(".local/share/halvorn/calendars/home/" + uid + ".ics");
        const QString expected(c.expected);
        EXPECT_EQ(written.contains("\r\nDTEND"), expected.section(' ', 0, 0) != expected.section(' ', 1, 1))
            << written.constData();
        const QString theirs = QString::fromUtf8(ZonedProcess::runIn(c.zone, Oracle::kPython, {Oracle::kOracle + "/occurrences.py", folder,
                                                                                        "2027-03-01T00:00:00Z",
                                                                                        "2027-04-01T00:00:00Z"}));
        EXPECT_EQ(theirs.trimmed(), uid + ' ' + expected);
    }
}

// `calendar create` with an end before the start creates nothing and says
// why, naming the end; an end equal to the start (what the capture form
// sends for a whole-day event) is an event of no length, and a missing or
// unreadable end gives the start plus one hour, as the reader finds them.
TEST(WrittenEventEndsOracleTest, AnEndBeforeTheStartIsRefused)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *start;
        std::optional<const char *> end;
        bool allDay;
        const char *expected; // "start end" in UTC as the reader finds them, "" when refused, "midnight DAY" for all day
    };
    const Case cases[] = {
        {"2027-03-10 10:00", "2027-03-10 09:00", false, ""},
        {"2027-03-10T10:00:00Z", "2027-03-10T09:59:00Z", false, ""},
        {"2027-03-10", "2027-03-09", true, ""},
        {"2027-03-10T10:00:00Z", "2027-03-10T10:00:00Z", false, "2027-03-10T10:00:00Z 2027-03-10T10:00:00Z"},
        {"2027-03-10T10:00:00Z", std::nullopt, false, "2027-03-10T10:00:00Z 2027-03-10T11:00:00Z"},
        {"2027-03-10T10:00:00Z", "after lunch", false, "2027-03-10T10:00:00Z 2027-03-10T11:00:00Z"},
        {"2027-03-10", "2027-03-10", true, "midnight 2027-03-10"},
    };
    for (const QString &zone : Oracle::kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        const QString folder = home.filePath(".local/share/halvorn/calendars/home");
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto bridge = Oracle::zonedBridge(home, zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        QStringList expected;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.start) + " " + c.end.value_or("(none)"));
            QJsonObject params{{"title", "Call"}, {"start", c.start}, {"all_day", c.allDay}};
            if (c.end)
                params.insert("end", *c.end);
            const QJsonObject reply = Oracle::query(*bridge, {{"module", "calendar"}, {"cmd", "create"}, {"params", params}});
            const QString uid = reply.value("data").toObject().value("id").toString();
            if (QByteArray(c.expected).isEmpty()) {
                EXPECT_FALSE(reply.value("success").toBool());
                EXPECT_EQ(reply.value("error").toString(),
                          QStringLiteral("Failed to save: the end %1 lies before the start %2").arg(*c.end, c.start));
                continue;
            }
            EXPECT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().constData();
            QString when(c.expected);
            if (when.startsWith(QLatin1String("midnight "))) {
                const QDate day = QDate::fromString(when.mid(9), Qt::ISODate);
                when = QDateTime(day, QTime(0, 0), QTimeZone(zone.toLatin1())).toUTC().toString(Qt::ISODate) + ' '
                    + QDateTime(day.addDays(1), QTime(0, 0), QTimeZone(zone.toLatin1())).toUTC().toString(Qt::ISODate);
            }
            expected << uid + ' ' + when;
        }
        expected.sort();
        const QString theirs = QString::fromUtf8(ZonedProcess::runIn(zone, Oracle::kPython, {Oracle::kOracle + "/occurrences.py", folder,
                                                                                      "2027-03-01T00:00:00Z",
                                                                                      "2027-04-01T00:00:00Z"}));
        EXPECT_EQ(theirs.trimmed(), expected.join('\n'));
        EXPECT_EQ(QDir(folder).entryList({"*.ics"}, QDir::Files).size(), expected.size());
    }
}

} // namespace written_files_oracle_test
