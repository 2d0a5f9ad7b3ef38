#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Parsing and formatting of the date texts found in halvornd's replies.
//
// parse() reads ISO 8601 date-times and plain dates by pattern and digit
// groups, always as UTC: the fraction and an offset are matched but ignored,
// and a plain date is midnight UTC. string() writes the UTC form
// "yyyy-MM-ddTHH:mm:ssZ" that halvorn-bridge accepts.
class SafeDateParser
{
public:
    static const SafeDateParser &shared();

    std::optional<QDateTime> parse(const std::optional<QString> &text) const;
    static QString string(const QDateTime &date);

    // "yyyy-MM-dd" of the given moment in the current time zone: the form
    // in which task dates travel to halvornd.
    static QString localDayString(const QDateTime &date);

    // The moment a wall-clock reading names in the current time zone. A
    // reading that the clocks skip (a daylight-saving gap) moves forward by
    // the length of the gap, as a calendar does: 02:30 on a night when 02:00
    // becomes 03:00 is 03:30. Invalid when the date is.
    static QDateTime localMoment(const QDate &date, const QTime &time);
};

std::optional<QDateTime> parseISO8601(const std::optional<QString> &text);
QString formatISO8601(const QDateTime &date);

// Org timestamps ("<2024-03-05 Tue 14:30>", "[2024-03-05 Tue]", a bare date)
// in the current time zone; a timestamp without a time is local midnight, or
// the first moment of the day where the clocks skip midnight.
std::optional<QDateTime> parseOrgDate(const std::optional<QString> &text);
