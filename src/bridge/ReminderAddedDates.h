#pragma once

#include "bridge/IcsDateTime.h"
#include "bridge/IcsDocument.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The occurrences a recurring VTODO adds to its rule by RDATE, each value
// as written (in its line's form) and as read. When a completion splits a
// series into the part it leaves and the part that goes on, each added
// occurrence, and the override that changes it, stays with the part that
// holds its date: those before the series' next instance with the part
// left, the others with the part that goes on.
class ReminderAddedDates
{
public:
    ReminderAddedDates(const IcsDocument &document, int todo);

    // Keeps in the VTODO `todo` of `edited` (a copy of the document, or the
    // document itself) the values before the instance `at` (`before`), or
    // those from it on. A value that cannot be read lies nowhere: it stays
    // on both sides. Nothing changes where `at` is not valid.
    void keep(IcsDocument &edited, int todo, const IcsDateTime &at, bool before) const;
    // Whether a RECURRENCE-ID names an added occurrence before the instance `at`.
    bool namesOneBefore(const IcsDateTime &recurrenceId, const IcsDateTime &at) const;

private:
    struct Added
    {
        int line = -1;
        IcsProperty property;
        QByteArray text;
        IcsDateTime value;
    };

    static std::optional<bool> isBefore(const Added &added, const IcsDateTime &at);

    QList<Added> m_added;
};
