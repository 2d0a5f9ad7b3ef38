#pragma once

#include <Qt>

class QFrame;
class QVBoxLayout;
class QWidget;
class UniversalCaptureSheet;

// Builds the two columns of the single-step capture form into the sheet's
// widgets, each connected to the sheet: outcome, title, description, state
// and the advanced options on the left; area, project (or evergreen),
// dates, effort, the calendar event and the tags on the right.
class UniversalCaptureColumns
{
public:
    static QWidget *buildLeft(UniversalCaptureSheet *sheet);
    static QWidget *buildRight(UniversalCaptureSheet *sheet);
    // The thin line between the form's parts.
    static QFrame *line(QWidget *parent, Qt::Orientation orientation);

private:
    // The right column's parts, top to bottom.
    static QVBoxLayout *buildAreaBox(UniversalCaptureSheet *sheet, QWidget *column);
    // The project menu of a task, with the row that names a new project.
    static QWidget *buildProjectSection(UniversalCaptureSheet *sheet, QWidget *column);
    static QWidget *buildNewProjectRow(UniversalCaptureSheet *sheet);
    // The defer and due dates, each behind its check box.
    static QVBoxLayout *buildDates(UniversalCaptureSheet *sheet, QWidget *column);
    // A task's effort, picked from a menu.
    static QWidget *buildEffortRow(UniversalCaptureSheet *sheet, QWidget *column);
    // The optional calendar event of the right column.
    static QWidget *buildCalendarSection(UniversalCaptureSheet *sheet);
};
