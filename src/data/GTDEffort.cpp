/*
 * Converts between "h:mm" effort texts and a count of minutes. Parsing splits at colons, checks
 * both pieces strictly and rejects overflow; formatting leaves out a part that is zero.
 */
#include "data/GTDEffort.h"

#include <QStringList>

namespace {

std::optional<qint64> wholeNumber(const QString &piece)
{
    // Decimal digits with an optional leading sign; no spaces.
    int start = 0;
    if (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-')))
        start = 1;
    // Catches a lone sign, and empty text if it ever came in.
    if (start == piece.size())
        return std::nullopt;
    for (int i = start; i < piece.size(); ++i) {
        if (piece.at(i) < QLatin1Char('0') || piece.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok, 10);
    // Only digits are left by now, so this fails only for numbers beyond 64 bits.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> GTDEffort::parseToMinutes(const QString &text)
{
    // Empty pieces vanish, so ":1:30" still counts as two; "90" and "1:30:00" do not.
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const auto hours = wholeNumber(pieces.at(0));
    const auto minutes = wholeNumber(pieces.at(1));
    if (!hours || !minutes)
        return std::nullopt;
    // "1:30" gives 1 * 60 + 30 = 90. Minutes have no upper limit of 59: "1:90" gives 150.
    qint64 total = 0;
    if (__builtin_mul_overflow(*hours, qint64(60), &total)
        || __builtin_add_overflow(total, *minutes, &total))
        return std::nullopt;
    return total;
}

QString GTDEffort::formatMinutesDisplay(qint64 minutes)
{
    // 45 gives "45m", 120 gives "2h" and 90 gives "1h 30m".
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char('m');
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('h');
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + QLatin1Char('m');
}
