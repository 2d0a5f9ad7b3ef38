#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The event (or, failing that, the to-do) of an iCalendar object, read with
// libical, so folded lines, parameters and escapes are handled.
struct ICalendarItem {
    QString summary;
    QString uid;
    // DTSTART's value as written ("20240301T093000", "20240301"), without
    // any time-zone conversion; empty when there is none.
    QString startValue;

    // "yyyy-MM-dd" of the start as written; empty when the value is shorter
    // than a date.
    QString startDateTag() const;
};

class ICalendarReader
{
public:
    // Largest calendar text read from a dropped file.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // Nothing when the text holds no VEVENT or VTODO.
    static std::optional<ICalendarItem> read(const QByteArray &text);
};
