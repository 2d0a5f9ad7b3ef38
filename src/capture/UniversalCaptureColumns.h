#pragma once

#include "capture/GTDAreaRef.h"
#include "capture/GTDProjectRef.h"
#include "capture/UniversalCaptureControls.h"

#include <QList>
#include <QStringList>
#include <Qt>

class QComboBox;
class QFrame;
class QVBoxLayout;
class QWidget;

// Builds and lays out the two columns of the single-step capture form:
// outcome, title, description, state and the advanced options on the left;
// area, project (or evergreen), dates, effort, the calendar event and the
// tags on the right. It gives the controls their names, texts and looks and
// hands them back in `controls`, and fills the area and project menus with
// the choices the sheet passes; the sheet connects and drives them.
class UniversalCaptureColumns
{
public:
    static QWidget *buildLeft(QWidget *parent, bool isProject, UniversalCaptureControls &controls);
    static QWidget *buildRight(QWidget *parent, bool isProject, UniversalCaptureControls &controls);
    // The thin line between the form's parts.
    static QFrame *line(QWidget *parent, Qt::Orientation orientation);
    // The states offered as chips, in the order of the left column's chips.
    static QStringList states();
    // The area menu: the inbox, then `areas` by label; `chosen` selected,
    // added under its id when it is none of them (a preset area that is not
    // configured).
    static void fillAreaMenu(QComboBox *menu, const QList<GTDAreaRef> &areas, const QString &chosen);
    // A task's project menu: the projects of `areaId` (all of them without
    // one); `chosen` selected, added when it is none of them (a preset of
    // another area, or one the reload missed). No menu (a project's form):
    // nothing.
    static void fillProjectMenu(QComboBox *menu, const QList<GTDProjectRef> &projects, const QString &areaId,
                                const QString &chosen);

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
