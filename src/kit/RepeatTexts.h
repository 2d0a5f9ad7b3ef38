#pragma once

#include "data/RepeatSettings.h"

#include <QString>

// The localized texts of a task's repetition: the names of its frequency,
// base date and weekday, and the one-line summary ("Every 2 weeks on Fri
// from done") shown beside the repeat picker.
class RepeatTexts
{
public:
    static QString displayName(RepeatFrequency frequency);
    static QString pluralName(RepeatFrequency frequency);
    static QString displayName(RepeatFromDate fromDate);
    static QString shortName(RepeatFromDate fromDate);
    static QString shortName(RepeatWeekday weekday);
    static QString singleLetter(RepeatWeekday weekday);
    // Empty while repetition is off.
    static QString summary(const RepeatSettings &settings);
};
