#include "halvornd/org/OrgDates.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdio>

#include <ctime>

namespace {

std::tm toTm(QDate date, QTime time)
{
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    tm.tm_isdst = -1;
    return tm;
}

} // namespace

qint64 OrgDates::localToEpoch(QDate date, QTime time)
{
    // mktime() reads the zone as tzset() does: no call of our own (each
    // takes the C library's lock and looks at the zone file again).
    std::tm tm = toTm(date, time);
    return qint64(mktime(&tm));
}

QDateTime OrgDates::epochToLocal(qint64 secondsSinceEpoch)
{
    tzset();
    const time_t t = time_t(secondsSinceEpoch);
    std::tm tm{};
    localtime_r(&t, &tm);
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

QDate OrgDates::localDate(qint64 secondsSinceEpoch)
{
    return epochToLocal(secondsSinceEpoch).date();
}

qint64 OrgDates::now()
{
    return qint64(std::time(nullptr));
}

QString OrgDates::replyForm(qint64 secondsSinceEpoch)
{
    const time_t t = time_t(secondsSinceEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return QString::fromLatin1(buf);
}

QString OrgDates::replyForm(QDate date, std::optional<QTime> time)
{
    if (!date.isValid())
        return QString();
    return replyForm(localToEpoch(date, time.value_or(QTime(0, 0))));
}

QString OrgDates::replyForm(const OrgTimestamp &timestamp)
{
    return replyForm(timestamp.date(), timestamp.time());
}

QByteArray OrgDates::inactiveStamp(qint64 secondsSinceEpoch)
{
    const QDateTime local = epochToLocal(secondsSinceEpoch);
    return OrgTimestamp(local.date(), QTime(local.time().hour(), local.time().minute()), false).format();
}

QByteArray OrgDates::inactiveNow()
{
    return inactiveStamp(now());
}

OrgDates::RequestDate OrgDates::parseRequestDate(const QString &input)
{
    RequestDate out;
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("-")) {
        out.kind = RequestDate::Clear;
        return out;
    }
    if (text.startsWith(u'<') || text.startsWith(u'[')) {
        auto ts = OrgTimestamp::parse(text.toUtf8());
        if (!ts)
            return out;
        out.kind = RequestDate::Date;
        out.timestamp = *ts;
        return out;
    }
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return out;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return out;
    if (!m.hasCaptured(4)) {
        out.kind = RequestDate::Date;
        out.timestamp = OrgTimestamp(date);
        return out;
    }
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
    if (!time.isValid())
        return out;
    const bool isoT = text.at(10) == u'T';
    if (m.hasCaptured(7)) {
        if (!isoT)
            return out;
        // An instant: converted to the local calendar day, stored without a time.
        const QString zone = m.captured(7);
        qint64 offset = 0;
        if (zone != QLatin1String("Z")) {
            const int sign = zone.at(0) == u'-' ? -1 : 1;
            const QString digitsOnly = zone.mid(1).remove(u':');
            const int hh = digitsOnly.left(2).toInt();
            const int mm = digitsOnly.size() >= 4 ? digitsOnly.mid(2, 2).toInt() : 0;
            if (hh > 23 || mm > 59)
                return out;
            offset = sign * (hh * 3600 + mm * 60);
        }
        const qint64 utc = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offset;
        out.kind = RequestDate::Date;
        out.timestamp = OrgTimestamp(localDate(utc));
        return out;
    }
    // A wall-clock time without zone: local, with the time (minutes).
    if (!isoT && m.hasCaptured(6))
        return out;
    out.kind = RequestDate::Date;
    out.timestamp = OrgTimestamp(date, QTime(time.hour(), time.minute()));
    return out;
}
