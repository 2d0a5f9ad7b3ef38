#pragma once

class UniversalScheduler;
class QLayout;
class QWidget;

// Builds the scheduling popover's parts: the header, the state row or the
// project's summary, a date column, the options row and the footer, into
// the popover's widgets, each connected to the popover.
class UniversalSchedulerForm
{
public:
    static QWidget *buildHeader(UniversalScheduler *scheduler);
    static QWidget *buildStateRow(UniversalScheduler *scheduler);
    static QWidget *buildProjectSummary(UniversalScheduler *scheduler);
    static QWidget *buildDateColumn(UniversalScheduler *scheduler, bool defer);
    static QWidget *buildOptionsRow(UniversalScheduler *scheduler);
    static QWidget *buildFooter(UniversalScheduler *scheduler);

private:
    // The steps of the options row: the calendar event's switch and
    // calendar, the repeat group and, in it, the week's days.
    static QLayout *buildCalendarChoice(UniversalScheduler *scheduler, QWidget *rowWidget);
    static QWidget *buildRepeatGroup(UniversalScheduler *scheduler, QWidget *rowWidget);
    static QWidget *buildWeekdayRow(UniversalScheduler *scheduler);
};
