/*
 * Reads the values of a VTODO's RDATE lines once, in the constructor, and answers from that list
 * afterwards. keep rewrites the RDATEs of an edited document with the values on one side of an
 * instance, and namesOneBefore matches an override to an added occurrence on the early side. Both
 * rely on isBefore, which gives no answer where either time is unreadable.
 */
#include "bridge/ReminderAddedDates.h"

#include "bridge/IcsZoneResolver.h"
#include "bridge/ReminderOccurrences.h"

ReminderAddedDates::ReminderAddedDates(const IcsDocument &document, int todo)
{
    IcsZoneResolver zones(document);
    for (int line : document.properties(todo, "RDATE")) {
        const IcsProperty &property = document.property(line);
        for (const QByteArray &text : property.value.trimmed().split(',')) {
            // The copy carries the line's parameters, so a single value is read just as the whole
            // line would be.
            IcsProperty one = property;
            one.value = text;
            m_added.append(Added{line, property, text, IcsDateTime::read(one, zones)});
        }
    }
}

std::optional<bool> ReminderAddedDates::isBefore(const Added &added, const IcsDateTime &at)
{
    if (!added.value.valid || !at.valid)
        return std::nullopt;
    return ReminderOccurrences::compare(added.value, at) < 0;
}

void ReminderAddedDates::keep(IcsDocument &edited, int todo, const IcsDateTime &at, bool before) const
{
    if (m_added.isEmpty() || !at.valid)
        return;
    edited.removeProperty(todo, "RDATE");
    QList<QByteArray> kept;
    for (qsizetype i = 0; i < m_added.size(); ++i) {
        const std::optional<bool> early = isBefore(m_added.at(i), at);
        if (!early || *early == before)
            kept.append(m_added.at(i).text);
        // Values are gathered per source line and written out once the next value has another line
        // number, so a line's parameters stay with its own values. A line with nothing kept is not
        // written back.
        const bool lineEnds = i + 1 == m_added.size() || m_added.at(i + 1).line != m_added.at(i).line;
        if (lineEnds && !kept.isEmpty()) {
            edited.addProperty(todo, m_added.at(i).property.lineWithValue(kept.join(',')));
            kept.clear();
        }
    }
}

bool ReminderAddedDates::namesOneBefore(const IcsDateTime &recurrenceId, const IcsDateTime &at) const
{
    for (const Added &added : m_added)
        if (isBefore(added, at).value_or(false) && ReminderOccurrences::compare(recurrenceId, added.value) == 0)
            return true;
    return false;
}
