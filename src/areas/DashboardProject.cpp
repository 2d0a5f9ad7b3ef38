/*
 * Derives values from one dashboard project and from the raw texts it is made of. The row and the
 * effort sum read the members and change nothing. The title and date helpers are static and work
 * on their argument alone, so they can be used before a project exists.
 */
#include "areas/DashboardProject.h"

#include "data/GTDEffort.h"


GTDProjectRowDataProtocol DashboardProject::rowData() const
{
    GTDProjectRowDataProtocol row;
    row.id = id;
    row.title = title;
    row.areaId = areaId;
    row.file = file;
    row.line = line;
    row.isFocus = isFocus;
    row.taskCount = taskCount;
    row.completedCount = doneCount;
    return row;
}

// CANCELLED has to be tested as well as DONE: tasks of 30 and 45 minutes beside a cancelled one of
// 60 give 75.
qint64 DashboardProject::totalEffortMinutes() const
{
    qint64 total = 0;
    for (const DashboardTask &task : tasks) {
        if (task.state == u"DONE" || task.state == u"CANCELLED" || !task.effort)
            continue;
        total += GTDEffort::parseToMinutes(*task.effort).value_or(0);
    }
    return total;
}

namespace {
// The range 9 to 13 runs from tab to carriage return.
bool cookieBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

bool cookieDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Where a cookie "[digits/digits]" that starts at `at` ends, -1 for none.
qsizetype cookieEnd(const QString &text, qsizetype at)
{
    const qsizetype n = text.size();
    if (at >= n || text.at(at) != u'[')
        return -1;
    qsizetype i = at + 1;
    const qsizetype done = i;
    while (i < n && cookieDigit(text.at(i)))
        ++i;
    // Both numbers need at least one digit, so "[/5]" and "[2/]" are no cookies.
    if (i == done || i >= n || text.at(i) != u'/')
        return -1;
    const qsizetype total = ++i;
    while (i < n && cookieDigit(text.at(i)))
        ++i;
    if (i == total || i >= n || text.at(i) != u']')
        return -1;
    return i + 1;
}
} // namespace

QString DashboardProject::withoutCookie(const QString &title)
{
    // What removing every match of \s*\[\d+/\d+\] (ASCII blanks and digits)
    // leaves, found by a scan: the pattern cost more than the rest of the
    // project's row.
    if (!title.contains(u'['))
        return title;
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < title.size()) {
        qsizetype start = i;
        while (start < title.size() && cookieBlank(title.at(start)))
            ++start;
        const qsizetype end = cookieEnd(title, start);
        if (end < 0) {
            ++i;
            continue;
        }
        // For "Trip [2/5] now" the match starts at the blank, index 4, and ends at 10: "Trip" is
        // copied here, " now" after the loop.
        out += QStringView(title).mid(copied, i - copied);
        copied = i = end;
    }
    if (copied == 0)
        return title;
    out += QStringView(title).mid(copied);
    return out;
}

// A date-time without a zone is not taken from the ISO reading; it has to fit one of the two fixed
// formats, which are read as local time.
std::optional<QDateTime> DashboardProject::parseProjectDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QString text = value.toString();
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid() && stamp.timeSpec() != Qt::LocalTime)
        return stamp;
    const QDateTime minute = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (minute.isValid())
        return minute;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    return std::nullopt;
}
