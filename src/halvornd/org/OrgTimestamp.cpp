#include "halvornd/org/OrgTimestamp.h"

#include "orgtext/OrgChars.h"

#include <algorithm>

namespace {

using OrgChars::isBlank;
using OrgChars::isDigit;

// Reads exactly `count` digits at s[p].
bool digits(QByteArrayView s, qsizetype p, int count, int &value)
{
    if (p + count > s.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (!isDigit(s[p + i]))
            return false;
        value = value * 10 + (s[p + i] - '0');
    }
    return true;
}

// H:MM or HH:MM at s[p]; returns the bytes read or 0.
qsizetype readTime(QByteArrayView s, qsizetype p, QTime &time)
{
    qsizetype q = p;
    int h = 0;
    int n = 0;
    while (q < s.size() && isDigit(s[q]) && n < 2) {
        h = h * 10 + (s[q] - '0');
        ++q;
        ++n;
    }
    if (n == 0 || q >= s.size() || s[q] != ':')
        return 0;
    int m = 0;
    if (!digits(s, q + 1, 2, m))
        return 0;
    q += 3;
    if (q < s.size() && isDigit(s[q]))
        return 0;
    time = QTime(h, m);
    if (!time.isValid())
        return 0;
    return q - p;
}

bool isUnit(char c)
{
    return c == 'h' || c == 'd' || c == 'w' || c == 'm' || c == 'y';
}

// The date `yyyy-MM-dd` a timestamp's body starts with; invalid when there is none.
QDate dateAtStart(QByteArrayView body)
{
    int y = 0, mo = 0, d = 0;
    if (!digits(body, 0, 4, y) || body.size() < 10 || body[4] != '-' || !digits(body, 5, 2, mo) || body[7] != '-'
        || !digits(body, 8, 2, d))
        return {};
    return QDate(y, mo, d);
}

// A repeater, warning or delay cookie as written: `+1w`, `++1m`, `.+1d/3d`,
// `-3d` or `--2d`.
struct RepeatCookie
{
    QByteArray mark; // "+", "++", ".+", "-" or "--"
    int value = 0;
    char unit = 'd';
    QByteArray habitLimit;
};

// The cookie at s[p]; returns the bytes read or 0.
qsizetype cookieAt(QByteArrayView s, qsizetype p, RepeatCookie &cookie)
{
    qsizetype q = p;
    const char c = s[p];
    if (c == '.') {
        if (q + 1 >= s.size() || s[q + 1] != '+')
            return 0;
        cookie.mark = ".+";
    } else if (c == '+') {
        cookie.mark = (q + 1 < s.size() && s[q + 1] == '+') ? "++" : "+";
    } else {
        cookie.mark = (q + 1 < s.size() && s[q + 1] == '-') ? "--" : "-";
    }
    q += cookie.mark.size();
    cookie.value = 0;
    const qsizetype ds = q;
    while (q < s.size() && isDigit(s[q]))
        cookie.value = cookie.value * 10 + (s[q++] - '0');
    if (q == ds || q >= s.size() || !isUnit(s[q]))
        return 0;
    cookie.unit = s[q++];
    // A habit's upper bound (`.+1d/3d`), kept as written.
    if (q < s.size() && s[q] == '/') {
        const qsizetype ls = ++q;
        while (q < s.size() && (isDigit(s[q]) || isUnit(s[q])))
            ++q;
        cookie.habitLimit = s.sliced(ls, q - ls).toByteArray();
    }
    return q - p;
}

// A day name in any language at s[p]: a run of anything but blanks, digits
// and cookie marks; returns its length.
qsizetype dayNameLength(QByteArrayView s, qsizetype p)
{
    qsizetype q = p;
    while (q < s.size() && !isBlank(s[q]) && !isDigit(s[q]) && s[q] != '+' && s[q] != '-')
        ++q;
    return q - p;
}

// The bytes a timestamp whose closing bracket ends at s[used - 1] spans, with
// the end of a range `<…>--<…>` after it; only the start counts.
qsizetype spanWithRangeEnd(QByteArrayView s, qsizetype used)
{
    const char close = s[0] == '<' ? '>' : ']';
    if (used + 2 < s.size() && s[used] == '-' && s[used + 1] == '-' && s[used + 2] == s[0]) {
        const qsizetype end2 = s.indexOf(close, used + 3);
        if (end2 > 0)
            return end2 + 1;
    }
    return used;
}

} // namespace

OrgTimestamp::OrgTimestamp(QDate date, std::optional<QTime> time, bool active)
    : m_date(date), m_time(time), m_active(active)
{
}

std::optional<OrgTimestamp> OrgTimestamp::parse(QByteArrayView text)
{
    text = text.trimmed();
    qsizetype consumed = 0;
    auto ts = parsePrefix(text, &consumed);
    if (!ts || consumed != text.size())
        return std::nullopt;
    return ts;
}

std::optional<OrgTimestamp> OrgTimestamp::parsePrefix(QByteArrayView s, qsizetype *consumed)
{
    if (s.isEmpty() || (s[0] != '<' && s[0] != '['))
        return std::nullopt;
    const bool active = s[0] == '<';
    const qsizetype end = s.indexOf(active ? '>' : ']');
    if (end < 0)
        return std::nullopt;
    const QByteArrayView body = s.sliced(1, end - 1);
    const QDate date = dateAtStart(body);
    if (!date.isValid())
        return std::nullopt;
    OrgTimestamp ts(date, std::nullopt, active);
    if (!ts.readParts(body.sliced(10)))
        return std::nullopt;
    if (consumed)
        *consumed = spanWithRangeEnd(s, end + 1);
    return ts;
}

bool OrgTimestamp::readParts(QByteArrayView s)
{
    for (qsizetype p = 0; p < s.size();) {
        const char c = s[p];
        qsizetype n = 0;
        if (isBlank(c))
            n = 1;
        else if (isDigit(c))
            n = readTimes(s, p);
        else if (c == '+' || c == '.' || c == '-')
            n = readCookie(s, p);
        else
            n = dayNameLength(s, p);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

qsizetype OrgTimestamp::readTimes(QByteArrayView s, qsizetype p)
{
    QTime start;
    const qsizetype n = readTime(s, p, start);
    if (!n || m_time)
        return 0;
    m_time = start;
    if (p + n >= s.size() || s[p + n] != '-')
        return n;
    QTime end;
    const qsizetype m = readTime(s, p + n + 1, end);
    if (!m)
        return 0;
    m_endTime = end;
    return n + 1 + m;
}

qsizetype OrgTimestamp::readCookie(QByteArrayView s, qsizetype p)
{
    RepeatCookie cookie;
    const qsizetype n = cookieAt(s, p, cookie);
    if (!n)
        return 0;
    if (cookie.mark.startsWith('-')) {
        m_warning = s.sliced(p, n).toByteArray();
    } else {
        m_repeater = Repeater{cookie.mark, cookie.value, Unit(cookie.unit), cookie.habitLimit};
        m_warningFirst = !m_warning.isEmpty();
    }
    return n;
}

QByteArray OrgTimestamp::dayName(QDate date)
{
    static const char *names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int dow = date.dayOfWeek();
    return dow >= 1 && dow <= 7 ? QByteArray(names[dow - 1]) : QByteArray();
}

QByteArray OrgTimestamp::format() const
{
    QByteArray out;
    out.reserve(32);
    out += m_active ? '<' : '[';
    out += m_date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    out += ' ';
    out += dayName(m_date);
    if (m_time) {
        out += ' ';
        out += m_time->toString(QStringLiteral("HH:mm")).toLatin1();
        if (m_endTime) {
            out += '-';
            out += m_endTime->toString(QStringLiteral("HH:mm")).toLatin1();
        }
    }
    const bool warningFirst = m_warningFirst && m_repeater && !m_warning.isEmpty();
    if (warningFirst)
        out += ' ' + m_warning;
    if (m_repeater) {
        out += ' ';
        out += m_repeater->mark;
        out += QByteArray::number(m_repeater->value);
        out += char(m_repeater->unit);
        if (!m_repeater->habitLimit.isEmpty())
            out += '/' + m_repeater->habitLimit;
    }
    if (!m_warning.isEmpty() && !warningFirst) {
        out += ' ';
        out += m_warning;
    }
    out += m_active ? '>' : ']';
    return out;
}

OrgTimestamp OrgTimestamp::withActive(bool active) const
{
    OrgTimestamp t = *this;
    t.m_active = active;
    return t;
}

OrgTimestamp OrgTimestamp::withDate(QDate date) const
{
    OrgTimestamp t = *this;
    t.m_date = date;
    return t;
}

OrgTimestamp OrgTimestamp::withTime(std::optional<QTime> time) const
{
    OrgTimestamp t = *this;
    t.m_time = time;
    if (!time)
        t.m_endTime.reset();
    return t;
}

OrgTimestamp OrgTimestamp::withRepeater(std::optional<Repeater> repeater) const
{
    OrgTimestamp t = *this;
    t.m_repeater = std::move(repeater);
    return t;
}

OrgTimestamp OrgTimestamp::withCookiesOf(const OrgTimestamp &old) const
{
    const OrgTimestamp carried = old.withCarriedCookies();
    OrgTimestamp t = *this;
    if (!t.m_repeater && t.m_warning.isEmpty())
        t.m_warningFirst = carried.m_warningFirst;
    if (!t.m_repeater)
        t.m_repeater = carried.m_repeater;
    if (t.m_warning.isEmpty())
        t.m_warning = carried.m_warning;
    return t;
}

OrgTimestamp OrgTimestamp::movedTo(QDate date) const
{
    return withCarriedCookies().withDate(date);
}

OrgTimestamp OrgTimestamp::withCarriedCookies() const
{
    OrgTimestamp t = *this;
    if (t.m_repeater && !t.m_warningFirst && t.m_warning.startsWith("--"))
        t.m_warning.clear();
    return t;
}

namespace {

// A date and time of day as wall-clock figures, compared and moved without
// any zone: org moves a timestamp's fields, not an instant.
QDateTime wallClock(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<OrgTimestamp> OrgTimestamp::repeated(const QDateTime &now) const
{
    if (!m_repeater)
        return *this;
    const Repeater &r = *m_repeater;
    // An interval of 0 moves nothing (a `.+` one still moves to now).
    const int n = r.value;
    const QDateTime nowWall = wallClock(now.date(), now.time());
    if (r.unit == Unit::Hour) {
        if (!m_time)
            return std::nullopt;
        const QDateTime start = wallClock(m_date, *m_time);
        const qint64 step = qint64(n) * 3600;
        qint64 seconds = step;
        if (r.mark == ".+") {
            // From now, to the minute.
            const QDateTime nowMinute = wallClock(now.date(), QTime(now.time().hour(), now.time().minute()));
            seconds = start.secsTo(nowMinute) + step;
        } else if (r.mark == "++" && step > 0 && start.secsTo(nowWall) >= 0) {
            // Whole intervals until the time lies after now.
            seconds = (start.secsTo(nowWall) / step + 1) * step;
        }
        const QDateTime next = start.addSecs(seconds);
        OrgTimestamp t = withoutFirstDelay();
        t.m_date = next.date();
        t.m_time = next.time();
        // A time range keeps its length: its end moves by as many minutes.
        if (m_endTime)
            t.m_endTime = m_endTime->addSecs(int(seconds % 86400));
        return t;
    }
    const QDate today = now.date();
    QDate next = m_date;
    if (r.mark == ".+") {
        next = addUnits(today, n, r.unit);
    } else if (r.mark == "++" && n > 0) {
        // One interval at a time, each from the date the last one gave, as
        // org shifts it (from 31 January a month at a time gives 3 March,
        // then 3 April), until the timestamp, at its time of day, lies
        // after now.
        const QTime at = m_time.value_or(QTime(0, 0));
        int steps = 0;
        do {
            ++steps;
            next = addUnits(next, n, r.unit);
        } while (next.isValid() && wallClock(next, at) <= nowWall && steps < maxRepeatSteps);
    } else {
        next = addUnits(m_date, n, r.unit);
    }
    return withoutFirstDelay().withDate(next);
}

OrgTimestamp OrgTimestamp::withoutFirstDelay() const
{
    OrgTimestamp t = *this;
    if (t.m_warning.startsWith("--"))
        t.m_warning.clear();
    return t;
}

QDate OrgTimestamp::addUnits(QDate date, int n, Unit unit)
{
    switch (unit) {
    case Unit::Hour:
        return date.addDays(n / 24);
    case Unit::Day:
        return date.addDays(n);
    case Unit::Week:
        return date.addDays(7 * qint64(n));
    case Unit::Month:
    case Unit::Year: {
        // Org's arithmetic: the month (year) moves and the day stays, and a
        // day past the month's end runs on into the next month, as Emacs
        // normalises a date (31 January plus a month is 3 March, or 2 March
        // in a leap year; 29 February plus a year is 1 March).
        const qint64 months = qint64(date.year()) * 12 + (date.month() - 1)
            + qint64(n) * (unit == Unit::Year ? 12 : 1);
        const qint64 year = months >= 0 ? months / 12 : (months - 11) / 12;
        const QDate first(int(year), int(months - year * 12) + 1, 1);
        return first.isValid() ? first.addDays(date.day() - 1) : QDate();
    }
    }
    return date;
}
