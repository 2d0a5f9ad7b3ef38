#pragma once

#include "clarify/RecurrenceFrequency.h"
#include "clarify/SchedulableType.h"
#include "clarify/TaskDateAnalysis.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The values of the scheduling popover and the rules between them, apart
// from its widgets. Days are calendar days in the current time zone.
//
// Only the user's own edits switch a date on: picking a day on a calendar,
// or choosing NEXT (which needs a defer date). Filling the values when the
// popover opens, the project's task dates, and the move of the due day that
// keeps it from lying before the defer day switch nothing on, so opening
// and applying never adds a date the user did not choose.
class SchedulerState
{
public:
    struct Input {
        QString objectId;
        QString objectTitle;
        SchedulableType objectType = SchedulableType::task;
        QString objectState;
        std::optional<QDateTime> currentDefer;
        std::optional<QDateTime> currentDue;
    };

    explicit SchedulerState(Input input, const QDateTime &now = QDateTime::currentDateTime());

    const Input &input() const { return m_input; }
    static QStringList taskStates();
    bool isProject() const;
    bool canApply() const;

    QString selectedState;
    QDate deferDate;
    bool deferEnabled = false;
    QTime deferTime = QTime(9, 0);
    bool deferTimeEnabled = false;
    QDate dueDate;
    bool dueEnabled = false;
    QTime dueTime = QTime(17, 0);
    bool dueTimeEnabled = false;
    bool createCalendarEvent = false;
    QString selectedCalendar;
    QStringList availableCalendars;
    bool repeatEnabled = false;
    RecurrenceFrequency repeatFrequency = RecurrenceFrequency::weekly;
    int repeatInterval = 1;
    QSet<int> repeatWeekdays; // 0 = Sunday ... 6 = Saturday
    QString waitingFor;
    std::optional<TaskDateAnalysis> taskAnalysis;
    bool isLoadingTasks = false;

    // Fills the values from the object's current state and dates.
    void loadCurrentValues(const QDateTime &now = QDateTime::currentDateTime());
    // The user picks; each switches its date on.
    void pickDeferDate(const QDate &day);
    void pickDueDate(const QDate &day);
    void pickState(const QString &state);
    void toggleWeekday(int index);
    // The calendars halvorn-bridge listed (titles, and their ids in the same
    // order when known); the first becomes the choice. The event goes to the
    // chosen calendar by its id, so two calendars of one title are told apart.
    void applyCalendars(const QStringList &titles, const QStringList &ids = {});
    // The project's task analysis; its dates fill the pickers of dates the
    // object does not have yet, switching nothing on.
    void applyProjectAnalysis(const TaskDateAnalysis &analysis);
    void useTaskDates();
    QStringList alignmentWarnings() const;

    // The repetition the task has, from its properties; what the repeat
    // controls are compared with.
    void loadRepetition(const QJsonObject &properties);
    bool repetitionChanged() const;
    // The task repeats in a way only its file can express (every few
    // hours): the controls cannot show it, and it is never sent. The text
    // says so.
    bool repetitionInFile() const { return !m_repetitionInFileText.isEmpty(); }
    QString repetitionInFileText() const { return m_repetitionInFileText; }
    // The repetition's properties in the task editor's form (RECUR,
    // RECUR_FROM, RECUR_INTERVAL above 1, RECUR_DAY for weekly); the four
    // keys empty when repetition is off.
    QMap<QString, QString> repetitionProperties() const;

    // "yyyy-MM-dd", or with the time "yyyy-MM-dd HH:mm".
    static QString buildDateString(const QDate &day, const QTime &time, bool timeEnabled);
    // The day as the interface language writes it ("Mar 5" / "5. mar"), with
    // the year when it is not in `today`'s year, then the time when shown.
    static QString formatPreview(const QDate &day, const QTime &time, bool timeEnabled,
                                 const QDate &today = QDate::currentDate());

    QJsonObject applyParams() const;
    QJsonObject clearParams() const;
    // None unless the event toggle is on, a calendar is chosen and a date is
    // set. The defer date wins over the due date. Without a time the event
    // is the day itself (all day).
    std::optional<QJsonObject> calendarEventParams() const;

private:
    void moveDueAfterDefer();

    Input m_input;
    // The day the sheet opened on: dates in another year show their year.
    QDate m_today;
    QStringList m_calendarIds;
    bool m_hasLoadedRepetition = false;
    QString m_repetitionInFileText;
    bool m_loadedEnabled = false;
    RecurrenceFrequency m_loadedFrequency = RecurrenceFrequency::weekly;
    int m_loadedInterval = 1;
    QSet<int> m_loadedWeekdays;
    QString m_loadedFrom = QStringLiteral("scheduled");
};
