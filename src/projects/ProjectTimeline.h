#pragma once

#include "projects/ProjectTask.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The figures of the States and Timeline tabs, as pure functions of the
// project's tasks.
namespace ProjectTimeline {

// One segment of the state bar: DONE, NEXT, TODO, WAITING, SOMEDAY in that
// order, only those with tasks; the share is of all tasks (other states
// count in the total only).
struct Segment {
    QString state;
    qint64 count = 0;
    double share = 0;        // percent of all tasks
    bool showsCount = false; // share strictly above 5 %
};
QList<Segment> stateSegments(const QList<ProjectTask> &tasks);

// The States tab's summary figures.
struct Summary {
    qint64 done = 0;
    qint64 total = 0;
    qint64 next = 0;
    qint64 waiting = 0;
    qint64 overdue = 0; // deadline passed, neither DONE nor CANCELLED
};
Summary summary(const QList<ProjectTask> &tasks, const QDateTime &now);

enum class Category { doneOnTime, doneLate, overdue, next, todo, waiting, someday };
QString label(Category category);
int legendRank(Category category);
Category category(const ProjectTask &task, const QDateTime &startOfToday);

struct Range {
    QDateTime start;
    QDateTime end;
};
// The tasks with a deadline, scheduled date or completion time.
QList<ProjectTask> tasksWithDates(const QList<ProjectTask> &tasks);
// From today (or the earliest date before it) to two weeks ahead (or the
// latest date beyond); none without dated tasks.
std::optional<Range> dateRange(const QList<ProjectTask> &tasks, const QDateTime &startOfToday);
// A task's date on the strip: deadline, else scheduled, else completion,
// else the start of today.
QDateTime dotDate(const ProjectTask &task, const QDateTime &startOfToday);
// The position of a date on a strip of `width`, limited to [0, width].
double position(const QDateTime &date, const Range &range, double width);
QString tooltip(const ProjectTask &task, Category category);

struct LegendItem {
    Category category;
    qint64 count = 0;
};
QList<LegendItem> legend(const QList<ProjectTask> &tasks, const QDateTime &startOfToday);

QDateTime startOfToday();
} // namespace ProjectTimeline
