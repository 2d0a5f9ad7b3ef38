#include "bridge/teams/TeamsDates.h"

#include "bridge/DateFormatters.h"

#include <QRegularExpression>

std::optional<QDateTime> TeamsDates::read(const QString &text)
{
    // The fraction is dropped first: the bridge's dates have whole seconds.
    static const QRegularExpression fraction(QStringLiteral("^(.{19})\\.\\d+(Z|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch match = fraction.match(text);
    if (match.hasMatch())
        return DateFormatters::parseIso8601(match.captured(1) + match.captured(2));
    return DateFormatters::parseIso8601(text);
}

QString TeamsDates::write(const QDateTime &dateTime)
{
    return DateFormatters::iso8601(dateTime);
}
