/*
 * Turns the repetition enums into localized words and joins those words into one phrase. Each
 * lookup is a switch with no default case, so a value that matches no enumerator reaches the
 * return after it. summary() builds on displayName(), pluralName() and the two shortName()
 * overloads, so a change of wording or case in one of them shows in the phrase as well.
 */
#include "kit/RepeatTexts.h"

#include "base/L.h"

QString RepeatTexts::displayName(RepeatFrequency frequency)
{
    switch (frequency) {
    case RepeatFrequency::daily: return L::Datetime::day();
    case RepeatFrequency::weekly: return L::Datetime::week();
    case RepeatFrequency::monthly: return L::Datetime::month();
    case RepeatFrequency::yearly: return L::Datetime::year();
    }
    // Both frequency lookups fall back to the weekly unit, so singular and plural stay in step for
    // an unlisted value.
    return L::Datetime::week();
}

QString RepeatTexts::pluralName(RepeatFrequency frequency)
{
    switch (frequency) {
    case RepeatFrequency::daily: return L::Datetime::days();
    case RepeatFrequency::weekly: return L::Datetime::weeks();
    case RepeatFrequency::monthly: return L::Datetime::months();
    case RepeatFrequency::yearly: return L::Datetime::years();
    }
    return L::Datetime::weeks();
}

QString RepeatTexts::displayName(RepeatFromDate fromDate)
{
    switch (fromDate) {
    case RepeatFromDate::scheduled: return L::Repeat::scheduledDate();
    case RepeatFromDate::deadline: return L::Repeat::deadline();
    case RepeatFromDate::completion: return L::Repeat::completion();
    }
    return L::Repeat::scheduledDate();
}

QString RepeatTexts::shortName(RepeatFromDate fromDate)
{
    switch (fromDate) {
    case RepeatFromDate::scheduled: return L::Repeat::sched();
    case RepeatFromDate::deadline: return L::Repeat::due();
    case RepeatFromDate::completion: return L::Repeat::done();
    }
    return L::Repeat::sched();
}

QString RepeatTexts::shortName(RepeatWeekday weekday)
{
    switch (weekday) {
    case RepeatWeekday::sunday: return L::Weekday::sunShort();
    case RepeatWeekday::monday: return L::Weekday::monShort();
    case RepeatWeekday::tuesday: return L::Weekday::tueShort();
    case RepeatWeekday::wednesday: return L::Weekday::wedShort();
    case RepeatWeekday::thursday: return L::Weekday::thuShort();
    case RepeatWeekday::friday: return L::Weekday::friShort();
    case RepeatWeekday::saturday: return L::Weekday::satShort();
    }
    // A weekday has no fallback day: an unlisted value gives empty text, here and in
    // singleLetter().
    return QString();
}

QString RepeatTexts::singleLetter(RepeatWeekday weekday)
{
    switch (weekday) {
    case RepeatWeekday::sunday: return L::Weekday::sunLetter();
    case RepeatWeekday::monday: return L::Weekday::monLetter();
    case RepeatWeekday::tuesday: return L::Weekday::tueLetter();
    case RepeatWeekday::wednesday: return L::Weekday::wedLetter();
    case RepeatWeekday::thursday: return L::Weekday::thuLetter();
    case RepeatWeekday::friday: return L::Weekday::friLetter();
    case RepeatWeekday::saturday: return L::Weekday::satLetter();
    }
    return QString();
}

QString RepeatTexts::summary(const RepeatSettings &settings)
{
    if (!settings.enabled)
        return QString();
    QString text = L::Filter::every() + QLatin1Char(' ');
    // An interval of 1, and also 0 or a negative one, drops the number and takes the singular; 3
    // with a daily frequency gives the number 3 and the plural.
    if (settings.interval < 2)
        text += displayName(settings.frequency).toLower();
    else
        text += QString::number(settings.interval) + QLatin1Char(' ') + pluralName(settings.frequency).toLower();
    // The weekday is optional and is tested before it is dereferenced. One that is set alongside
    // another frequency is left out. Its short name keeps its own case, unlike the lowercased
    // words around it.
    if (settings.frequency == RepeatFrequency::weekly && settings.weekday)
        text += QLatin1Char(' ') + L::Filter::on().toLower() + QLatin1Char(' ') + shortName(*settings.weekday);
    text += QLatin1Char(' ') + L::Filter::from().toLower() + QLatin1Char(' ') + shortName(settings.fromDate);
    return text;
}
