#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

// One org timestamp: `<2026-03-05 Thu 14:30 +1w -3d>` or `[2026-03-05 Thu]`.
// Read in any day-name language, with repeater and warning cookies kept as
// written; of a range only the start counts. Written with English day names.
class OrgTimestamp
{
public:
    enum class Unit : char { Hour = 'h', Day = 'd', Week = 'w', Month = 'm', Year = 'y' };

    struct Repeater
    {
        QByteArray mark; // "+", "++" or ".+"
        int value = 1;
        Unit unit = Unit::Day;
        QByteArray habitLimit; // what follows the `/` of a habit's `.+1d/3d` ("3d"), "" when none

        bool operator==(const Repeater &other) const = default;
    };

    OrgTimestamp() = default;
    OrgTimestamp(QDate date, std::optional<QTime> time = std::nullopt, bool active = true);

    // Parses a whole timestamp (leading/trailing blanks allowed). A range
    // `<…>--<…>` yields its start; a time range `10:00-11:00` keeps its end.
    static std::optional<OrgTimestamp> parse(QByteArrayView text);
    // Parses the first timestamp found at the start of `text`; `consumed`
    // receives the number of bytes it spans (a `--<…>` range end included).
    static std::optional<OrgTimestamp> parsePrefix(QByteArrayView text, qsizetype *consumed);

    // `<yyyy-MM-dd Ddd[ HH:mm[-HH:mm]][ repeater][ warning]>`, the warning
    // before the repeater when it was read so.
    QByteArray format() const;
    static QByteArray dayName(QDate date); // "Mon" … "Sun"

    bool isValid() const { return m_date.isValid(); }
    bool isActive() const { return m_active; }
    QDate date() const { return m_date; }
    std::optional<QTime> time() const { return m_time; }
    std::optional<QTime> endTime() const { return m_endTime; }
    std::optional<Repeater> repeater() const { return m_repeater; }
    QByteArray warning() const { return m_warning; } // e.g. "-3d", "" when none

    OrgTimestamp withActive(bool active) const;
    OrgTimestamp withDate(QDate date) const;
    OrgTimestamp withTime(std::optional<QTime> time) const;
    OrgTimestamp withRepeater(std::optional<Repeater> repeater) const;
    // This timestamp with `old`'s repeater and warning where it has none of
    // its own, as org's scheduling and deadline commands carry them to a new
    // date: when it takes both, in the order `old` has them, and a delay for
    // the first occurrence (`--2d`) written after the repeater stays behind.
    OrgTimestamp withCookiesOf(const OrgTimestamp &old) const;
    // This timestamp on another date as those commands move it: its time,
    // range, repeater and warning stay, a `--` delay after the repeater goes.
    OrgTimestamp movedTo(QDate date) const;

    // The next occurrence after completing at `now` (local wall time), as
    // org writes it: `+` moves once from the old timestamp, `++` moves by
    // whole intervals until the timestamp lies after now (at most 100,000 of
    // them), `.+` moves from now (from today for day units and longer). An
    // interval of 0 moves by nothing. An hourly repeater moves the time of
    // day (and the date with it when it passes midnight) and needs a time:
    // without one there is nothing to return, as org refuses to repeat it.
    // A delay for the first occurrence only (`--2d`) is dropped. Without a
    // repeater the timestamp is returned unchanged.
    std::optional<OrgTimestamp> repeated(const QDateTime &now) const;
    static constexpr int maxRepeatSteps = 100000;

    // The date moved by n repeater units as org moves it: a day past the end
    // of the month reached runs on into the next month (31 January plus a
    // month is 3 March).
    static QDate addUnits(QDate date, int n, Unit unit);

    bool operator==(const OrgTimestamp &other) const = default;

private:
    // The steps of parsePrefix() on what follows the date in the brackets:
    // the time (or time range), the cookies and a day name in any order,
    // separated by blanks; false when a part is none of them. The readers
    // of a part return the bytes they took at s[p], 0 for bytes that are
    // not what they read.
    bool readParts(QByteArrayView s);
    qsizetype readTimes(QByteArrayView s, qsizetype p);
    qsizetype readCookie(QByteArrayView s, qsizetype p);

    // The same without a `--` delay, which holds for the first occurrence only.
    OrgTimestamp withoutFirstDelay() const;
    // The same with the cookies org's scheduling commands carry to a new
    // date: a delay for the first occurrence written after the repeater
    // (`+1m --3d`) stays behind, one written before it (`--2d +1w`) or
    // alone comes along, as does a warning (`+1w -2d`).
    OrgTimestamp withCarriedCookies() const;

    QDate m_date;
    std::optional<QTime> m_time;
    std::optional<QTime> m_endTime;
    bool m_active = true;
    std::optional<Repeater> m_repeater;
    QByteArray m_warning;
    bool m_warningFirst = false; // read as `-3d +1w`: written back in that order
};
