#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads the date texts of halvornd's index rows. The first form that fits
// wins: an RFC 3339 date-time with a fraction of a second, one without,
// "yyyy-MM-dd HH:mm:ss" in local time, and the first ten characters as a
// local "yyyy-MM-dd" (midnight of that day). Anything else is no date.
class IndexDateText
{
public:
    static std::optional<QDateTime> parse(const std::optional<QString> &text);
};
