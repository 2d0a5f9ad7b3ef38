#pragma once

#include <QString>

// Writes a calendars root of generated events, one .ics file per event as
// vdirsyncer keeps them: mostly single timed events with a TZID and the
// VTIMEZONE block that exports carry, some all-day events and some weekly
// or daily series with exceptions, spread over a year before and after today.
class CalendarTreeGenerator
{
public:
    struct Result
    {
        int events = 0;
        int recurring = 0;
        qint64 bytes = 0;
    };

    static Result generate(const QString &root, int events);
};
