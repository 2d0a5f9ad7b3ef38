#pragma once

#include "clarify/SchedulerState.h"

#include "kit/Sheet.h"

#include <QDialog>

#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The scheduling popover: a sheet over the caller's window in which the user
// sets a task's or project's state, defer and due dates (each with an
// optional time), who a waiting task waits for, its repetition, and an
// optional calendar event. For a project it shows the project's tasks'
// states and dates instead of a state, and warns when the project's dates do
// not cover them.
//
// Apply and Clear All write through GTDOps on a worker (cache emptied,
// gtdDataDidChange posted); the sheet closes as accepted only when halvornd
// took the change, and otherwise stays open with the reason.
class UniversalScheduler : public Sheet
{
    Q_OBJECT

public:
    UniversalScheduler(const SchedulerState::Input &input, QWidget *parent = nullptr);

    // Opens the popover window-modal over `parent`'s window; `onApply` runs
    // after Apply or Clear All went through. It deletes itself when closed.
    static UniversalScheduler *present(const SchedulerState::Input &input, QWidget *parent,
                                       std::function<void()> onApply = {});

    const SchedulerState &state() const { return m_state; }
    bool isBusy() const { return m_busy; }
    // Cancel, Escape and the window's close button all end here; while a
    // write is running the sheet stays open, as its Cancel button does.
    void reject() override;
    bool hasLoadedTasks() const { return m_tasksLoaded; }
    bool hasLoadedCalendars() const { return m_calendarsLoaded; }
    QString errorText() const;
    QString previewText() const;

    void applyAndClose();
    void clearAll();

protected:
    // A theme change (a new palette) draws the coloured texts again for the
    // new background.
    void changeEvent(QEvent *event) override;

Q_SIGNALS:
    void tasksLoaded();
    void calendarsLoaded();
    void finished(bool ok);

private:
    // The popover's parts are built by UniversalSchedulerForm.
    friend class UniversalSchedulerForm;

    void loadInBackground();
    // Shows the state in the controls: each step one part of the popover.
    void refresh();
    void refreshSummary();
    void refreshDates();
    void refreshCalendar();
    void refreshRepeat();
    void refreshPreview();
    void setError(const QString &text);
    // The Clear All button's red, readable on the theme's background.
    void restyleClearAll();
    // `unanswered`: halvornd did not answer the failed write, which it may still make.
    void finishWrite(bool ok, bool unanswered);

    SchedulerState m_state;
    bool m_filling = false;
    bool m_busy = false;
    bool m_tasksLoaded = false;
    bool m_calendarsLoaded = false;

    QComboBox *m_statePicker = nullptr;
    QWidget *m_waitingRow = nullptr;
    QLineEdit *m_waitingFor = nullptr;
    QLabel *m_stateWillChange = nullptr;
    QLabel *m_summaryProgress = nullptr;
    QLabel *m_summaryTotal = nullptr;
    QWidget *m_summaryAnalysis = nullptr;
    QLabel *m_summaryCounters = nullptr;
    QLabel *m_summaryDates = nullptr;
    QPushButton *m_useTaskDates = nullptr;
    QLabel *m_deferAsterisk = nullptr;
    QCalendarWidget *m_deferCalendar = nullptr;
    QCheckBox *m_deferTimeEnabled = nullptr;
    QTimeEdit *m_deferTime = nullptr;
    QLabel *m_deferClock = nullptr;
    QCalendarWidget *m_dueCalendar = nullptr;
    QCheckBox *m_dueTimeEnabled = nullptr;
    QTimeEdit *m_dueTime = nullptr;
    QLabel *m_dueClock = nullptr;
    QWidget *m_warnings = nullptr;
    QLabel *m_warningText = nullptr;
    QCheckBox *m_createEvent = nullptr;
    QComboBox *m_calendar = nullptr;
    QWidget *m_repeatGroup = nullptr;
    QCheckBox *m_repeatEnabled = nullptr;
    QSpinBox *m_repeatInterval = nullptr;
    QComboBox *m_repeatFrequency = nullptr;
    QWidget *m_weekdayRow = nullptr;
    QList<QToolButton *> m_weekdayButtons;
    QLabel *m_preview = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_clearAll = nullptr;
};
