/*
 * Checks the repeat picker and the one-line summary that describes its settings. The summary is
 * tested on plain RepeatSettings values; the picker tests put settings in, work its child widgets
 * as a user would, and compare what settings(), the settingsChanged signal and the summary label
 * then say. The widgets are reached by object name, so those names are part of what the tests rely
 * on. A rule runs through the cases: fields that do not apply at the moment are hidden or left out
 * of the text, but their values are kept.
 */
#include "kit/NamedColor.h"
#include "kit/RepeatPickerView.h"
#include "kit/RepeatTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds settings that are switched on. The weekday may be left out, which gives a weekly rule
// with no day chosen.
RepeatSettings repeatOn(RepeatFrequency frequency, qint64 interval, RepeatFromDate from,
                        std::optional<RepeatWeekday> weekday = std::nullopt)
{
    RepeatSettings s;
    s.enabled = true;
    s.frequency = frequency;
    s.interval = interval;
    s.fromDate = from;
    s.weekday = weekday;
    return s;
}

// Looks up a descendant by type and object name. A name or widget type changed in the picker shows
// up here as a failure that prints the name.
template <typename T>
T *child(QWidget &view, const char *name)
{
    T *found = view.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(RepeatTexts, SummaryReadsAsOneLine)
{
    struct Case
    {
        RepeatSettings settings;
        const char *expected;
    };
    // Each field is filled but repetition is off, so the empty text expected below can only come
    // from the enabled flag.
    RepeatSettings offWithFields = repeatOn(RepeatFrequency::daily, 3, RepeatFromDate::deadline, RepeatWeekday::monday);
    offWithFields.enabled = false;
    // The weekday is named for weekly rules only: the yearly row carries Monday and its text
    // leaves it out. An interval of 0 reads like 1, "Every day", without a number.
    const Case cases[] = {
        {repeatOn(RepeatFrequency::daily, 1, RepeatFromDate::scheduled), "Every day from sched"},
        {repeatOn(RepeatFrequency::weekly, 1, RepeatFromDate::scheduled, RepeatWeekday::monday), "Every week on Mon from sched"},
        {repeatOn(RepeatFrequency::weekly, 2, RepeatFromDate::completion, RepeatWeekday::friday), "Every 2 weeks on Fri from done"},
        {repeatOn(RepeatFrequency::monthly, 3, RepeatFromDate::deadline), "Every 3 months from due"},
        {repeatOn(RepeatFrequency::yearly, 1, RepeatFromDate::scheduled, RepeatWeekday::monday), "Every year from sched"},
        {repeatOn(RepeatFrequency::daily, 0, RepeatFromDate::completion), "Every day from done"},
        {offWithFields, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepeatTexts::summary(c.settings), QString::fromUtf8(c.expected));
}

TEST(RepeatPickerView, TurningRepetitionOffHidesTheRowsAndKeepsTheFields)
{
    RepeatPickerView picker(false);
    const RepeatSettings start = repeatOn(RepeatFrequency::weekly, 2, RepeatFromDate::completion, RepeatWeekday::friday);
    picker.setSettings(start);
    // A child of a window that is not shown reports isVisible() as false, so the picker must be
    // shown before the checks on its rows mean anything.
    picker.show();
    // Connected after setSettings, so the list holds just the edits made by the clicks below.
    QList<RepeatSettings> emitted;
    QObject::connect(&picker, &RepeatPickerView::settingsChanged, [&](const RepeatSettings &s) { emitted.append(s); });

    auto *details = child<QWidget>(picker, "repeatDetails");
    auto *summary = child<QLabel>(picker, "repeatSummary");
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(summary->text(), "Every 2 weeks on Fri from done");

    child<QCheckBox>(picker, "repeatEnabled")->click();
    EXPECT_FALSE(details->isVisible());
    // One click must give one signal. It carries the frequency, interval, date and weekday
    // unchanged, with enabled alone turned false.
    ASSERT_EQ(emitted.size(), 1);
    RepeatSettings expectedOff = start;
    expectedOff.enabled = false;
    EXPECT_EQ(emitted.last(), expectedOff);

    // Switching on again brings back the earlier rule, not the defaults.
    child<QCheckBox>(picker, "repeatEnabled")->click();
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(picker.settings(), start);
    // Day buttons are numbered 0 to 6 with Monday as 1, so Friday is 5.
    EXPECT_TRUE(child<QToolButton>(picker, "repeatDay5")->isChecked());
}

TEST(RepeatPickerView, WeekdayRowFollowsTheFrequencyAndKeepsTheDay)
{
    RepeatPickerView picker(false);
    // Weekly without a weekday: the row is shown, yet no day may be picked on the user's behalf.
    picker.setSettings(repeatOn(RepeatFrequency::weekly, 1, RepeatFromDate::scheduled));
    picker.show();
    auto *row = child<QWidget>(picker, "repeatWeekdayRow");
    EXPECT_TRUE(row->isVisible());
    for (int day = 0; day < 7; ++day)
        EXPECT_FALSE(child<QToolButton>(picker, QStringLiteral("repeatDay%1").arg(day).toLatin1().constData())->isChecked());
    EXPECT_EQ(child<QLabel>(picker, "repeatSummary")->text(), "Every week from sched");

    auto *monday = child<QToolButton>(picker, "repeatDay1");
    monday->click();
    EXPECT_EQ(picker.settings().weekday, RepeatWeekday::monday);
    // A checkable button would normally come unchecked on a second click; here the day must
    // survive it.
    monday->click(); // the chosen day stays chosen
    EXPECT_EQ(picker.settings().weekday, RepeatWeekday::monday);
    EXPECT_TRUE(monday->isChecked());

    auto *frequency = child<QComboBox>(picker, "repeatFrequency");
    // findData finds the entry by its enum value, so the test does not depend on the order of the
    // entries or on their text.
    frequency->setCurrentIndex(frequency->findData(static_cast<int>(RepeatFrequency::monthly)));
    EXPECT_FALSE(row->isVisible());
    // The day stays in the settings while its row is hidden and the summary omits it. That is what
    // lets the switch back to weekly show Monday checked again.
    EXPECT_EQ(picker.settings().weekday, RepeatWeekday::monday);
    EXPECT_EQ(child<QLabel>(picker, "repeatSummary")->text(), "Every month from sched");

    frequency->setCurrentIndex(frequency->findData(static_cast<int>(RepeatFrequency::weekly)));
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(monday->isChecked());

    auto *from = child<QComboBox>(picker, "repeatFromDate");
    from->setCurrentIndex(from->findData(static_cast<int>(RepeatFromDate::deadline)));
    EXPECT_EQ(picker.settings().fromDate, RepeatFromDate::deadline);
}

TEST(RepeatPickerView, UnitNamesArePluralForAnyIntervalButOne)
{
    RepeatPickerView picker(false);
    picker.setSettings(repeatOn(RepeatFrequency::daily, 1, RepeatFromDate::scheduled));
    picker.show();
    auto *frequency = child<QComboBox>(picker, "repeatFrequency");
    auto *interval = child<QSpinBox>(picker, "repeatInterval");
    // Reads the entries afresh at each call, because their texts change with the interval.
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < frequency->count(); ++i)
            out << frequency->itemText(i);
        return out;
    };
    EXPECT_EQ(names(), QStringList({"Day", "Week", "Month", "Year"}));

    interval->setValue(2);
    EXPECT_EQ(names(), QStringList({"Days", "Weeks", "Months", "Years"}));
    EXPECT_EQ(child<QLabel>(picker, "repeatSummary")->text(), "Every 2 days from sched");

    // Zero is stored as 0 and takes the plural unit names, while the summary still reads as for
    // one: "Days" in the list, but "Every day from sched" in the text.
    interval->setValue(0);
    EXPECT_EQ(picker.settings().interval, 0);
    EXPECT_EQ(names(), QStringList({"Days", "Weeks", "Months", "Years"}));
    EXPECT_EQ(child<QLabel>(picker, "repeatSummary")->text(), "Every day from sched");

    interval->setValue(-3); // taken as typed
    EXPECT_EQ(picker.settings().interval, -3);
}

TEST(RepeatPickerView, CompactLayoutShowsTheSummaryOrRepeat)
{
    RepeatPickerView picker(true);
    picker.show();
    auto *text = child<QLabel>(picker, "repeatSummary");
    auto *symbol = child<QLabel>(picker, "repeatSymbol");
    // A summary is empty while repetition is off, so the compact layout puts "Repeat" in its place
    // and draws the symbol in the secondary colour.
    EXPECT_EQ(text->text(), "Repeat");
    EXPECT_EQ(symbol->property("symbolColor").value<QColor>(), NamedColor::secondary());
    EXPECT_TRUE(child<QCheckBox>(picker, "repeatEnabled")->text().isEmpty());

    // No settings were given, so this click also shows the starting values: weekly, an interval
    // that reads as one, counted from the scheduled date, no weekday.
    child<QCheckBox>(picker, "repeatEnabled")->click();
    EXPECT_TRUE(picker.settings().enabled);
    EXPECT_EQ(text->text(), "Every week from sched");
    EXPECT_EQ(symbol->property("symbolColor").value<QColor>(), NamedColor::purple());
}

TEST(RepeatPickerView, SetSettingsDoesNotReportAnEdit)
{
    RepeatPickerView picker(false);
    int edits = 0;
    // Connected before setSettings, so a signal sent while the fields are being filled would be
    // counted.
    QObject::connect(&picker, &RepeatPickerView::settingsChanged, [&] { ++edits; });
    picker.setSettings(repeatOn(RepeatFrequency::yearly, 7, RepeatFromDate::completion));
    EXPECT_EQ(edits, 0);
    // Shows that the values did reach the widgets, so the zero above does not come from a call
    // that changed nothing.
    EXPECT_EQ(child<QSpinBox>(picker, "repeatInterval")->value(), 7);
}

} // namespace
