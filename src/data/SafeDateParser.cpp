#include "data/SafeDateParser.h"

#include <QRegularExpression>

namespace {

std::optional<int> decimal(const QString &group)
{
    bool ok = false;
    const int value = group.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Builds the moment for calendar components the way a Gregorian calendar
// does: out-of-range months, days, hours... roll over into the next unit
// instead of making the date invalid.
std::optional<QDateTime> fromComponents(int year, int month, int day, int hour, int minute,
                                        int second, Qt::TimeSpec spec)
{
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 extraDays = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 secondsOfDay = seconds - extraDays * 86400;
    const QDate date = first.addMonths(month - 1).addDays(day - 1 + extraDays);
    if (!date.isValid())
        return std::nullopt;
    // Wall-clock time on the rolled-over day, so a local time keeps its
    // hour and minute also on a day when the clocks change.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(secondsOfDay * 1000));
    const QDateTime result = spec == Qt::LocalTime ? SafeDateParser::localMoment(date, time)
                                                   : QDateTime(date, time, spec);
    if (!result.isValid())
        return std::nullopt;
    // A point in time: fixed now, so a later change of zone does not move it.
    return result.toUTC();
}

const QRegularExpression &isoPattern(int index)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d+)Z)")),
        QRegularExpression(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z)")),
        QRegularExpression(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})[+-]\d{2}:\d{2})")),
        QRegularExpression(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2}))")),
    };
    return patterns[index];
}

} // namespace

const SafeDateParser &SafeDateParser::shared()
{
    static const SafeDateParser instance;
    return instance;
}

std::optional<QDateTime> SafeDateParser::parse(const std::optional<QString> &text) const
{
    if (!text || text->isEmpty())
        return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        const QRegularExpressionMatch match = isoPattern(i).match(*text);
        if (!match.hasMatch())
            continue;
        const auto year = decimal(match.captured(1));
        const auto month = decimal(match.captured(2));
        const auto day = decimal(match.captured(3));
        if (!year || !month || !day)
            return std::nullopt;
        int hour = 0, minute = 0, second = 0;
        if (match.lastCapturedIndex() >= 6) {
            hour = decimal(match.captured(4)).value_or(0);
            minute = decimal(match.captured(5)).value_or(0);
            second = decimal(match.captured(6)).value_or(0);
        }
        return fromComponents(*year, *month, *day, hour, minute, second, Qt::UTC);
    }
    return std::nullopt;
}

QString SafeDateParser::string(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

QString SafeDateParser::localDayString(const QDateTime &date)
{
    return date.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime SafeDateParser::localMoment(const QDate &date, const QTime &time)
{
    const QDateTime direct(date, time, Qt::LocalTime);
    if (direct.isValid() || !date.isValid() || !time.isValid())
        return direct;
    // In a gap: the last whole hour before it that the clocks show, then
    // forward by the wall-clock distance from there. That distance passes
    // in real time at the offset in force before the gap, so the result
    // lands as far past the gap's end as the reading lies past its start.
    const QDateTime wall(date, time, Qt::UTC);
    for (int hours = 1; hours <= 48; ++hours) {
        const QDateTime earlier = wall.addSecs(-3600 * hours);
        const QDateTime before(earlier.date(), earlier.time(), Qt::LocalTime);
        if (before.isValid())
            return before.addSecs(3600 * hours);
    }
    return direct;
}

std::optional<QDateTime> parseISO8601(const std::optional<QString> &text)
{
    return SafeDateParser::shared().parse(text);
}

QString formatISO8601(const QDateTime &date)
{
    return SafeDateParser::string(date);
}

std::optional<QDateTime> parseOrgDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString cleaned = *text;
    cleaned.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    cleaned.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    cleaned = cleaned.trimmed();

    // The optional word between date and time is the weekday name, in any
    // language; it must not start with a digit, or a bare "2024-03-05 14:30"
    // would take "14" for the weekday and lose its time of day.
    static const QRegularExpression pattern(
        QStringLiteral(R"(([0-9]{4})-([0-9]{2})-([0-9]{2})(?:\s+(?![0-9])\w+)?(?:\s+([0-9]{2}):([0-9]{2}))?)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(cleaned);
    if (!match.hasMatch())
        return std::nullopt;
    const auto year = decimal(match.captured(1));
    const auto month = decimal(match.captured(2));
    const auto day = decimal(match.captured(3));
    if (!year || !month || !day)
        return std::nullopt;
    int hour = 0, minute = 0;
    if (match.hasCaptured(4)) {
        hour = decimal(match.captured(4)).value_or(0);
        minute = decimal(match.captured(5)).value_or(0);
    }
    return fromComponents(*year, *month, *day, hour, minute, 0, Qt::LocalTime);
}
