/*
 * Converts repeat units to their raw texts and back. The way back compares against the forward
 * texts of the listed cases, so a new unit has to be added both to the switch and to
 * recurrenceFrequencyAllCases.
 */
#include "clarify/RecurrenceFrequency.h"

QString recurrenceFrequencyRawValue(RecurrenceFrequency frequency)
{
    switch (frequency) {
    case RecurrenceFrequency::daily:
        return QStringLiteral("Daily");
    case RecurrenceFrequency::weekly:
        return QStringLiteral("Weekly");
    case RecurrenceFrequency::monthly:
        return QStringLiteral("Monthly");
    case RecurrenceFrequency::yearly:
        return QStringLiteral("Yearly");
    }
    return QString();
}

QList<RecurrenceFrequency> recurrenceFrequencyAllCases()
{
    return {RecurrenceFrequency::daily, RecurrenceFrequency::weekly, RecurrenceFrequency::monthly,
            RecurrenceFrequency::yearly};
}

std::optional<RecurrenceFrequency> recurrenceFrequencyFromRawValue(const QString &rawValue)
{
    for (RecurrenceFrequency f : recurrenceFrequencyAllCases()) {
        // The comparison is case-sensitive: "Daily" is found, "daily" gives none.
        if (recurrenceFrequencyRawValue(f) == rawValue)
            return f;
    }
    return std::nullopt;
}
