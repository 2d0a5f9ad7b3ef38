#include "halvornd/org/OrgDates.h"
#include "halvornd/store/DateText.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

namespace {

struct Zone
{
    const char *name;
    const char *tz; // POSIX TZ string: no zone database needed
};

// Wall clock times -> seconds since 1970 and back through DateText's per-day
// offsets, against the C library's own conversion of every one of them. Each zone in
// a thread of its own: the conversions are remembered per thread.
std::string mismatches(const Zone &zone)
{
    std::string out;
    std::thread([&] {
        const QByteArray old = qgetenv("TZ");
        qputenv("TZ", zone.tz);
        tzset();
        for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
            // Every day at a few times; the days of a change every few minutes.
            const int step = 60 * 60 * 5 + 7 * 60 + 13;
            for (int second = 0; second < 86400; second += step) {
                const QTime time = QTime(0, 0).addSecs(second);
                if (DateText::localToEpoch(day, time) != OrgDates::localToEpoch(day, time) && out.size() < 1000)
                    out += day.toString(Qt::ISODate).toStdString() + " " + time.toString().toStdString() + "\n";
            }
        }
        for (const QDate &day : {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(2026, 3, 8), QDate(2026, 11, 1),
                                 QDate(2026, 4, 5), QDate(2026, 10, 4)})
            for (int second = 0; second < 86400; second += 7 * 60 + 11) {
                const QTime time = QTime(0, 0).addSecs(second);
                if (DateText::localToEpoch(day, time) != OrgDates::localToEpoch(day, time) && out.size() < 1000)
                    out += day.toString(Qt::ISODate).toStdString() + " " + time.toString().toStdString() + "\n";
            }
        // And back: instants through the year, every few minutes around each change.
        const qint64 yearStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        for (qint64 t = yearStart; t < yearStart + 366 * 86400; t += 3 * 3600 + 17 * 60 + 7) {
            const QDateTime local = OrgDates::epochToLocal(t);
            const bool nearChange = local.secsTo(OrgDates::epochToLocal(t + 6 * 3600)) != 6 * 3600;
            for (qint64 u = t; u < t + (nearChange ? 6 * 3600 : 1); u += 7 * 60 + 3)
                if (DateText::wallClockOf(u) != OrgDates::epochToLocal(u) && out.size() < 1000)
                    out += "instant " + std::to_string(u) + "\n";
        }
        qputenv("TZ", old);
        tzset();
    }).join();
    return out;
}

} // namespace

TEST(DateTextTest, LocalTimesAgreeWithTheCLibraryOnEveryKindOfDay)
{
    const Zone zones[] = {
        {"Copenhagen", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"New York", "EST5EDT,M3.2.0,M11.1.0"},
        {"Lord Howe (half an hour)", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"},
        {"changes at midnight", "<-03>3<-02>,M3.5.0/0,M10.5.0/0"},
        {"no summer time", "<+0530>-5:30"},
    };
    for (const Zone &zone : zones)
        EXPECT_EQ(mismatches(zone), "") << zone.name;
}
