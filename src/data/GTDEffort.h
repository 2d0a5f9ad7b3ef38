#pragma once

#include <QString>

#include <optional>

// Effort texts of the org "Effort" property ("1:30") to minutes and back.
class GTDEffort
{
public:
    // "h:mm" as hours * 60 + minutes; exactly two decimal pieces (an optional
    // sign each) once empty pieces are dropped. Anything else gives nothing,
    // and so does a value too large for 64 bits.
    static std::optional<qint64> parseToMinutes(const QString &text);

    // "45m", "2h" or "1h 30m".
    static QString formatMinutesDisplay(qint64 minutes);
};
