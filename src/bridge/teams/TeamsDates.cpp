#include "bridge/teams/TeamsDates.h"

#include "bridge/DateFormatters.h"

#include <QRegularExpression>

std::optional<QDateTime> TeamsDates::read(const QString &text)
{
    // Graph writes a fraction of a second; a date without one is not read.
    // The fraction is dropped: the bridge's dates have whole seconds.
    static const QRegularExpression fraction(QStringLiteral("^(.{19})\\.\\d+(Z|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch match = fraction.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return DateFormatters::parseIso8601(match.captured(1) + match.captured(2));
}

QString TeamsDates::write(const QDateTime &dateTime)
{
    return DateFormatters::iso8601(dateTime);
}
