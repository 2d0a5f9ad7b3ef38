/*
 * Checks two kinds of filter settings and the two bars that edit them. The JSON tests take
 * settings out to JSON and back, then damage one key at a time to see what reading refuses. The
 * manager test goes through the shared Defaults store, so what is stored there must be in place
 * before a manager is constructed. The bar tests click named children of a popover: clicks change
 * a draft, and the apply button emits the settings, which a connected lambda copies into a local
 * for checking.
 */
#include "data/filters/CalendarFilterSettings.h"
#include "data/filters/TaskFilterManager.h"
#include "home/CompactCalendarFilterBar.h"
#include "home/FilterBarButton.h"
#include "home/SimpleTimeFilterBar.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

TEST(TaskFilterSettingsJson, RoundTripAndStrictReading)
{
    TaskFilterSettings s;
    s.sortBy = TaskSortField::DueDate;
    s.showFocusOnly = true;
    const QJsonObject json = s.toJson();
    // Every field is written, whatever its value, because reading refuses an object that lacks
    // one. A field added to the settings changes this number.
    EXPECT_EQ(json.size(), 13);
    EXPECT_EQ(json.value("sortBy").toString(), QStringLiteral("due"));
    EXPECT_EQ(TaskFilterSettings::fromJson(json), s);

    // The stored spelling of a sort field is its own, not the enumerator's: "due" is read,
    // "dueDate" makes the whole object unreadable.
    QJsonObject caseName = json;
    caseName.insert("sortBy", "dueDate");
    EXPECT_FALSE(TaskFilterSettings::fromJson(caseName).has_value());
    QJsonObject missing = json;
    missing.remove("showNextMonthOnly");
    EXPECT_FALSE(TaskFilterSettings::fromJson(missing).has_value());
    // Strictness covers missing keys and bad values only; a key that is not known is passed over.
    QJsonObject extra = json;
    extra.insert("other", 1);
    EXPECT_TRUE(TaskFilterSettings::fromJson(extra).has_value());

    TaskFilterSettings other = s;
    other.sortAscending = false;
    EXPECT_FALSE(other == s);
}

TEST(TaskFilterManagerStore, DecodingTableAndReset)
{
    TempHome home;
    Defaults::resetForTesting();
    // Archive's defaults are stored under "tasks" below, so the expected value is named by another
    // context than the one it is read from.
    const QJsonObject tasks = TaskFilterManager::defaultSettings(TaskFilterContext::Archive).toJson();
    QJsonObject noMonth = tasks;
    noMonth.remove("showNextMonthOnly");
    struct Case
    {
        const char *name;
        QByteArray stored;
        bool readable;
    };
    // The stored form is one flat array that alternates context name and settings object. Decoding
    // is all or nothing: a single bad name, object or leftover element gives no value at all, not
    // the pairs that were good.
    const Case cases[] = {
        {"two pairs", compact({"tasks", tasks, "focus", tasks}), true},
        {"odd length", compact({"tasks", tasks, "focus"}), false},
        {"unknown context", compact({"nowhere", tasks}), false},
        {"missing key", compact({"tasks", noMonth}), false},
        {"not json", "[", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaskFilterManager::decode(c.stored).has_value(), c.readable) << c.name;
    // A context listed twice is not an error; the later pair wins, so Tasks ends up with Inbox's
    // defaults.
    const auto twice = TaskFilterManager::decode(
        compact({"tasks", tasks, "tasks", TaskFilterManager::defaultSettings(TaskFilterContext::Inbox).toJson()}));
    EXPECT_EQ(twice->value(TaskFilterContext::Tasks), TaskFilterManager::defaultSettings(TaskFilterContext::Inbox));

    // Only tasks and focus are stored, so Inbox, asked for below, has to fall back to its own
    // defaults.
    Defaults::standard().setValue(TaskFilterManager::persistenceKey,
                                  QString::fromUtf8(compact({"tasks", tasks, "focus", tasks})));
    TaskFilterManager manager;
    EXPECT_EQ(manager.settings(TaskFilterContext::Tasks), TaskFilterManager::defaultSettings(TaskFilterContext::Archive));
    EXPECT_EQ(manager.settings(TaskFilterContext::Inbox), TaskFilterManager::defaultSettings(TaskFilterContext::Inbox));
    EXPECT_TRUE(manager.settings(TaskFilterContext::Inbox).showSomeday);
    // Resetting one context writes the store at once and keeps the others: tasks and focus from
    // before plus home make the 3 entries expected below. Having asked for Inbox's settings adds
    // no entry.
    manager.resetToDefaults(TaskFilterContext::Home);
    const auto stored = TaskFilterManager::decode(
        Defaults::standard().string(TaskFilterManager::persistenceKey).value_or(QString()).toUtf8());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 3);
    EXPECT_EQ(stored->value(TaskFilterContext::Home), TaskFilterSettings::homeDefault());
    Defaults::resetForTesting();
}

TEST(CalendarFilterSettingsJson, LabelsEqualityAndReading)
{
    CalendarFilterSettings s;
    EXPECT_EQ(s.timeRangeLabelKey(), QStringLiteral("common.today"));
    // With no range flag set the label still reads as today. When several are set the week is
    // chosen before the month.
    s.showTodayOnly = false;
    EXPECT_EQ(s.timeRangeLabelKey(), QStringLiteral("common.today"));
    s.showNextWeekOnly = s.showNextMonthOnly = true;
    EXPECT_EQ(s.timeRangeLabelKey(), QStringLiteral("datetime.week"));

    // The ids are a set, so the order they were picked in makes no difference to equality.
    CalendarFilterSettings a, b;
    a.selectedCalendarIds = {"x", "y"};
    b.selectedCalendarIds = {"y", "x"};
    EXPECT_EQ(a, b);
    EXPECT_EQ(CalendarFilterSettings::fromJson(a.toJson()), a);
    QJsonObject noIds = a.toJson();
    noIds.remove("selectedCalendarIds");
    EXPECT_FALSE(CalendarFilterSettings::fromJson(noIds).has_value());
    // A number is not taken for a boolean, even 1.
    QJsonObject number = a.toJson();
    number.insert("showTodayOnly", 1);
    EXPECT_FALSE(CalendarFilterSettings::fromJson(number).has_value());
}

// Finds a popover's control by object name. The result is null when no child of type T has that
// name, and callers use it directly, so the names must match those the bars give their controls.
template <typename T>
T *popoverChild(QFrame *popover, const char *name)
{
    return popover->findChild<T *>(QLatin1String(name));
}

TEST(TimeFilterBar, EditsADraftThatOnlyApplyHandsOver)
{
    TaskFilterSettings applied = TaskFilterSettings::homeDefault();
    SimpleTimeFilterBar bar(applied);
    int appliedCount = 0;
    QObject::connect(&bar, &SimpleTimeFilterBar::settingsApplied, [&](const TaskFilterSettings &s) {
        applied = s;
        ++appliedCount;
    });
    EXPECT_EQ(bar.button()->text(), QStringLiteral("Today"));
    EXPECT_EQ(bar.button()->badge(), 0);

    bar.openPopover();
    QFrame *popover = bar.popover();
    ASSERT_TRUE(popover);
    popoverChild<QRadioButton>(popover, "rangeWeek")->click();
    popoverChild<QCheckBox>(popover, "overdueOnly")->click();
    popoverChild<QCheckBox>(popover, "focusOnly")->click();
    EXPECT_EQ(bar.button()->text(), QStringLiteral("Today")); // the draft does not show
    popoverChild<QPushButton>(popover, "cancel")->click();
    EXPECT_EQ(appliedCount, 0);

    bar.openPopover();
    // The popover is asked for again after each opening; the pointer from the cancelled one is not
    // reused.
    popover = bar.popover();
    EXPECT_TRUE(popoverChild<QRadioButton>(popover, "rangeToday")->isChecked()); // a fresh copy
    popoverChild<QRadioButton>(popover, "rangeMonth")->click();
    popoverChild<QRadioButton>(popover, "rangeMonth")->click(); // the active row stays active
    // These clicks also prove the cancelled draft was dropped: had its two ticks survived,
    // clicking again would clear them and the badge would be 0. The badge counts these two options
    // and not the range, which the button's text already tells.
    popoverChild<QCheckBox>(popover, "overdueOnly")->click();
    popoverChild<QCheckBox>(popover, "focusOnly")->click();
    popoverChild<QPushButton>(popover, "apply")->click();
    EXPECT_EQ(appliedCount, 1);
    EXPECT_TRUE(applied.showNextMonthOnly);
    EXPECT_FALSE(applied.showTodayOnly);
    EXPECT_EQ(bar.button()->text(), QStringLiteral("Month"));
    EXPECT_EQ(bar.button()->badge(), 2);

    // With no range left the task bar says "All", whereas the calendar settings treat the same
    // state as today.
    TaskFilterSettings none = applied;
    none.showNextMonthOnly = false;
    EXPECT_EQ(SimpleTimeFilterBar::filterLabel(none), QStringLiteral("All"));

    bar.openPopover();
    // Reset works on the draft and leaves the popover open; apply is still needed to hand the
    // defaults over.
    popoverChild<QPushButton>(bar.popover(), "reset")->click();
    popoverChild<QPushButton>(bar.popover(), "apply")->click();
    EXPECT_EQ(applied, TaskFilterSettings::homeDefault());
}

TEST(CalendarFilterBar, SelectionRulesBadgeAndApply)
{
    // An empty selection stands for all calendars. Toggling from it therefore picks just the one
    // clicked, and removing the last id leads back to all.
    EXPECT_EQ(CompactCalendarFilterBar::toggledSelection({}, "a"), (QSet<QString>{"a"}));
    EXPECT_EQ(CompactCalendarFilterBar::toggledSelection({"a"}, "a"), QSet<QString>{});
    EXPECT_EQ(CompactCalendarFilterBar::toggledSelection({"a"}, "b"), (QSet<QString>{"a", "b"}));

    CalendarFilterSettings s;
    EXPECT_EQ(CompactCalendarFilterBar::activeFilterCount(s), 0);
    s.showTodayOnly = false;
    EXPECT_EQ(CompactCalendarFilterBar::activeFilterCount(s), 1); // no range counts as not today
    // The count sees only the settings, so an id that matches no calendar still counts: 1 for the
    // range plus 1 for the selection.
    s.selectedCalendarIds = {"gone"};
    EXPECT_EQ(CompactCalendarFilterBar::activeFilterCount(s), 2);

    const QList<CalendarInfo> calendars{CalendarInfo::fromJson({{"id", "w"}, {"title", "Work"}, {"color", "#ff0000"}}),
                                        CalendarInfo::fromJson({{"id", "h"}, {"title", "Home"}})};
    CalendarFilterSettings applied;
    CompactCalendarFilterBar bar(applied, calendars);
    QObject::connect(&bar, &CompactCalendarFilterBar::settingsApplied, [&](const CalendarFilterSettings &v) { applied = v; });
    bar.openPopover();
    QFrame *popover = bar.popover();
    auto *work = popoverChild<QCheckBox>(popover, "calendar:w");
    auto *homeRow = popoverChild<QCheckBox>(popover, "calendar:h");
    auto *summary = popoverChild<QLabel>(popover, "calendarSummary");
    EXPECT_TRUE(work->isChecked() && homeRow->isChecked());
    EXPECT_EQ(summary->text(), QStringLiteral("Showing all calendars"));
    // A plain checkbox would become unchecked here. The bar sets the boxes from the selection
    // instead: empty toggled with "w" gives {"w"}, so Work stays checked and Home is cleared.
    work->click();
    EXPECT_TRUE(work->isChecked());
    EXPECT_FALSE(homeRow->isChecked());
    EXPECT_EQ(summary->text(), QStringLiteral("1 selected"));
    EXPECT_TRUE(popoverChild<QPushButton>(popover, "clearCalendars")->isVisibleTo(popover));
    work->click(); // unchecking the only one shows every calendar again
    EXPECT_TRUE(homeRow->isChecked());
    // The selection was empty again, so this third click brings back {"w"}, which with the week
    // range gives the badge of 2.
    work->click();
    popoverChild<QRadioButton>(popover, "rangeWeek")->click();
    popoverChild<QPushButton>(popover, "apply")->click();
    EXPECT_EQ(applied.selectedCalendarIds, (QSet<QString>{"w"}));
    EXPECT_TRUE(applied.showNextWeekOnly);
    EXPECT_EQ(bar.button()->text(), QStringLiteral("Week"));
    EXPECT_EQ(bar.button()->badge(), 2);
}

} // namespace
