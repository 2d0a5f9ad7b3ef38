/*
 * Checks the area view's selection rules, quick-schedule dates, task filters, velocity bars and
 * compact calendar through their public methods. The selection tests share one list of five ids,
 * "a" to "e", which stands for the task order on screen and is passed into each call that needs an
 * order. Table-driven cases replay input against a fresh selection and compare the state it
 * leaves. The two widget tests at the end use fixed dates, and the calendar test shows a real
 * widget and clicks its toggles, so it needs a running event loop.
 */
#include "areas/AreaActions.h"
#include "areas/AreaSelection.h"
#include "areas/AreaTaskFilter.h"
#include "areas/AreaVelocityBars.h"
#include "areas/CompactCalendarView.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace area_selection {

const QStringList order{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                        QStringLiteral("e")};

// QSet iterates in no defined order, so its contents are sorted before being compared with a
// written list. The expected lists must therefore be in alphabetical order, which for these ids is
// also the task order.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Lets the tables write nullptr for "no id", since the focus and the anchor are optionals. An
// empty string would be a different value from no id.
std::optional<QString> id(const char *text)
{
    if (!text)
        return std::nullopt;
    return QString::fromLatin1(text);
}

TEST(AreaSelection, MovingTheFocus)
{
    struct Case {
        const char *from;
        qint64 direction;
        const char *to;
    };
    const Case cases[] = {
        {nullptr, 1, "a"},  // down without a focus starts at the first task
        {nullptr, -1, "e"}, // up without a focus starts at the last
        {"c", -5, "a"},     // held at the top
        {"d", 3, "e"},      // held at the bottom
        {"b", 2, "d"},
        {"gone", 1, "a"},   // a focus no longer listed starts again
        {"gone", -1, "e"},
    };
    // Each case gets its own selection, so no focus carries over. For example, "b" moved by 2
    // lands on "d", while "d" moved by 3 would pass the end and stops at "e".
    for (const Case &c : cases) {
        AreaSelection selection;
        selection.setFocus(id(c.from));
        selection.moveFocus(order, c.direction);
        EXPECT_EQ(selection.focus(), id(c.to)) << (c.from ? c.from : "none") << " by " << c.direction;
    }
    // With an empty order there is no first task to fall back on, so the move must leave the focus
    // unset.
    AreaSelection empty;
    empty.moveFocus({}, 1);
    EXPECT_FALSE(empty.focus());
}

TEST(AreaSelection, KeyboardAndMouseSelection)
{
    using S = AreaSelection;
    // One key press or click, with the selection and anchor expected right after it. Both kinds of
    // input are tabled together because they differ: a second plain press on "b" empties the
    // selection where a second click keeps it, and Shift moves the anchor for a key but not for
    // the mouse.
    struct Step {
        bool mouse;
        const char *id;
        S::Modifiers modifiers;
        QStringList selected;
        const char *anchor;
    };
    struct Case {
        const char *name;
        QList<Step> steps;
    };
    const QList<Case> cases{
        {"a key press selects, a second empties",
         {{false, "b", S::NoModifier, {"b"}, "b"}, {false, "b", S::NoModifier, {}, "b"}}},
        {"a key press on one of several keeps only it",
         {{false, "a", S::NoModifier, {"a"}, "a"}, {false, "c", S::Command, {"a", "c"}, "c"},
          {false, "a", S::NoModifier, {"a"}, "a"}}},
        {"Shift with a key extends from the anchor, which moves",
         {{false, "b", S::NoModifier, {"b"}, "b"}, {false, "d", S::Shift, {"b", "c", "d"}, "d"},
          {false, "e", S::Shift, {"b", "c", "d", "e"}, "e"}}},
        {"Shift without an anchor is a plain press", {{false, "c", S::Shift, {"c"}, "c"}}},
        {"a click on the only selected task keeps it", {{true, "b", S::NoModifier, {"b"}, "b"},
                                                         {true, "b", S::NoModifier, {"b"}, "b"}}},
        {"Shift-clicks extend from a fixed anchor",
         {{true, "a", S::Command, {"a"}, "a"}, {true, "c", S::Shift, {"a", "b", "c"}, "a"},
          {true, "e", S::Shift, {"a", "b", "c", "d", "e"}, "a"}}},
        {"Command-click removes a selected task and anchors there",
         {{true, "a", S::NoModifier, {"a"}, "a"}, {true, "c", S::Command, {"a", "c"}, "c"},
          {true, "a", S::Command, {"c"}, "a"}, {true, "c", S::Shift, {"a", "b", "c"}, "a"}}},
        {"Command wins over Shift on a click", {{true, "b", S::NoModifier, {"b"}, "b"},
                                                {true, "d", S::Command | S::Shift, {"b", "d"}, "d"}}},
        {"a range to a task not listed changes nothing", {{true, "b", S::NoModifier, {"b"}, "b"},
                                                          {true, "zz", S::Shift, {"b"}, "b"}}},
    };
    for (const Case &c : cases) {
        // Declared outside the step loop, because each step builds on the selection and anchor the
        // previous one left.
        AreaSelection selection;
        int n = 0;
        for (const Step &step : c.steps) {
            const QString taskId = QString::fromLatin1(step.id);
            if (step.mouse)
                selection.click(taskId, order, step.modifiers);
            else
                selection.toggleSelection(taskId, order, step.modifiers);
            EXPECT_EQ(sorted(selection.selected()), step.selected) << c.name << ", step " << n;
            EXPECT_EQ(selection.anchor(), id(step.anchor)) << c.name << ", step " << n;
            ++n;
        }
        EXPECT_FALSE(selection.focus()) << c.name; // selecting never moves the focus
    }
}

TEST(AreaSelection, TargetsOfCountedAndBulkActions)
{
    AreaSelection selection;
    EXPECT_TRUE(selection.countedTargets(order, 3).isEmpty()); // neither selection nor focus
    EXPECT_TRUE(selection.bulkTargets(order).isEmpty());
    selection.setFocus(QStringLiteral("d"));
    EXPECT_EQ(selection.countedTargets(order, 3), (QStringList{"d", "e"})); // stops at the last task
    // A count of 0 still yields the focused task, so the target list is not empty while a listed
    // task has the focus.
    EXPECT_EQ(selection.countedTargets(order, 0), (QStringList{"d"}));
    EXPECT_EQ(selection.bulkTargets(order), (QStringList{"d"}));
    // A focus missing from the order gives no targets, unlike in moveFocus, where it starts again
    // from an end of the list.
    selection.setFocus(QStringLiteral("gone"));
    EXPECT_TRUE(selection.countedTargets(order, 2).isEmpty());
    EXPECT_TRUE(selection.bulkTargets(order).isEmpty());

    // A selection wins over count and focus, and is sent in task order.
    selection.click(QStringLiteral("e"), order, AreaSelection::NoModifier);
    // "e" is selected before "b", so a result in click order would be e, b. The focus is still
    // "gone" here, which shows that the selection alone supplies the targets.
    selection.click(QStringLiteral("b"), order, AreaSelection::Command);
    EXPECT_EQ(selection.countedTargets(order, 5), (QStringList{"b", "e"}));
    EXPECT_EQ(selection.bulkTargets(order), (QStringList{"b", "e"}));
}

TEST(AreaSelection, PruningKeepsOnlyWhatIsVisible)
{
    AreaSelection selection;
    selection.selectAll(order);
    selection.setFocus(QStringLiteral("a"));
    selection.click(QStringLiteral("b"), order, AreaSelection::Command); // anchor b, b unselected
    // Before this call "a", "c", "d" and "e" are selected. Pruning drops "d" and "e", and also the
    // anchor "b", which is not visible any more; the focus "a" is, so it stays.
    selection.prune({QStringLiteral("a"), QStringLiteral("c")});
    EXPECT_EQ(sorted(selection.selected()), (QStringList{"a", "c"}));
    EXPECT_FALSE(selection.anchor());
    EXPECT_EQ(selection.focus(), id("a"));
    // The argument decides whether the focus goes too: false empties the selection and keeps "a"
    // focused, true drops both.
    selection.clear(false);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(selection.focus(), id("a"));
    selection.clear(true);
    EXPECT_FALSE(selection.focus());
}

TEST(AreaActions, QuickScheduleDays)
{
    EXPECT_EQ(AreaActions::inOneMonth(QDate(2026, 1, 31)), QDate(2026, 2, 28)); // the month's last day
    EXPECT_EQ(AreaActions::inOneMonth(QDate(2028, 1, 31)), QDate(2028, 2, 29));
    EXPECT_EQ(AreaActions::tomorrow(QDate(2026, 12, 31)), QDate(2027, 1, 1));
    // February 2026 has 28 days, so the 25th plus 7 days is 4 March.
    EXPECT_EQ(AreaActions::inOneWeek(QDate(2026, 2, 25)), QDate(2026, 3, 4));
}

TEST(AreaTaskFilter, KeepsTasksByExactState)
{
    DashboardProject project;
    // The lowercase "next" shows that states are compared case-sensitively: the next filter leaves
    // it out, while active keeps it as it is neither done nor cancelled.
    for (const char *state : {"NEXT", "TODO", "WAITING", "SOMEDAY", "CANCELLED", "next"}) {
        DashboardTask task;
        task.id = QString::fromLatin1(state);
        task.state = QString::fromLatin1(state);
        project.tasks.append(task);
    }
    // Finished tasks live in a separate list of the project, so the all filter has to join both,
    // with the done ones last.
    DashboardTask done;
    done.id = done.state = QStringLiteral("DONE");
    project.doneTasks.append(done);

    const QList<std::pair<AreaTaskFilter, QStringList>> cases{
        {AreaTaskFilter::all, {"NEXT", "TODO", "WAITING", "SOMEDAY", "CANCELLED", "next", "DONE"}},
        {AreaTaskFilter::active, {"NEXT", "TODO", "WAITING", "SOMEDAY", "next"}},
        {AreaTaskFilter::next, {"NEXT"}},
        {AreaTaskFilter::done, {"DONE"}},
        {AreaTaskFilter::someday, {"SOMEDAY"}},
    };
    for (const auto &[filter, expected] : cases) {
        QStringList kept;
        for (const DashboardTask &task : AreaTaskFilters::apply(filter, project))
            kept.append(task.id);
        EXPECT_EQ(kept, expected) << AreaTaskFilters::rawValue(filter).toStdString();
        // The raw value must lead back to the same filter; the check after the loop shows that a
        // different case is not accepted.
        EXPECT_EQ(AreaTaskFilters::fromRawValue(AreaTaskFilters::rawValue(filter)), filter);
    }
    EXPECT_FALSE(AreaTaskFilters::fromRawValue(QStringLiteral("Next")));
}

TEST(AreaOverviewWidgets, BarHeightsAndShortDates)
{
    // The tallest bar is 32 high and the others scale with it, so 2 of 4 gives 16. A zero value
    // still gets a height of 4.
    EXPECT_DOUBLE_EQ(AreaVelocityBars::barHeight(0, 4), 4.0);
    EXPECT_DOUBLE_EQ(AreaVelocityBars::barHeight(2, 4), 16.0);
    EXPECT_DOUBLE_EQ(AreaVelocityBars::barHeight(4, 4), 32.0);
    EXPECT_DOUBLE_EQ(AreaVelocityBars::barHeight(0, 0), 4.0); // an all-zero statistic

    AreaCalendarEvent timed;
    timed.startDate = QDateTime(QDate(2026, 3, 2), QTime(14, 5)); // a Monday, local time
    // The day name comes from the default locale, so the expectation holds whatever language the
    // test runs in.
    const QString monday = QLocale().dayName(1, QLocale::ShortFormat);
    EXPECT_EQ(CompactCalendarView::shortDateString(timed), monday + QStringLiteral(" 2, 14:05"));
    // The copy keeps its 14:05 start, so the missing time in the expected text is due to isAllDay
    // alone.
    AreaCalendarEvent allDay = timed;
    allDay.isAllDay = true;
    EXPECT_EQ(CompactCalendarView::shortDateString(allDay), monday + QStringLiteral(", 2"));
}

TEST(AreaOverviewWidgets, TheCompactCalendarOpensWeeks)
{
    auto events = [](int count) {
        QList<AreaCalendarEvent> list;
        for (int i = 0; i < count; ++i) {
            AreaCalendarEvent event;
            event.id = QString::number(i);
            event.title = QStringLiteral("Event %1").arg(i);
            event.startDate = QDateTime(QDate(2026, 3, 2 + i), QTime(9, 0));
            list.append(event);
        }
        return list;
    };
    CompactCalendarView calendar;
    // The three lists are last week, this week and next week by position, here indexes 0 to 2.
    // Both filled lists start on 2 March, so the counts below follow the argument and not the
    // dates.
    calendar.setEvents(events(2), events(3), {});
    // isVisible is false for a child whose window is not shown, so the badge checks below depend
    // on this call.
    calendar.show();
    // Only this week is open at first; a week without events has no badge.
    EXPECT_EQ(calendar.weekBadge(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(calendar.weekBadge(1)->text(), QStringLiteral("3"));
    EXPECT_TRUE(calendar.weekBadge(0)->isVisible());
    EXPECT_FALSE(calendar.weekBadge(2)->isVisible());
    EXPECT_TRUE(calendar.eventRows(0).isEmpty());
    EXPECT_EQ(calendar.eventRows(1).size(), 3);
    QTest::mouseClick(calendar.weekToggle(0), Qt::LeftButton);
    EXPECT_EQ(calendar.eventRows(0).size(), 2);
    EXPECT_EQ(calendar.eventRows(1).size(), 3);
    // An open week without events adds no list; new data keeps the choice.
    QTest::mouseClick(calendar.weekToggle(2), Qt::LeftButton);
    EXPECT_TRUE(calendar.isWeekOpen(2));
    EXPECT_TRUE(calendar.eventRows(2).isEmpty());
    // Weeks 0 and 2 were opened by clicks, so their new rows appear without another one.
    calendar.setEvents(events(1), events(3), events(1));
    EXPECT_EQ(calendar.eventRows(0).size(), 1);
    EXPECT_EQ(calendar.eventRows(2).size(), 1);
    QTest::mouseClick(calendar.weekToggle(1), Qt::LeftButton);
    EXPECT_TRUE(calendar.eventRows(1).isEmpty());
    // A closed week's list folds away rather than vanishing, then hides.
    EXPECT_FALSE(calendar.isWeekOpen(1));
    // qWaitFor runs the event loop, which lets the folding go on. The rows already count as gone
    // while the list itself is still on screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calendar.weekList(1)->isHidden(); }, 10000));
    // QWIDGETSIZE_MAX is Qt's value for no height limit. A limit left over from folding would clip
    // the list when it is opened again.
    EXPECT_EQ(calendar.weekList(1)->maximumHeight(), QWIDGETSIZE_MAX);
    // Opening unfolds from nothing to the list's own height.
    QTest::mouseClick(calendar.weekToggle(1), Qt::LeftButton);
    EXPECT_EQ(calendar.eventRows(1).size(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calendar.weekList(1)->maximumHeight() == QWIDGETSIZE_MAX; }, 10000));
    EXPECT_TRUE(calendar.weekList(1)->isVisible());
}

} // namespace area_selection
