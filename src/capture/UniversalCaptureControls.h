#pragma once

#include <QList>

class CaptureChip;
class CaptureTagsSection;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QWidget;
class RepeatPickerView;

// The controls of the single-step capture form's two columns, as
// UniversalCaptureColumns builds them: what the sheet reads, fills and
// connects. A control the form does not show for its kind of item (the
// description and evergreen flag of a task, the project menu and effort of
// a project) stays null.
struct UniversalCaptureControls
{
    // Left column.
    QLineEdit *outcome = nullptr;
    QLineEdit *title = nullptr;
    QPlainTextEdit *description = nullptr;
    QList<CaptureChip *> stateChips; // one a state, its object name "stateChip:<STATE>"
    QToolButton *advanced = nullptr;
    QWidget *advancedContent = nullptr;
    RepeatPickerView *repeatPicker = nullptr;
    // Right column.
    QComboBox *areaMenu = nullptr;
    QWidget *projectSection = nullptr;
    QComboBox *projectMenu = nullptr;
    QToolButton *newProjectButton = nullptr;
    QWidget *newProjectRow = nullptr;
    QLineEdit *newProjectTitle = nullptr;
    QPushButton *newProjectCreate = nullptr;
    QPushButton *newProjectCancel = nullptr;
    QCheckBox *evergreen = nullptr;
    QCheckBox *hasScheduled = nullptr;
    QDateEdit *scheduled = nullptr;
    QCheckBox *hasDeadline = nullptr;
    QDateEdit *deadline = nullptr;
    QWidget *effortRow = nullptr;
    QToolButton *effortButton = nullptr; // its menu is filled by the sheet as it opens
    QWidget *calendarSection = nullptr;
    QCheckBox *createEvent = nullptr;
    QWidget *eventRows = nullptr;
    QComboBox *calendarMenu = nullptr;
    QTimeEdit *eventTime = nullptr;
    QComboBox *eventDuration = nullptr;
    CaptureTagsSection *tags = nullptr;
};
