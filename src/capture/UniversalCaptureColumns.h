#pragma once

#include "capture/UniversalCaptureControls.h"

#include <QStringList>
#include <Qt>

class QFrame;
class QVBoxLayout;
class QWidget;

// Builds and lays out the two columns of the single-step capture form:
// outcome, title, description, state and the advanced options on the left;
// area, project (or evergreen), dates, effort, the calendar event and the
// tags on the right. It gives the controls their names, texts and looks and
// hands them back in `controls`; the sheet connects and drives them.
class UniversalCaptureColumns
{
public:
    static QWidget *buildLeft(QWidget *parent, bool isProject, UniversalCaptureControls &controls);
    static QWidget *buildRight(QWidget *parent, bool isProject, UniversalCaptureControls &controls);
    // The thin line between the form's parts.
    static QFrame *line(QWidget *parent, Qt::Orientation orientation);
    // The states offered as chips, in the order of the left column's chips.
    static QStringList states();

private:
    // The right column's parts, top to bottom.
    static QVBoxLayout *buildAreaBox(UniversalCaptureControls &controls, QWidget *column);
    // The project menu of a task, with the row that names a new project.
    static QWidget *buildProjectSection(UniversalCaptureControls &controls, QWidget *column);
    static QWidget *buildNewProjectRow(UniversalCaptureControls &controls);
    // The defer and due dates, each behind its check box.
    static QVBoxLayout *buildDates(UniversalCaptureControls &controls, QWidget *column);
    // A task's effort, picked from a menu.
    static QWidget *buildEffortRow(UniversalCaptureControls &controls, QWidget *column);
    // The optional calendar event of the right column.
    static QWidget *buildCalendarSection(UniversalCaptureControls &controls, QWidget *parent);
};
