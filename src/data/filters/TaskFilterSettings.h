#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The sort keys a task list can name. The raw values are stored.
enum class TaskSortField { State, DueDate, ScheduledDate, Created, Title, Project, Priority };

QString taskSortFieldRawValue(TaskSortField field);
std::optional<TaskSortField> taskSortFieldFromRawValue(const QString &raw);

// The filter and sort settings of a task list. The three time-range flags
// are independent fields; the filter bar keeps exactly one of them on when
// the user picks a range. The JSON form has exactly the thirteen field names
// as keys, all required on reading.
struct TaskFilterSettings {
    bool showNext = true;
    bool showTodo = true;
    bool showWaiting = true;
    bool showSomeday = false;
    bool showDone = false;
    bool showCancelled = false;
    TaskSortField sortBy = TaskSortField::State;
    bool sortAscending = true;
    bool showOverdueOnly = false;
    bool showFocusOnly = false;
    bool showTodayOnly = false;
    bool showNextWeekOnly = false;
    bool showNextMonthOnly = false;

    // The home page's default: NEXT and TODO, today only.
    static TaskFilterSettings homeDefault();

    QJsonObject toJson() const;
    static std::optional<TaskFilterSettings> fromJson(const QJsonObject &object);

    bool operator==(const TaskFilterSettings &other) const = default;
};
