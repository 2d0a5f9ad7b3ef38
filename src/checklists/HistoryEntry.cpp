/*
 * Reads a finished run from JSON and turns its length and completion rate into values fit for
 * display.
 */
#include "checklists/HistoryEntry.h"

#include "checklists/ChecklistJson.h"

#include <cmath>

HistoryEntry HistoryEntry::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    HistoryEntry h;
    h.sessionId = text(object, QStringLiteral("session_id"));
    // The id is derived from sessionId, so that field has to be read first.
    h.id = identity(h.sessionId);
    h.startedAt = requiredDate(object, QStringLiteral("started_at"));
    h.completedAt = requiredDate(object, QStringLiteral("completed_at"));
    h.durationMinutes = integer(object, QStringLiteral("duration_minutes"));
    h.completionRate = number(object, QStringLiteral("completion_rate"));
    h.archived = flag(object, QStringLiteral("archived"));
    return h;
}

QString HistoryEntry::formatDuration(qint64 minutes)
{
    // 125 minutes is 2 hours with 5 over and gives "2h 5m", while 120 leaves no rest and gives
    // "2h". Negative counts also stay in minutes.
    if (minutes <= 59)
        return QString::number(minutes) + QLatin1Char('m');
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest != 0)
        return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + QLatin1Char('m');
    return QString::number(hours) + QLatin1Char('h');
}

QString HistoryEntry::formattedDuration() const
{
    return formatDuration(durationMinutes);
}

std::optional<qint64> HistoryEntry::completionPercent() const
{
    const double percent = std::trunc(completionRate * 100.0);
    // Casting a double outside the range of qint64 is undefined, so NaN, infinities and such
    // values give none. The upper bound itself is excluded because qint64 ends one below it.
    if (!std::isfinite(percent) || percent < -9223372036854775808.0 || percent >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(percent);
}
