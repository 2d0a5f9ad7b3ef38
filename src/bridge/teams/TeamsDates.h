#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Microsoft Graph's date-times: "2024-05-01T10:20:30.1234567Z" or with a
// "+HH:MM" offset; the fraction of a second may be missing. Dates are
// written back in the bridge's form, whole seconds in UTC.
class TeamsDates
{
public:
    static std::optional<QDateTime> read(const QString &text);
    static QString write(const QDateTime &dateTime);
};
