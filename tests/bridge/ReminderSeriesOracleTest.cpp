#include "bridge/WrittenFilesOracle.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

// Recurring reminders whose occurrences another program changed on their
// own (VTODOs of the series' UID with a RECURRENCE-ID, as a client writes
// when it completes or moves one occurrence, or one and all after it),
// listed, completed and changed through the real bridge and read back by the
// independent readers (oracle/todos.py) in more than one machine zone.
namespace reminder_series_oracle_test {

namespace {
using Oracle = WrittenFilesOracle;

QByteArray override(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\n" + lines + "END:VTODO\r\n";
}

// The weekly series of three from 2025-01-06 09:00Z (due an hour later).
QByteArray weekly(const QByteArray &uid)
{
    return Oracle::todo(uid, "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                             "STATUS:NEEDS-ACTION\r\n");
}

// The bridge's open rows: "id|title|due" each, sorted.
QStringList rows(DaemonUnderTest &bridge)
{
    QStringList out;
    for (const QJsonValue &value : Oracle::data(bridge, "reminders", "list", {}).value("reminders").toArray()) {
        const QJsonObject r = value.toObject();
        out << r.value("id").toString() + '|' + r.value("title").toString() + '|' + r.value("due_date").toString();
    }
    out.sort();
    return out;
}

// The readers' occurrences of a folder, "start STATUS" each, sorted (the
// UIDs of the series the bridge goes on with are of its own making); the
// files they refuse fail the case.
QStringList peerOccurrences(const QString &zone, const QString &folder)
{
    const QMap<QString, QStringList> peer = Oracle::peerRows(zone, folder);
    EXPECT_EQ(peer.value("refused"), QStringList());
    QStringList out;
    for (const QString &r : peer.value("occurrence")) {
        const QJsonArray row = QJsonDocument::fromJson(r.toUtf8()).array();
        out << row.at(2).toString() + ' ' + row.at(3).toString();
    }
    out.sort();
    return out;
}

// The readers' first open occurrence, as the bridge's row gives its due
// date (an hour after the start in these series), or nothing.
QString peerNextDue(const QStringList &occurrences)
{
    for (const QString &o : occurrences)
        if (o.endsWith(QLatin1String(" NEEDS-ACTION")))
            return QDateTime::fromString(o.section(' ', 0, 0), Qt::ISODate)
                .addSecs(3600)
                .toUTC()
                .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    return {};
}
}

// A series whose occurrence another program completed through an override
// stays listed at its next open occurrence, once, whatever the overrides
// say about other occurrences: one completed by a peer first, one completed
// by a peer second (so that the bridge's new series begins with a completed
// occurrence). Each completion completes the occurrence listed, and the
// readers then find one more completed and the row at their next open one.
// A new due date for an occurrence other than the series' first is that
// occurrence's alone.
TEST(SeriesNextOpenOracleTest, ASeriesStaysListedAtItsNextOpenOccurrence)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *uid;
        QByteArray completedByPeer; // the RECURRENCE-ID of the occurrence a peer completed
        bool moveDue;               // the first row listed is moved half an hour before it is completed
    };
    const Case cases[] = {{"first", "20250106T090000Z", true}, {"second", "20250113T090000Z", false}};
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + c.uid));
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            const QByteArray start = c.completedByPeer;
            home.writeFile(Oracle::kInbox + c.uid + ".ics",
                           Oracle::calendarFile(weekly(c.uid)
                                                + override(c.uid, "RECURRENCE-ID:" + start + "\r\nDTSTART:" + start
                                                                      + "\r\nDUE:" + start.left(9) + "100000Z\r\nSUMMARY:Task "
                                                                      + c.uid + "\r\nSTATUS:COMPLETED\r\nCOMPLETED:"
                                                                      + start + "\r\n")));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            for (int done = 1; done <= 3; ++done) {
                SCOPED_TRACE(done);
                const QStringList occurrences = peerOccurrences(zone, folder);
                ASSERT_EQ(occurrences.size(), 3) << qPrintable(occurrences.join('\n'));
                EXPECT_EQ(occurrences.filter(" COMPLETED").size(), done) << qPrintable(occurrences.join('\n'));
                const QStringList open = rows(*bridge);
                const QString due = peerNextDue(occurrences);
                if (due.isEmpty()) {
                    EXPECT_EQ(open, QStringList());
                    break;
                }
                ASSERT_EQ(open.size(), 1) << qPrintable(open.join('\n'));
                EXPECT_EQ(open.first().section('|', 1), QStringLiteral("Task %1|%2").arg(c.uid, due));
                const QString id = open.first().section('|', 0, 0);
                EXPECT_EQ(Oracle::data(*bridge, "reminders", "get", {{"id", id}}).value("due_date").toString(), due);
                if (c.moveDue && done == 1) {
                    const QString later = QDateTime::fromString(due, Qt::ISODate).addSecs(1800).toString(Qt::ISODate);
                    EXPECT_EQ(Oracle::data(*bridge, "reminders", "update", {{"id", id}, {"due_date", later}})
                                  .value("due_date")
                                  .toString(),
                              later);
                    EXPECT_EQ(rows(*bridge), QStringList{id + "|Task " + c.uid + '|' + later});
                    EXPECT_EQ(peerOccurrences(zone, folder), occurrences);
                }
                Oracle::data(*bridge, "reminders", "complete", {{"id", id}});
            }
        }
}

// Completing the rows of a series whose later occurrences are already
// completed (through overrides, or by the series having been completed as
// a whole) reopens none of them and loses none: each completion closes the
// occurrence it listed, the rows stay the readers' open occurrences, and
// once nothing is listed the readers find every occurrence they first
// found, each completed.
TEST(SeriesNextOpenOracleTest, CompletingNeverReopensOrDropsACompletedOccurrence)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    auto state = [](const QByteArray &at, const QByteArray &start, const char *status) {
        return "RECURRENCE-ID:" + at + "\r\nDTSTART:" + start + "\r\nDUE:" + start.left(9) + "100000Z\r\nSUMMARY:Changed\r\n"
            + "STATUS:" + status + "\r\n";
    };
    struct Case
    {
        const char *uid;
        QByteArray rule, status; // the series' own
        QList<QByteArray> overrides;
    };
    const Case cases[] = {
        // Completed as a whole, two occurrences reopened by a peer (one moved a day).
        {"whole", "FREQ=WEEKLY;COUNT=4", "COMPLETED",
         {state("20250113T090000Z", "20250114T090000Z", "NEEDS-ACTION"),
          state("20250120T090000Z", "20250120T090000Z", "NEEDS-ACTION")}},
        // Open, every later occurrence completed by a peer.
        {"later", "FREQ=WEEKLY;COUNT=3", "NEEDS-ACTION",
         {state("20250113T090000Z", "20250113T090000Z", "COMPLETED"),
          state("20250120T090000Z", "20250120T090000Z", "COMPLETED")}},
        // Completed as a whole, its own occurrence moved a day and reopened.
        {"own", "FREQ=WEEKLY;COUNT=2", "COMPLETED", {state("20250106T090000Z", "20250107T090000Z", "NEEDS-ACTION")}},
    };
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + c.uid));
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            QByteArray todos = Oracle::todo(c.uid, "DTSTART:20250106T090000Z\r\nDUE:20250106T100000Z\r\nRRULE:" + c.rule
                                                       + "\r\nSTATUS:" + c.status + "\r\n");
            for (const QByteArray &lines : c.overrides)
                todos += override(c.uid, lines);
            home.writeFile(Oracle::kInbox + c.uid + ".ics", Oracle::calendarFile(todos));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            const QStringList first = peerOccurrences(zone, folder);
            QStringList starts;
            for (const QString &o : first)
                starts << o.section(' ', 0, 0) + " COMPLETED";
            qsizetype wasOpen = -1;
            for (int round = 0;; ++round) {
                SCOPED_TRACE(round);
                ASSERT_LE(round, first.size());
                const QStringList occurrences = peerOccurrences(zone, folder);
                QStringList peerDues;
                for (const QString &o : occurrences)
                    if (!o.endsWith(QLatin1String(" COMPLETED")))
                        peerDues << peerNextDue({o.section(' ', 0, 0) + " NEEDS-ACTION"});
                peerDues.sort();
                if (wasOpen >= 0) { // the completion closed one, and opened none
                    EXPECT_EQ(peerDues.size(), wasOpen - 1) << qPrintable(occurrences.join('\n'));
                }
                wasOpen = peerDues.size();
                QStringList dues;
                QString earliest; // "due|id"
                for (const QString &row : rows(*bridge)) {
                    dues << row.section('|', 2);
                    const QString key = row.section('|', 2) + '|' + row.section('|', 0, 0);
                    if (earliest.isEmpty() || key < earliest)
                        earliest = key;
                }
                dues.sort();
                EXPECT_EQ(dues, peerDues) << qPrintable(occurrences.join('\n'));
                if (earliest.isEmpty())
                    break;
                Oracle::data(*bridge, "reminders", "complete", {{"id", earliest.section('|', 1)}});
            }
            EXPECT_EQ(peerOccurrences(zone, folder), starts);
        }
}

// Two rows of one series carry ids of their own, the same at every look:
// the series' own row keeps the reminder's UID, and an occurrence moved
// before an earlier one (or an override that names no occurrence at all)
// has an id naming that occurrence, and goes on with the series, keeping
// that id, when the bridge completes the series' first. Completing, changing or deleting a
// row with its id changes exactly that occurrence, as the readers find. Completing or changing a row with its
// id changes exactly that occurrence, as the readers find.
TEST(SeriesRowIdsOracleTest, EachRowOfASeriesHasItsOwnId)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    struct Case
    {
        const char *uid;
        QByteArray recurrenceId;
        const char *peerStart; // where the readers find the changed occurrence
    };
    const Case cases[] = {{"moved", "20250120T090000Z", "2025-01-10T09:00:00Z"},
                          {"orphan", "20250108T090000Z", "2025-01-10T09:00:00Z"}};
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + c.uid));
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            home.writeFile(Oracle::kInbox + c.uid + ".ics",
                           Oracle::calendarFile(weekly(c.uid)
                                                + override(c.uid, "RECURRENCE-ID:" + c.recurrenceId
                                                                      + "\r\nDTSTART:20250110T090000Z\r\nDUE:20250110T100000Z"
                                                                        "\r\nSUMMARY:Task (moved)\r\nSTATUS:NEEDS-ACTION\r\n")));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            const QString uid(c.uid);
            const QString movedId = uid + '#' + c.recurrenceId;
            const QStringList first{movedId + "|Task (moved)|2025-01-10T10:00:00Z",
                                    uid + "|Task " + uid + "|2025-01-06T10:00:00Z"};
            EXPECT_EQ(rows(*bridge), first);
            EXPECT_EQ(rows(*bridge), first); // the same ids at the next look

            // The moved row's id changes that occurrence alone.
            const QJsonObject changed = Oracle::data(*bridge, "reminders", "update",
                                                     {{"id", movedId}, {"title", "Task (moved again)"}});
            EXPECT_EQ(changed.value("id").toString(), movedId);
            EXPECT_EQ(changed.value("title").toString(), "Task (moved again)");
            EXPECT_EQ(changed.value("due_date").toString(), "2025-01-10T10:00:00Z");
            EXPECT_EQ(Oracle::data(*bridge, "reminders", "get", {{"id", uid}}).value("title").toString(), "Task " + uid);

            // The series' row completes the series' first occurrence.
            Oracle::data(*bridge, "reminders", "complete", {{"id", uid}});
            QStringList now = rows(*bridge);
            ASSERT_EQ(now.size(), 2) << qPrintable(now.join('\n'));
            const QString seriesId = now.at(0).section('|', 0, 0).section('#', 0, 0);
            EXPECT_NE(seriesId, uid);
            // The changed occurrence goes on with the series, under the
            // series' new UID, and its row keeps its id; the readers find
            // the series' own third occurrence where the override names none.
            const QString nowMovedId = movedId;
            EXPECT_EQ(now, (QStringList{seriesId + "|Task " + uid + "|2025-01-13T10:00:00Z",
                                        nowMovedId + "|Task (moved again)|2025-01-10T10:00:00Z"}));
            QStringList expected{"2025-01-06T09:00:00Z COMPLETED", QString(c.peerStart) + " NEEDS-ACTION",
                                 "2025-01-13T09:00:00Z NEEDS-ACTION"};
            if (uid == "orphan")
                expected << "2025-01-20T09:00:00Z NEEDS-ACTION";
            EXPECT_EQ(peerOccurrences(zone, folder), expected);

            // Completing the moved row completes it alone.
            EXPECT_EQ(Oracle::data(*bridge, "reminders", "complete", {{"id", nowMovedId}}),
                      (QJsonObject{{"completed", true}, {"id", nowMovedId}}));
            EXPECT_EQ(rows(*bridge), QStringList{seriesId + "|Task " + uid + "|2025-01-13T10:00:00Z"});
            expected[1] = QString(c.peerStart) + " COMPLETED";
            EXPECT_EQ(peerOccurrences(zone, folder), expected);

            // Deleting the moved row takes that occurrence out of the series
            // (it does not come back at its own place) and leaves the rest.
            Oracle::data(*bridge, "reminders", "delete", {{"id", nowMovedId}});
            EXPECT_EQ(rows(*bridge), QStringList{seriesId + "|Task " + uid + "|2025-01-13T10:00:00Z"});
            expected.removeAt(1);
            EXPECT_EQ(peerOccurrences(zone, folder), expected);
            const QJsonObject gone = Oracle::query(*bridge, {{"module", "reminders"}, {"cmd", "get"}, {"params", QJsonObject{{"id", nowMovedId}}}});
            EXPECT_EQ(gone.value("error").toString(), "Reminder not found: " + nowMovedId);
        }
}

// Deleting a changed occurrence's own row leaves a file the readers read,
// in the series' own zone, whatever that zone is called: the occurrence is
// left out of the series as its RECURRENCE-ID names it (a zone name with a
// comma or colon quoted), and the series' other occurrences stay.
TEST(SeriesRowIdsOracleTest, DeletingAnOccurrenceRowLeavesAReadableSeries)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    for (const QByteArray &tzid : {QByteArray("Central Europe"), QByteArray("(UTC+01:00) Amsterdam, Berlin")}) {
        SCOPED_TRACE(tzid.constData());
        const QByteArray quoted = tzid.contains(',') ? '"' + tzid + '"' : tzid;
        auto at = [&](const QByteArray &name, const QByteArray &wall) { return name + ";TZID=" + quoted + ':' + wall + "\r\n"; };
        const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
                                "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
        TempHome home;
        const QString folder = home.filePath(Oracle::kInbox);
        home.writeFile(Oracle::kInbox + "zoned.ics",
                       Oracle::calendarFile(zone
                                            + Oracle::todo("zoned", at("DTSTART", "20250106T100000") + at("DUE", "20250106T110000")
                                                                        + "RRULE:FREQ=WEEKLY;COUNT=3\r\n")
                                            + override("zoned", at("RECURRENCE-ID", "20250120T100000")
                                                                    + at("DTSTART", "20250110T100000")
                                                                    + at("DUE", "20250110T110000") + "SUMMARY:Moved\r\n")));
        const auto bridge = Oracle::zonedBridge(home, "UTC");
        ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
        EXPECT_EQ(peerOccurrences("UTC", folder), (QStringList{"2025-01-06T09:00:00Z ", "2025-01-10T09:00:00Z ",
                                                               "2025-01-13T09:00:00Z "}));
        Oracle::data(*bridge, "reminders", "delete", {{"id", "zoned#20250120T100000"}});
        EXPECT_EQ(rows(*bridge), QStringList{"zoned|Task zoned|2025-01-06T10:00:00Z"});
        EXPECT_EQ(peerOccurrences("UTC", folder), (QStringList{"2025-01-06T09:00:00Z ", "2025-01-13T09:00:00Z "}));
    }
}

// A change another program made to an occurrence and all after it
// (RANGE=THISANDFUTURE: the second occurrence on a day later, retitled)
// goes on into every later occurrence of the series as the bridge
// completes them one at a time: written into the series itself, or, where
// the rule places its occurrences on weekdays and a series moved a day
// would leave them, kept as a change naming the series' next occurrence
// (which the reader, who does not follow RANGE, reads as that occurrence
// alone: its reading is compared once the series has no later one).
TEST(SeriesRangeOracleTest, ARangeOverrideGoesOnWithTheSeries)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    for (const QByteArray &rule : {QByteArray("FREQ=WEEKLY;COUNT=3"), QByteArray("FREQ=WEEKLY;BYDAY=MO;COUNT=3")})
        for (const QString &zone : Oracle::kZones) {
            SCOPED_TRACE(qPrintable(zone + ' ' + rule));
            const bool byDay = rule.contains("BYDAY");
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            home.writeFile(Oracle::kInbox + "range.ics",
                           Oracle::calendarFile(QByteArray(weekly("range")).replace("FREQ=WEEKLY;COUNT=3", rule)
                                                + override("range", "RECURRENCE-ID;RANGE=THISANDFUTURE:20250113T090000Z\r\n"
                                                                    "DTSTART:20250114T090000Z\r\nDUE:20250114T100000Z\r\n"
                                                                    "SUMMARY:Task range (later)\r\nSTATUS:NEEDS-ACTION\r\n")));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            Oracle::data(*bridge, "reminders", "complete", {{"id", "range"}});
            QStringList open = rows(*bridge);
            ASSERT_EQ(open.size(), 1) << qPrintable(open.join('\n'));
            EXPECT_EQ(open.first().section('|', 1), "Task range (later)|2025-01-14T10:00:00Z");
            if (!byDay) {
                EXPECT_EQ(peerOccurrences(zone, folder),
                          (QStringList{"2025-01-06T09:00:00Z COMPLETED", "2025-01-14T09:00:00Z NEEDS-ACTION",
                                       "2025-01-21T09:00:00Z NEEDS-ACTION"}));
            }

            Oracle::data(*bridge, "reminders", "complete", {{"id", open.first().section('|', 0, 0)}});
            EXPECT_EQ(peerOccurrences(zone, folder),
                      (QStringList{"2025-01-06T09:00:00Z COMPLETED", "2025-01-14T09:00:00Z COMPLETED",
                                   "2025-01-21T09:00:00Z NEEDS-ACTION"}));
            open = rows(*bridge);
            ASSERT_EQ(open.size(), 1) << qPrintable(open.join('\n'));
            EXPECT_EQ(open.first().section('|', 1), "Task range (later)|2025-01-21T10:00:00Z");

            Oracle::data(*bridge, "reminders", "complete", {{"id", open.first().section('|', 0, 0)}});
            EXPECT_EQ(rows(*bridge), QStringList());
            EXPECT_EQ(peerOccurrences(zone, folder).filter(" NEEDS-ACTION"), QStringList());
        }
}

// A range change another program made that completes an occurrence and
// all after it completes them for the bridge: the series is listed at its
// earlier occurrence (and at an occurrence reopened by an override of its
// own), and completing those ends it, every occurrence completed. (The
// reader, who does not follow RANGE, reads the later ones as open until
// then: its reading is compared once the bridge has completed its first.)
TEST(SeriesRangeOracleTest, ACompletedRangeOverrideCompletesWhatItCovers)
{
    if (const QString why = Oracle::missingReaders(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const QByteArray range = override("ranged", "RECURRENCE-ID;RANGE=THISANDFUTURE:20250113T090000Z\r\n"
                                                "DTSTART:20250113T090000Z\r\nDUE:20250113T100000Z\r\n"
                                                "STATUS:COMPLETED\r\nCOMPLETED:20250113T093000Z\r\n");
    const QByteArray reopened = override("ranged", "RECURRENCE-ID:20250120T090000Z\r\nDTSTART:20250120T090000Z\r\n"
                                                   "DUE:20250120T100000Z\r\nSUMMARY:Reopened\r\nSTATUS:NEEDS-ACTION\r\n");
    struct Case
    {
        QByteArray overrides;
        QStringList listed, completed; // the bridge's first rows, less the id; the readers' end
    };
    const Case cases[] = {
        {range, {"Task ranged|2025-01-06T10:00:00Z"},
         {"2025-01-06T09:00:00Z COMPLETED", "2025-01-13T09:00:00Z COMPLETED", "2025-01-20T09:00:00Z COMPLETED"}},
        {range + reopened, {"Reopened|2025-01-20T10:00:00Z", "Task ranged|2025-01-06T10:00:00Z"},
         {"2025-01-06T09:00:00Z COMPLETED", "2025-01-13T09:00:00Z COMPLETED", "2025-01-20T09:00:00Z COMPLETED"}},
    };
    for (const QString &zone : Oracle::kZones)
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(zone + ' ' + QString::number(c.listed.size())));
            TempHome home;
            const QString folder = home.filePath(Oracle::kInbox);
            home.writeFile(Oracle::kInbox + "ranged.ics", Oracle::calendarFile(weekly("ranged") + c.overrides));
            const auto bridge = Oracle::zonedBridge(home, zone);
            ASSERT_TRUE(bridge->isReady()) << qPrintable(bridge->error());
            QStringList listed;
            for (const QString &row : rows(*bridge))
                listed << row.section('|', 1);
            listed.sort();
            EXPECT_EQ(listed, c.listed);
            for (int left = c.listed.size(); left > 0; --left) {
                SCOPED_TRACE(left);
                QStringList open = rows(*bridge);
                ASSERT_EQ(open.size(), left) << qPrintable(open.join('\n'));
                std::sort(open.begin(), open.end(), [](const QString &a, const QString &b) {
                    return a.section('|', 2) < b.section('|', 2);
                });
                Oracle::data(*bridge, "reminders", "complete", {{"id", open.first().section('|', 0, 0)}});
                QStringList stillOpen;
                for (const QString &o : peerOccurrences(zone, folder))
                    if (!o.endsWith(QLatin1String(" COMPLETED")))
                        stillOpen << peerNextDue({o.section(' ', 0, 0) + " NEEDS-ACTION"});
                QStringList dues;
                for (const QString &row : rows(*bridge))
                    dues << row.section('|', 2);
                EXPECT_EQ(dues, stillOpen);
            }
            EXPECT_EQ(peerOccurrences(zone, folder), c.completed);
        }
}

} // namespace reminder_series_oracle_test
