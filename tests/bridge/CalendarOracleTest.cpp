#include "support/TempHome.h"
#include "support/ZonedProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

// The calendar reply over a folder of several hundred calendar files in the
// styles of many producers (zones of their own, Windows zone names, all-day
// series, UNTIL, EXDATE, RDATE, overrides, floating times, times and
// instances in the hour the clock skips) compared occurrence for
// occurrence with an independent RFC 5545 reader (python3-icalendar with
// python3-recurring-ical-events), both in a zone with summer time.
namespace calendar_oracle_test {

namespace {
const QString kProgram = QStringLiteral(TARSEL_RESOURCES_DIR "/halvorn-bridge");
const QString kOracle = QStringLiteral(TARSEL_BRIDGE_ORACLE_DIR);

}

TEST(CalendarOracleTest, EventsAgreeWithAnRfc5545ReaderOccurrenceForOccurrence)
{
    TempHome home;
    const QString folder = home.filePath(".local/share/halvorn/calendars/mixed");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Files written by hand, and three hundred more made from a fixed seed.
    const QDir fixtures(kOracle + "/calendars");
    for (const QString &name : fixtures.entryList({"*.ics"}, QDir::Files, QDir::Name))
        ASSERT_TRUE(QFile::copy(fixtures.filePath(name), folder + '/' + name));
    ZonedProcess::run("/usr/bin/python3", {kOracle + "/make-calendars.py", folder, "100", "300", "54"});
    ASSERT_GE(QDir(folder).entryList({"*.ics"}, QDir::Files).size(), 340);

    // From the start of 2024 to the middle of 2027.
    const QDate today = QDate::currentDate();
    const QByteArray request = R"({"module":"calendar","cmd":"events","params":{"days_back":)"
        + QByteArray::number(QDate(2024, 1, 1).daysTo(today)) + R"(,"days_ahead":)"
        + QByteArray::number(today.daysTo(QDate(2027, 6, 30))) + "}}";
    const QJsonObject reply = QJsonDocument::fromJson(ZonedProcess::run(kProgram, {"query", QString::fromUtf8(request)})).object();
    ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().constData();
    const QJsonObject data = reply.value("data").toObject();
    EXPECT_FALSE(data.contains("skipped_events"));
    EXPECT_FALSE(data.contains("skipped_files"));
    QStringList ours;
    for (const QJsonValue &value : data.value("events").toArray()) {
        const QJsonObject event = value.toObject();
        ours.append(event.value("id").toString() + ' ' + event.value("start").toString() + ' '
                    + event.value("end").toString());
    }
    ours.sort();
    EXPECT_EQ(ours.removeDuplicates(), 0);

    const QJsonObject range = data.value("range").toObject();
    QStringList theirs = QString::fromUtf8(ZonedProcess::run("/usr/bin/python3", {kOracle + "/occurrences.py", folder,
                                                                      range.value("start").toString(),
                                                                      range.value("end").toString()}))
                             .split('\n', Qt::SkipEmptyParts);
    theirs.sort();
    ASSERT_GT(theirs.size(), 15000);
    // Compared as sets: where an RDATE falls on an instance of the rule, the
    // reference reader lists it twice, but a recurrence set holds it once.
    theirs.removeDuplicates();
    QStringList onlyOurs;
    QStringList onlyTheirs;
    for (const QString &line : ours)
        if (!theirs.contains(line))
            onlyOurs.append(line);
    for (const QString &line : theirs)
        if (!ours.contains(line))
            onlyTheirs.append(line);
    // Where the reference reader departs from the RFC: it drops an instance
    // that falls exactly on a UTC UNTIL in a zone the file defines, although
    // UNTIL is inclusive (RFC 5545 3.3.10).
    const QStringList rfcOnly{"outlook-eastern@example.org 2024-04-08T13:00:00Z 2024-04-08T14:00:00Z"};
    EXPECT_EQ(onlyOurs, rfcOnly);
    EXPECT_TRUE(onlyTheirs.isEmpty()) << qPrintable(onlyTheirs.mid(0, 20).join('\n'));
}

} // namespace calendar_oracle_test
