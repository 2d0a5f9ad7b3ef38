/*
 * Pins down how RepeatSettings turns into RECUR properties and JSON and back, mostly through
 * tables whose values repeat() builds. Reading properties is forgiving: a part that is missing or
 * unreadable falls back to its default. Reading JSON is strict: a missing required field or a
 * weekday out of range gives no value at all. Writing properties drops what does not apply, so
 * that round trip can lose fields, while the JSON form keeps them.
 */
#include "data/RepeatSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using Props = QMap<QString, QString>;

// Sets all five fields, so an expected value built here does not lean on the defaults of
// RepeatSettings. Leaving out the weekday means that none is expected.
RepeatSettings repeat(bool enabled, RepeatFrequency frequency, qint64 interval, RepeatFromDate from,
                      std::optional<RepeatWeekday> weekday = std::nullopt)
{
    RepeatSettings s;
    s.enabled = enabled;
    s.frequency = frequency;
    s.interval = interval;
    s.fromDate = from;
    s.weekday = weekday;
    return s;
}

// These defaults are also what the reading tests expect for a missing or unreadable property, so
// changing one here changes the results of fromProperties as well.
TEST(RepeatSettings, DefaultValueRepeatsNothing)
{
    const RepeatSettings s;
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.frequency, RepeatFrequency::weekly);
    EXPECT_EQ(s.interval, 1);
    EXPECT_EQ(s.fromDate, RepeatFromDate::scheduled);
    EXPECT_FALSE(s.weekday.has_value());
}

// RECUR_FROM is written whenever the repetition is on, even for the default "scheduled". The
// interval is written only above 1, so 1, 0 and -4 leave it out while 3 and 12 stay. The weekday
// is written only for a weekly repetition: monthly with interval 3 and monday gives RECUR,
// RECUR_FROM and RECUR_INTERVAL, but no RECUR_DAY. A repetition that is off writes an empty map,
// whatever its other fields hold.
TEST(RepeatSettings, ToPropertiesWritesOnlyWhatApplies)
{
    struct Case
    {
        RepeatSettings settings;
        Props expected;
    };
    const Case cases[] = {
        {repeat(false, RepeatFrequency::daily, 5, RepeatFromDate::deadline, RepeatWeekday::monday), {}},
        {repeat(true, RepeatFrequency::weekly, 1, RepeatFromDate::scheduled, RepeatWeekday::monday),
         {{"RECUR", "weekly"}, {"RECUR_FROM", "scheduled"}, {"RECUR_DAY", "monday"}}},
        {repeat(true, RepeatFrequency::monthly, 3, RepeatFromDate::deadline, RepeatWeekday::monday),
         {{"RECUR", "monthly"}, {"RECUR_FROM", "deadline"}, {"RECUR_INTERVAL", "3"}}},
        {repeat(true, RepeatFrequency::daily, 0, RepeatFromDate::completion),
         {{"RECUR", "daily"}, {"RECUR_FROM", "completion"}}},
        {repeat(true, RepeatFrequency::yearly, -4, RepeatFromDate::scheduled),
         {{"RECUR", "yearly"}, {"RECUR_FROM", "scheduled"}}},
        {repeat(true, RepeatFrequency::weekly, 12, RepeatFromDate::completion, RepeatWeekday::friday),
         {{"RECUR", "weekly"}, {"RECUR_FROM", "completion"}, {"RECUR_INTERVAL", "12"}, {"RECUR_DAY", "friday"}}},
    };
    for (const Case &c : cases) {
        const Props written = c.settings.toProperties();
        EXPECT_EQ(written, c.expected) << c.settings.toJson().size();
        // A property that does not apply must be left out, not written with an empty value.
        for (const QString &value : written)
            EXPECT_FALSE(value.isEmpty());
    }
}

// RECUR alone decides whether the repetition is on. Missing, empty or not text gives the default
// value; other text turns it on, and an unknown word such as "fortnightly" is read as weekly. Each
// remaining property falls back on its own, so a bad weekday does not cost the base date read
// beside it.
TEST(RepeatSettings, FromPropertiesReadsTextValuesOnly)
{
    struct Case
    {
        const char *name;
        QJsonObject properties;
        RepeatSettings expected;
    };
    const RepeatSettings off;
    // The interval must be a whole number from end to end: "2.5", " 2" and "+" give 1, while "+4"
    // gives 4. A negative one is kept as read, so "-2" stays -2. The twenty nines do not fit in 64
    // bits and give 1, not the largest number that would fit. A weekday is kept for a monthly
    // repetition here, although toProperties would not write it.
    const Case cases[] = {
        {"empty map", {}, off},
        {"RECUR not text", {{"RECUR", 3}}, off},
        {"empty RECUR is off", {{"RECUR", ""}, {"RECUR_FROM", ""}, {"RECUR_INTERVAL", ""}, {"RECUR_DAY", ""}}, off},
        {"mixed case",
         {{"RECUR", "WEEKLY"}, {"RECUR_FROM", "Completion"}, {"RECUR_DAY", "Friday"}, {"RECUR_INTERVAL", "2"}},
         repeat(true, RepeatFrequency::weekly, 2, RepeatFromDate::completion, RepeatWeekday::friday)},
        {"unknown frequency", {{"RECUR", "fortnightly"}}, repeat(true, RepeatFrequency::weekly, 1, RepeatFromDate::scheduled)},
        {"MoNtHlY", {{"RECUR", "MoNtHlY"}}, repeat(true, RepeatFrequency::monthly, 1, RepeatFromDate::scheduled)},
        {"interval 2.5", {{"RECUR", "daily"}, {"RECUR_INTERVAL", "2.5"}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"interval word", {{"RECUR", "daily"}, {"RECUR_INTERVAL", "two"}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"interval leading blank", {{"RECUR", "daily"}, {"RECUR_INTERVAL", " 2"}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"interval empty", {{"RECUR", "daily"}, {"RECUR_INTERVAL", ""}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"interval sign only", {{"RECUR", "daily"}, {"RECUR_INTERVAL", "+"}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"interval +4", {{"RECUR", "daily"}, {"RECUR_INTERVAL", "+4"}}, repeat(true, RepeatFrequency::daily, 4, RepeatFromDate::scheduled)},
        {"interval -2", {{"RECUR", "daily"}, {"RECUR_INTERVAL", "-2"}}, repeat(true, RepeatFrequency::daily, -2, RepeatFromDate::scheduled)},
        {"interval beyond 64 bits", {{"RECUR", "daily"}, {"RECUR_INTERVAL", "99999999999999999999"}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"interval as number", {{"RECUR", "daily"}, {"RECUR_INTERVAL", 3}}, repeat(true, RepeatFrequency::daily, 1, RepeatFromDate::scheduled)},
        {"day thu", {{"RECUR", "weekly"}, {"RECUR_DAY", "thu"}, {"RECUR_FROM", "deadline"}}, repeat(true, RepeatFrequency::weekly, 1, RepeatFromDate::deadline)},
        {"unknown base date", {{"RECUR", "weekly"}, {"RECUR_FROM", "start"}, {"RECUR_DAY", "MONDAY"}}, repeat(true, RepeatFrequency::weekly, 1, RepeatFromDate::scheduled, RepeatWeekday::monday)},
        {"day kept for monthly", {{"RECUR", "monthly"}, {"RECUR_DAY", "sunday"}}, repeat(true, RepeatFrequency::monthly, 1, RepeatFromDate::scheduled, RepeatWeekday::sunday)},
        {"day as list", {{"RECUR", "weekly"}, {"RECUR_DAY", QJsonArray{"monday"}}}, repeat(true, RepeatFrequency::weekly, 1, RepeatFromDate::scheduled)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepeatSettings::fromProperties(c.properties), c.expected) << c.name;
}

// The overload for a text map must agree with the one for a JSON object, including the
// indifference to case and the default value for an empty map.
TEST(RepeatSettings, TextMapReadsLikeTheJsonObject)
{
    const Props props{{"RECUR", "Weekly"}, {"RECUR_FROM", "DEADLINE"}, {"RECUR_INTERVAL", "3"}, {"RECUR_DAY", "tuesday"}};
    EXPECT_EQ(RepeatSettings::fromProperties(props),
              repeat(true, RepeatFrequency::weekly, 3, RepeatFromDate::deadline, RepeatWeekday::tuesday));
    EXPECT_EQ(RepeatSettings::fromProperties(Props{}), RepeatSettings());
}

// The settings hold no repetition, or one of the four frequencies; another
// RECUR word (an hourly repeater halvornd reports) is not one of them.
TEST(RepeatSettings, CanHoldOnlyItsOwnFrequencies)
{
    // A RECUR that is empty or not text counts as no repetition and can be held. "hourly" and
    // "fortnightly" cannot, although fromProperties reads "fortnightly" as a plain weekly
    // repetition; canHold is what tells the two apart.
    const struct
    {
        QJsonValue recur;
        bool holds;
    } cases[] = {
        {QJsonValue(), true},          {QJsonValue(""), true},      {QJsonValue("daily"), true},
        {QJsonValue("YEARLY"), true},  {QJsonValue(3), true},       {QJsonValue("hourly"), false},
        {QJsonValue("fortnightly"), false},
    };
    for (const auto &c : cases) {
        // The trace is empty for a RECUR that is not text as well as for an empty one, so a
        // failure there does not say which of those rows it was.
        SCOPED_TRACE(c.recur.toString().toStdString());
        QJsonObject props{{"RECUR_INTERVAL", "4"}};
        if (!c.recur.isUndefined())
            props.insert("RECUR", c.recur);
        EXPECT_EQ(RepeatSettings::canHold(props), c.holds);
    }
}

TEST(RepeatSettings, PropertiesRoundTripLosesOnlyWhatIsNotWritten)
{
    struct Case
    {
        RepeatSettings in;
        RepeatSettings out;
    };
    // What toProperties leaves out comes back as the default. The repetition that is off loses
    // daily, 4, deadline and monday together, the monthly one loses its monday, and the yearly
    // interval 0 returns as 1.
    const Case cases[] = {
        {repeat(true, RepeatFrequency::weekly, 2, RepeatFromDate::completion, RepeatWeekday::friday),
         repeat(true, RepeatFrequency::weekly, 2, RepeatFromDate::completion, RepeatWeekday::friday)},
        {repeat(false, RepeatFrequency::daily, 4, RepeatFromDate::deadline, RepeatWeekday::monday), RepeatSettings()},
        {repeat(true, RepeatFrequency::monthly, 1, RepeatFromDate::scheduled, RepeatWeekday::monday),
         repeat(true, RepeatFrequency::monthly, 1, RepeatFromDate::scheduled)},
        {repeat(true, RepeatFrequency::yearly, 0, RepeatFromDate::deadline),
         repeat(true, RepeatFrequency::yearly, 1, RepeatFromDate::deadline)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepeatSettings::fromProperties(c.in.toProperties()), c.out);
}

TEST(RepeatSettings, JsonFormKeepsEveryFieldAndRequiresTheFirstFour)
{
    // Saturday is 6 because weekdays are numbered from sunday as 0. The frequency and the base
    // date are stored as words.
    const RepeatSettings value = repeat(true, RepeatFrequency::weekly, 3, RepeatFromDate::deadline, RepeatWeekday::saturday);
    const QJsonObject json = value.toJson();
    EXPECT_EQ(json.value("frequency").toString(), "weekly");
    EXPECT_EQ(json.value("fromDate").toString(), "deadline");
    EXPECT_EQ(json.value("weekday").toInt(), 6);
    // fromJson returns an optional, and an empty one never equals a value, so a failed reading
    // fails this check too.
    EXPECT_EQ(RepeatSettings::fromJson(json), value);
    // Without a weekday the key is absent, which is why fromJson requires only the other four.
    EXPECT_FALSE(RepeatSettings().toJson().contains("weekday"));
    EXPECT_EQ(RepeatSettings::fromJson(RepeatSettings().toJson()), RepeatSettings());

    for (const char *key : {"enabled", "frequency", "interval", "fromDate"}) {
        // Each round starts from a fresh copy, so exactly one key is missing at a time.
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_FALSE(RepeatSettings::fromJson(missing).has_value()) << key;
    }
    QJsonObject badDay = json;
    // 7 is the first number past saturday. It is refused, not wrapped round to sunday.
    badDay.insert("weekday", 7);
    EXPECT_FALSE(RepeatSettings::fromJson(badDay).has_value());
}

TEST(RepeatSettings, EnumerationsListTheirCasesAndReadRawValues)
{
    EXPECT_EQ(repeatFrequencyAllCases().size(), 4);
    EXPECT_EQ(repeatFrequencyAllCases().first(), RepeatFrequency::daily);
    EXPECT_EQ(repeatFrequencyFromRawValue("yearly"), RepeatFrequency::yearly);
    // Raw values must match in case, unlike the words that fromProperties reads.
    EXPECT_FALSE(repeatFrequencyFromRawValue("Yearly").has_value());
    EXPECT_EQ(repeatFromDateAllCases().last(), RepeatFromDate::completion);
    EXPECT_FALSE(repeatFromDateFromRawValue("due").has_value());
    EXPECT_EQ(repeatWeekdayAllCases().first(), RepeatWeekday::sunday);
    EXPECT_EQ(repeatWeekdayFromRawValue(0), RepeatWeekday::sunday);
    EXPECT_FALSE(repeatWeekdayFromRawValue(7).has_value());
    // The daemon's weekday words are read in either case, but only as whole names: a leading
    // blank, a short form or a number gives nothing.
    EXPECT_EQ(repeatWeekdayFromDaemonValue("MONDAY"), RepeatWeekday::monday);
    for (const char *text : {" monday", "mon", "1", ""})
        EXPECT_FALSE(repeatWeekdayFromDaemonValue(text).has_value()) << text;
}

} // namespace
