#pragma once

#include <QList>
#include <QString>

#include <optional>

// The repeat unit of the scheduling popover's repeat controls; the raw
// values are capitalised ("Daily").
enum class RecurrenceFrequency { daily, weekly, monthly, yearly };

QString recurrenceFrequencyRawValue(RecurrenceFrequency frequency);
std::optional<RecurrenceFrequency> recurrenceFrequencyFromRawValue(const QString &rawValue);
QList<RecurrenceFrequency> recurrenceFrequencyAllCases();
