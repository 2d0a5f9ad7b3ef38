#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// One RRULE as written (RFC 5545 3.3.10): its frequency, interval, end
// (COUNT or UNTIL) and BYxxx lists. Values outside what the grammar allows
// make the rule unreadable, so a reader can show the event's first instance
// and say why the rule was not followed.
struct RecurrenceRule
{
    enum class Frequency { Secondly, Minutely, Hourly, Daily, Weekly, Monthly, Yearly };
    struct WeekdayNumber
    {
        int ordinal = 0; // 0: every such weekday of the period
        int weekday = 1; // 1 Monday .. 7 Sunday
    };

    Frequency frequency = Frequency::Daily;
    qint64 interval = 1;
    qint64 count = 0; // 0: no COUNT

    bool hasUntil = false;
    bool untilIsDate = false;
    bool untilIsUtc = false;
    QDate untilDate;
    QTime untilTime;

    QList<int> bySecond;
    QList<int> byMinute;
    QList<int> byHour;
    QList<WeekdayNumber> byDay;
    QList<int> byMonthDay;
    QList<int> byYearDay;
    QList<int> byWeekNo;
    QList<int> byMonth;
    QList<int> bySetPos;
    int weekStart = 1;

    // Nothing (and a reason) when the text is not a rule this reader follows.
    static std::optional<RecurrenceRule> parse(const QByteArray &text, QString *why);

    // False when no date can ever satisfy the rule's day lists together (the
    // 30th of February, the 31st of a month of 30 days, a day of the year
    // outside every month asked for). Known before any iteration.
    bool canMatch() const;
};
