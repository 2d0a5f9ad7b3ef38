#pragma once

class UniversalScheduler;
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
};
