#include "bridge/WrittenFilesOracle.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

// Recurring reminders whose occurrences another program changed (a moved
// occurrence, a change to one occurrence and all after it, an excluded or
// an added occurrence, a due date given as a start and a length), listed
// and completed through the real bridge, and what it wrote read back by the
// independent readers (oracle/todos.py, todoman) in more than one machine
// zone: the bridge's rows and the readers' occurrences must agree.
namespace reminder_changed_occurrences_oracle_test {

namespace {
using Oracle = WrittenFilesOracle;

// A VTODO of a series' UID with the given lines (no title of its own unless given).
QByteArray changed(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\n" + lines + "END:VTODO\r\n";
}

// The bridge's open rows: "id|title|due" each, sorted by due date, then id.
QStringList openRows(DaemonUnderTest &bridge)
{
    QStringList out;
    for (const QJsonValue &value : Oracle::data(bridge, "reminders", "list", {}).value("reminders").toArray()) {
        const QJsonObject r = value.toObject();
        out << r.value("due_date").toString() + '|' + r.value("id").toString() + '|' + r.value("title").toString();
    }
    out.sort();
    for (QString &row : out)
        row = row.section('|', 1) + '|' + row.section('|', 0, 0);
    return out;
}

// The readers' occurrences of a folder, "due STATUS" each (the due as they
// give it: DUE, or DTSTART plus DURATION), sorted; a file they refuse
// fails the case.
QStringList peerDues(const QString &zone, const QString &folder)
{
    const QMap<QString, QStringList> peer = Oracle::peerRows(zone, folder);
    EXPECT_EQ(peer.value("refused"), QStringList());
    QStringList out;
    for (const QString &r : peer.value("due")) {
        const QJsonArray row = QJsonDocument::fromJson(r.toUtf8()).array();
        out << row.at(3).toString() + ' ' + row.at(4).toString();
    }
    out.sort();
    return out;
}

// The readers' first open occurrence of each series of a folder: its due
// date, sorted (as the bridge lists a series at its first open occurrence).
QStringList peerNextDues(const QString &zone, const QString &folder)
{
    const QMap<QString, QStringList> peer = Oracle::peerRows(zone, folder);
    EXPECT_EQ(peer.value("refused"), QStringList());
    QMap<QString, QString> first; // by UID
    for (const QString &r : peer.value("due")) {
        const QJsonArray row = QJsonDocument::fromJson(r.toUtf8()).array();
        const QString uid = row.at(1).toString(), due = row.at(3).toString();
        if (row.at(4).toString() != "COMPLETED" && (!first.contains(uid) || due < first.value(uid)))
            first.insert(uid, due);
    }
    QStringList out = first.values();
    out.sort();
    return out;
}

// The due dates of the open ones among them.
QStringList openDues(const QStringList &peer)
{
    QStringList out;
    for (const QString &o : peer)
        if (!o.endsWith(QLatin1String(" COMPLETED")))
            out << o.section(' ', 0, 0);
    return out;
}

// Whether todoman reads the reminder lists under the home and finds every
// reminder in them completed (true where todoman is not installed). Only
// for files of one VTODO each: todoman opens a file that holds a series
// with its overrides read-only, and says so.
bool todomanFindsAllCompleted(const QString &zone, const TempHome &home)
{
    const auto theirs = Oracle::todomanRows(zone, home.filePath(".local/share/halvorn/reminders"));
    if (!theirs)
        return true;
    EXPECT_FALSE(theirs->isEmpty());
    for (const QString &row : *theirs)
        EXPECT_TRUE(row.endsWith(",true]")) << qPrintable(theirs->join('\n'));
    return !theirs->isEmpty() && theirs->filter(",false]").isEmpty();
}

// The due dates of the bridge's rows.
QStringList duesOf(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << row.section('|', 2);
    return out;
}

// The due dates of rows completed, "title|due" each.
QStringList duesCompleted(const QStringList &completed)
{
    QStringList out;
    for (const QString &row : completed)
        out << row.section('|', 1);
    return out;
}

// Completes the earliest open row until none is left (at most `most`),
// checking after each, where `compare`, that the bridge lists each series
// where the readers find it open first (they do not follow a change to an occurrence and all
// after it, RANGE=THISANDFUTURE, while one is left as such); gives the
// rows completed, "title|due" each, in order.
QStringList completeAll(DaemonUnderTest &bridge, const QString &zone, const QString &folder, int most, bool compare = true)
{
    QStringList completed;
    for (int round = 0; round <= most; ++round) {
        const QStringList open = openRows(bridge);
        if (open.isEmpty())
            break;
        EXPECT_LT(round, most) << qPrintable(open.join('\n'));
        if (round == most)
            break;
        Oracle::data(bridge, "reminders", "complete", {{"id", open.first().section('|', 0, 0)}});
        completed << open.first().section('|', 1);
        if (compare) {
            EXPECT_EQ(duesOf(openRows(bridge)), peerNextDues(zone, folder)) << qPrintable(completed.join('\n'));
        }
    }
    return completed;
}
}

// A series whose third occurrence another program moved: completing the
// series completes its first occurrence, and the moved occurrence's row,
// which that completion did not touch, keeps its id (the series' own row
// goes on under a new one). That id then completes and changes the moved
// occurrence alone, as the readers find.
TEST(ChangedOccurrenceIdsOracleTest, ARowTheCompletionDidNotTouchKeepsItsId)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    for (const QString &zone : Oracle::kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        const QString folder = home.filePath(Oracle::kInbox);
        home.writeFile(Oracle::kInbox + "m04.ics",
                       Oracle::calendarFile(Oracle::todo("m04", "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\n"
                                                                "RRULE:FREQ=WEEKLY;COUNT=3\r\nSTATUS:NEEDS-ACTION\r\n")
                                            + changed("m04", "RECURRENCE-ID:20250120T090000Z\r\nDTSTART:20250122T090000Z\r\n"
                                                             "DUE:20250122T100000Z\r\nSUMMARY:(3rd moved later)\r\n"
                                                             "STATUS:NEEDS-ACTION\r\n")));
        const auto bridge = Oracle::zonedBridge(home, zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        const QString moved = QStringLiteral("m04#20250120T090000Z");
        EXPECT_EQ(openRows(*bridge), (QStringList{"m04|Task m04|2025-01-06T10:00:00Z",
                                                  moved + "|(3rd moved later)|2025-01-22T10:00:00Z"}));

        Oracle::data(*bridge, "reminders", "complete", {{"id", "m04"}});
        QStringList open = openRows(*bridge);
        ASSERT_EQ(open.size(), 2) << qPrintable(open.join('\n'));
        const QString series = open.first().section('|', 0, 0);
        EXPECT_NE(series, "m04");
        EXPECT_EQ(open, (QStringList{series + "|Task m04|2025-01-13T10:00:00Z",
                                     moved + "|(3rd moved later)|2025-01-22T10:00:00Z"}));
        EXPECT_EQ(peerDues(zone, folder), (QStringList{"2025-01-06T10:00:00Z COMPLETED", "2025-01-13T10:00:00Z NEEDS-ACTION",
                                                       "2025-01-22T10:00:00Z NEEDS-ACTION"}));

        const QJsonObject retitled = Oracle::data(*bridge, "reminders", "update", {{"id", moved}, {"title", "(3rd, later)"}});
        EXPECT_EQ(retitled.value("id").toString(), moved);
        EXPECT_EQ(retitled.value("due_date").toString(), "2025-01-22T10:00:00Z");
        EXPECT_EQ(Oracle::data(*bridge, "reminders", "complete", {{"id", moved}}),
                  (QJsonObject{{"completed", true}, {"id", moved}}));
        EXPECT_EQ(openRows(*bridge), QStringList{series + "|Task m04|2025-01-13T10:00:00Z"});
        EXPECT_EQ(peerDues(zone, folder), (QStringList{"2025-01-06T10:00:00Z COMPLETED", "2025-01-13T10:00:00Z NEEDS-ACTION",
                                                       "2025-01-22T10:00:00Z COMPLETED"}));

        Oracle::data(*bridge, "reminders", "complete", {{"id", series}});
        EXPECT_EQ(openRows(*bridge), QStringList());
        EXPECT_EQ(openDues(peerDues(zone, folder)), QStringList());
    }
}

// The row of another program's change to an occurrence and all after it
// (RANGE=THISANDFUTURE, two hours later and retitled) completes that
// occurrence alone: the later ones stay open, with the range's changes,
// in a series that is open and in one that was completed as a whole and
// reopened from its third occurrence by the range.
TEST(ChangedOccurrenceRangeOracleTest, ARangeRowCompletesItsOwnOccurrenceOnly)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const QByteArray range = changed("x14", "RECURRENCE-ID;RANGE=THISANDFUTURE:20250108T090000Z\r\n"
                                            "DTSTART:20250108T110000Z\r\nDUE:20250108T120000Z\r\nSUMMARY:(+2h)\r\n"
                                            "STATUS:NEEDS-ACTION\r\n");
    struct Case
    {
        const char *name;
        QByteArray rule, status; // the series' own
        QStringList completed;   // the rows completed, "title|due", in order
    };
    const QStringList later{"(+2h)|2025-01-09T12:00:00Z", "(+2h)|2025-01-10T12:00:00Z"};
    const Case cases[] = {
        {"open", "FREQ=DAILY;COUNT=5", "NEEDS-ACTION",
         QStringList{"(+2h)|2025-01-08T12:00:00Z", "Task x14|2025-01-06T10:00:00Z", "Task x14|2025-01-07T10:00:00Z"} + later},
        {"reopened-4", "FREQ=DAILY;COUNT=4", "COMPLETED", {"(+2h)|2025-01-08T12:00:00Z", later.first()}},
        {"reopened-5", "FREQ=DAILY;COUNT=5", "COMPLETED", QStringList{"(+2h)|2025-01-08T12:00:00Z"} + later},
    };
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + c.name));
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            home.writeFile(Oracle::kInbox + "x14.ics",
                           Oracle::calendarFile(Oracle::todo("x14", "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\nRRULE:"
                                                                        + c.rule + "\r\nSTATUS:" + c.status + "\r\n")
                                                + range));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            // The range's row: its own in the open series; the series' row
            // where the range holds the series' first open occurrence.
            const QString rangeRow = QStringLiteral("%1|(+2h)|2025-01-08T12:00:00Z")
                                         .arg(c.status == "COMPLETED" ? "x14" : "x14#20250108T090000Z");
            ASSERT_TRUE(openRows(*bridge).contains(rangeRow)) << qPrintable(openRows(*bridge).join('\n'));
            EXPECT_EQ(openRows(*bridge).filter("2025-01-08").size(), 1) << qPrintable(openRows(*bridge).join('\n'));
            Oracle::data(*bridge, "reminders", "complete", {{"id", rangeRow.section('|', 0, 0)}});
            QStringList completed{rangeRow.section('|', 1)};
            completed += completeAll(*bridge, zone, folder, 6, false);
            EXPECT_EQ(completed, c.completed);
            EXPECT_EQ(openDues(peerDues(zone, folder)), QStringList());
        }
}

// A change to an occurrence and all after it that moves only the due time
// (of a series due without a start, as todoman writes one, and of one whose
// start the change keeps) moves its own occurrence's due time and every
// later one's; the series the bridge goes on with carries it, so the
// readers find the same times.
TEST(ChangedOccurrenceRangeOracleTest, ARangeMovingOnlyTheDueTimeMovesItAndTheLaterOnes)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *name;
        QByteArray series, range;
    };
    const Case cases[] = {
        {"due-only", "DUE:20250106T100000Z\r\n", "RECURRENCE-ID;RANGE=THISANDFUTURE:20250107T100000Z\r\nDUE:20250107T120000Z\r\n"},
        {"start-kept", "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\n",
         "RECURRENCE-ID;RANGE=THISANDFUTURE:20250107T090000Z\r\nDTSTART:20250107T090000Z\r\nDUE:20250107T120000Z\r\n"},
    };
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + c.name));
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            home.writeFile(Oracle::kInbox + "d.ics",
                           Oracle::calendarFile(Oracle::todo("d", c.series + "RRULE:FREQ=DAILY;COUNT=4\r\nSTATUS:NEEDS-ACTION\r\n")
                                                + changed("d", c.range + "SUMMARY:Task d\r\nSTATUS:NEEDS-ACTION\r\n")));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            EXPECT_EQ(Oracle::data(*bridge, "reminders", "get", {{"id", "d#" + QString::fromLatin1(c.range.mid(c.range.indexOf(':') + 1, 16))}})
                          .value("due_date")
                          .toString(),
                      "2025-01-07T12:00:00Z");
            const QStringList completed = completeAll(*bridge, zone, folder, 5);
            EXPECT_EQ(duesCompleted(completed),
                      (QStringList{"2025-01-06T10:00:00Z", "2025-01-07T12:00:00Z", "2025-01-08T12:00:00Z",
                                   "2025-01-09T12:00:00Z"}));
            const QStringList peer = peerDues(zone, folder);
            for (const char *due : {"2025-01-08T12:00:00Z", "2025-01-09T12:00:00Z"})
                EXPECT_TRUE(peer.contains(QStringLiteral("%1 COMPLETED").arg(due))) << qPrintable(peer.join('\n'));
            EXPECT_TRUE(todomanFindsAllCompleted(zone, home));
        }
}

// An occurrence the series excludes (EXDATE) stays excluded when a change
// to an earlier occurrence and all after it moves the series an hour: the
// series the bridge goes on with names it at its moved time, in UTC and
// in the series' own zone alike.
TEST(ChangedOccurrenceRangeOracleTest, AnExcludedOccurrenceStaysExcludedBesideARange)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *name;
        QByteArray form; // how each value is written, before its wall time
        const char *suffix;
    };
    const Case cases[] = {{"utc", ":", "Z"}, {"berlin", ";TZID=Europe/Berlin:", ""}};
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + c.name));
            auto at = [&](const char *name, const char *wall) { return name + c.form + wall + c.suffix + "\r\n"; };
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            home.writeFile(Oracle::kInbox + "ex.ics",
                           Oracle::calendarFile(
                               Oracle::todo("ex", at("DTSTART", "20250106T090000") + at("DUE", "20250106T100000")
                                                      + "RRULE:FREQ=DAILY;COUNT=4\r\n" + at("EXDATE", "20250108T090000")
                                                      + "STATUS:NEEDS-ACTION\r\n")
                               + changed("ex", at("RECURRENCE-ID;RANGE=THISANDFUTURE", "20250107T090000")
                                               + at("DTSTART", "20250107T100000") + at("DUE", "20250107T110000")
                                               + "SUMMARY:Task ex\r\nSTATUS:NEEDS-ACTION\r\n")));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            // Berlin is an hour ahead of UTC in January.
            const int east = QByteArray(c.name) == "berlin" ? -1 : 0;
            auto due = [&](int day, int hour) {
                return QStringLiteral("2025-01-%1T%2:00:00Z").arg(day, 2, 10, QLatin1Char('0')).arg(hour + east, 2, 10, QLatin1Char('0'));
            };
            const QStringList completed = completeAll(*bridge, zone, folder, 4);
            EXPECT_EQ(duesCompleted(completed),
                      (QStringList{due(6, 10), due(7, 11), due(9, 11)}));
            const QStringList peer = peerDues(zone, folder);
            EXPECT_EQ(peer.size(), 3) << qPrintable(peer.join('\n'));
            EXPECT_FALSE(peer.join('\n').contains("2025-01-08")) << qPrintable(peer.join('\n'));
            EXPECT_TRUE(todomanFindsAllCompleted(zone, home));
        }
}

// An occurrence added by RDATE that another program completed through an
// override of its own stays with the series that holds it: completing the
// series' first occurrence goes on with its next, and the readers find the
// three occurrences once each.
TEST(ChangedOccurrenceIdsOracleTest, AnAddedOccurrenceStaysWithTheSeriesThatHoldsIt)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    for (const QString &zone : Oracle::kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        const QString folder = home.filePath(Oracle::kInbox);
        home.writeFile(Oracle::kInbox + "rd.ics",
                       Oracle::calendarFile(Oracle::todo("rd", "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\n"
                                                               "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20250108T090000Z\r\n"
                                                               "STATUS:NEEDS-ACTION\r\n")
                                            + changed("rd", "RECURRENCE-ID:20250108T090000Z\r\nDTSTART:20250108T090000Z\r\n"
                                                            "DUE:20250108T100000Z\r\nSUMMARY:Task rd\r\nSTATUS:COMPLETED\r\n"
                                                            "COMPLETED:20250108T093000Z\r\n")));
        const auto bridge = Oracle::zonedBridge(home, zone);
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        EXPECT_EQ(peerDues(zone, folder), (QStringList{"2025-01-06T10:00:00Z NEEDS-ACTION", "2025-01-08T10:00:00Z COMPLETED",
                                                       "2025-01-13T10:00:00Z NEEDS-ACTION"}));
        const QStringList completed = completeAll(*bridge, zone, folder, 3);
        EXPECT_EQ(duesCompleted(completed),
                  (QStringList{"2025-01-06T10:00:00Z", "2025-01-13T10:00:00Z"}));
        EXPECT_EQ(peerDues(zone, folder), (QStringList{"2025-01-06T10:00:00Z COMPLETED", "2025-01-08T10:00:00Z COMPLETED",
                                                       "2025-01-13T10:00:00Z COMPLETED"}));
    }
}

// A reminder due through its start and a length (DTSTART plus DURATION)
// is listed with that due date, as the readers and todoman read it; a new
// due date replaces the length, and no due date removes it, so that no
// reader finds one left.
TEST(ChangedOccurrenceDueOracleTest, AStartAndALengthAreTheDueDate)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *uid;
        QByteArray lines;
        std::optional<QString> newDue; // the due_date an update then sends
        const char *due;               // the bridge's due date after it
        const char *peerDue;           // the reader's (recurring-ical-events)
        const char *todomanDue;        // todoman's, where it reads one (it reads DUE only)
    };
    const Case cases[] = {
        {"listed", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\n", std::nullopt, "2027-06-10T11:00:00Z", "2027-06-10T11:00:00Z",
         nullptr},
        // No due date: the DURATION goes with it (the reader then gives
        // the start itself as the end, todoman no due date).
        {"removed", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\n", QString(), "", "2027-06-10T09:00:00Z", ""},
        {"moved", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\n", "2027-06-12T15:00:00Z", "2027-06-12T15:00:00Z",
         "2027-06-12T15:00:00Z", "2027-06-12T15:00:00Z"},
        // A day of the length is a calendar day of the start's zone.
        {"zoned", "DTSTART;TZID=America/New_York:20270610T090000\r\nDURATION:P1DT30M\r\n", std::nullopt,
         "2027-06-11T13:30:00Z", "2027-06-11T13:30:00Z", nullptr},
        {"series", "DTSTART:20270610T090000Z\r\nDURATION:PT2H\r\nRRULE:FREQ=DAILY;COUNT=2\r\n", std::nullopt,
         "2027-06-10T11:00:00Z", "2027-06-10T11:00:00Z", nullptr},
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
            QJsonObject record = Oracle::data(*bridge, "reminders", "get", {{"id", c.uid}});
            if (c.newDue)
                record = Oracle::data(*bridge, "reminders", "update", {{"id", c.uid}, {"due_date", *c.newDue}});
            EXPECT_EQ(record.value("due_date").toString(), c.due);
            EXPECT_EQ(record.value("has_due_date").toBool(), QByteArray(c.due) != "");
            EXPECT_TRUE(openRows(*bridge).contains(QStringLiteral("%1|Task %1|%2").arg(c.uid, c.due)))
                << qPrintable(openRows(*bridge).join('\n'));
        }
        const QMap<QString, QStringList> peer = Oracle::peerRows(zone, home.filePath(Oracle::kInbox));
        EXPECT_EQ(peer.value("refused"), QStringList());
        QMap<QString, QString> peerDue; // by UID: its first occurrence's
        for (const QString &r : peer.value("due")) {
            const QJsonArray row = QJsonDocument::fromJson(r.toUtf8()).array();
            if (!peerDue.contains(row.at(1).toString()))
                peerDue.insert(row.at(1).toString(), row.at(3).toString());
        }
        for (const Case &c : cases)
            EXPECT_EQ(peerDue.value(c.uid), c.peerDue) << c.uid << '\n' << qPrintable(peer.value("due").join('\n'));
        EXPECT_FALSE(home.readFile(Oracle::kInbox + "removed.ics").contains("DURATION"));
        if (const auto theirs = Oracle::todomanRows(zone, home.filePath(".local/share/halvorn/reminders"))) {
            for (const Case &c : cases) {
                if (c.todomanDue) {
                    EXPECT_TRUE(theirs->contains(Oracle::row({"inbox", QStringLiteral("Task ") + c.uid, c.todomanDue, false})))
                        << c.uid << '\n' << qPrintable(theirs->join('\n'));
                }
            }
        }
    }
}

} // namespace reminder_changed_occurrences_oracle_test
