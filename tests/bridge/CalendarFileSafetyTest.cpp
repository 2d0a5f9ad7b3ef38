#include "bridge/CalendarProvider.h"
#include "bridge/DateFormatters.h"
#include "bridge/LocalDay.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTimeZone>
#include <future>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {
const QString kRoot = QStringLiteral(".local/share/halvorn/calendars/");

BridgeResponse call(const QString &cmd, const QJsonObject &params = {})
{
    return CalendarProvider().handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
}

QJsonObject data(const BridgeResponse &response)
{
    EXPECT_TRUE(response.success) << (response.error ? qPrintable(*response.error) : "");
    return response.data.value_or(QJsonValue()).toObject();
}

QByteArray day(const QDate &date)
{
    return date.toString("yyyyMMdd").toLatin1();
}

QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CalendarFileSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override { home.writeFile(kRoot + "work/displayname", "Work"); }
    QString file(const QString &name) const { return home.path() + "/" + kRoot + "work/" + name; }
    TempHome home;
    const QDate today = QDate::currentDate();
};
}

// A shared invite whose VTIMEZONE rule runs every second from 1601 must not
// hang the reader: a known TZID comes from the system's tz database, and an
// unknown one's own definition is expanded only a bounded number of steps.
TEST_F(CalendarFileSafetyTest, HostileTimeZoneDefinitionsAnswerAtOnce)
{
    auto zone = [](const QByteArray &tzid) {
        return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n"
               "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nRRULE:FREQ=SECONDLY\r\n"
               "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    // A known TZID: the system's Europe/Berlin, whatever the file claims.
    home.writeFile(kRoot + "work/known.ics", calendar(zone("Europe/Berlin")
        + "BEGIN:VEVENT\r\nUID:known\r\nSUMMARY:Known\r\nDTSTART;TZID=Europe/Berlin:" + day(today) + "T120000\r\n"
          "DTEND;TZID=Europe/Berlin:" + day(today) + "T130000\r\nEND:VEVENT\r\n"));
    // An unknown TZID: the file's own offset (+03:00), found in bounded time.
    home.writeFile(kRoot + "work/unknown.ics", calendar(zone("Hostile Zone")
        + "BEGIN:VEVENT\r\nUID:unknown\r\nSUMMARY:Unknown\r\nDTSTART;TZID=Hostile Zone:" + day(today) + "T120000\r\n"
          "DTEND;TZID=Hostile Zone:" + day(today) + "T130000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"));

    // Eight readers at once, as the daemon's workers would be.
    QElapsedTimer timer;
    timer.start();
    std::vector<std::future<BridgeResponse>> readers;
    for (int i = 0; i < 8; ++i)
        readers.push_back(std::async(std::launch::async, [] {
            return CalendarProvider().handle("events", QJsonObject{{"days_back", 1}, {"days_ahead", 1}});
        }));
    for (auto &reader : readers)
        ASSERT_EQ(reader.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_LT(timer.elapsed(), 30000);

    const QJsonObject reply = data(readers.front().get());
    QMap<QString, QString> starts;
    for (const QJsonValue &event : reply.value("events").toArray())
        if (event.toObject().value("start").toString().startsWith(today.toString("yyyy-MM-dd")))
            starts.insert(event.toObject().value("id").toString(), event.toObject().value("start").toString());
    EXPECT_EQ(starts.value("known"),
              QDateTime(today, QTime(12, 0), QTimeZone("Europe/Berlin")).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    EXPECT_EQ(starts.value("unknown"), today.toString("yyyy-MM-dd") + "T09:00:00Z");
}

// A minutely series from 2020 still shows all of today's 1,440 occurrences;
// over a century it is left out and named instead of a reply of megabytes.
TEST_F(CalendarFileSafetyTest, DenseSeriesAnswerTheRangeOrAClearError)
{
    home.writeFile(kRoot + "work/minutely.ics", calendar(
        "BEGIN:VEVENT\r\nUID:minutely\r\nSUMMARY:Tick\r\nDTSTART:20200101T000000\r\nDURATION:PT30S\r\n"
        "RRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\n"));
    const QJsonObject todayReply = data(call("today"));
    EXPECT_EQ(todayReply.value("count").toInt(), 1440);

    const QJsonObject century = data(call("events", {{"days_ahead", 36500}}));
    EXPECT_EQ(century.value("count").toInt(), 0);
    EXPECT_EQ(century.value("skipped_events").toArray(),
              (QJsonArray{QJsonObject{{"id", "minutely"}, {"title", "Tick"},
                                      {"reason", "more than 20000 occurrences in the range"}}}));
}

// Deleting a recurring event removes one occurrence (its first), never the
// series; the file keeps every other byte.
TEST_F(CalendarFileSafetyTest, DeletingARecurringEventRemovesOneOccurrence)
{
    const QDate first = today.addDays(-1);
    const QByteArray original = calendar(
        "BEGIN:VEVENT\r\nUID:daily\r\nSUMMARY:Standup\r\nDTSTART;TZID=Europe/Oslo:" + day(first) + "T091500\r\n"
        "DURATION:PT15M\r\nRRULE:FREQ=DAILY;COUNT=4\r\nX-KEEP:as it was\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:daily\r\nRECURRENCE-ID;TZID=Europe/Oslo:" + day(first.addDays(1)) + "T091500\r\n"
        "SUMMARY:Standup (moved)\r\nDTSTART;TZID=Europe/Oslo:" + day(first.addDays(1)) + "T100000\r\n"
        "DURATION:PT15M\r\nEND:VEVENT\r\n");
    home.writeFile(kRoot + "work/daily.ics", original);
    auto count = [&] { return data(call("events", {{"days_back", 2}, {"days_ahead", 5}})).value("count").toInt(); };
    ASSERT_EQ(count(), 4);

    data(call("delete", {{"id", "daily"}}));
    EXPECT_EQ(count(), 3);
    QByteArray expected = original;
    expected.replace("X-KEEP:as it was\r\n", "X-KEEP:as it was\r\nEXDATE;TZID=Europe/Oslo:" + day(first) + "T091500\r\n");
    EXPECT_EQ(readAll(file("daily.ics")), expected);

    // The next first occurrence is the moved one: its override goes too.
    data(call("delete", {{"id", "daily"}}));
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(readAll(file("daily.ics")).contains("RECURRENCE-ID"));
    data(call("delete", {{"id", "daily"}}));
    data(call("delete", {{"id", "daily"}}));
    EXPECT_FALSE(QFile::exists(file("daily.ics")));
    EXPECT_EQ(*call("delete", {{"id", "daily"}}).error, "Event not found: daily");
}

// A file that does not read cleanly is not rewritten by a delete.
TEST_F(CalendarFileSafetyTest, UncleanFileIsNotRewritten)
{
    const QByteArray original = calendar(
        "BEGIN:VEVENT\r\nUID:odd\r\nSUMMARY:Odd\r\nDTSTART:" + day(today) + "T100000Z\r\n"
        "this line is not a property\r\nEND:VEVENT\r\n");
    home.writeFile(kRoot + "work/odd.ics", original);
    const BridgeResponse reply = call("delete", {{"id", "odd"}});
    EXPECT_FALSE(reply.success);
    EXPECT_TRUE(reply.error.value_or("").startsWith("Failed to delete: odd.ics cannot be read cleanly"))
        << qPrintable(reply.error.value_or(""));
    EXPECT_EQ(readAll(file("odd.ics")), original);
}

// Where the clock jumps from 24:00 to 01:00, a day starts at 01:00.
TEST(LocalDayTest, DayStartsAtItsFirstInstant)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "America/Santiago");
    tzset();
    const QDate jump(2024, 9, 8);
    EXPECT_EQ(LocalDay::start(jump).toUTC(), QDateTime(jump, QTime(4, 0), Qt::UTC));
    EXPECT_EQ(DateFormatters::parse("2024-09-08")->toUTC(), QDateTime(jump, QTime(4, 0), Qt::UTC));
    EXPECT_EQ(DateFormatters::parseCalendarDate("2024-09-08")->toUTC(), QDateTime(jump, QTime(4, 0), Qt::UTC));
    EXPECT_EQ(LocalDay::start(jump.addDays(1)).toUTC(), QDateTime(jump.addDays(1), QTime(3, 0), Qt::UTC));
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}
