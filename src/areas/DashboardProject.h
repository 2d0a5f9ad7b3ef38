#pragma once

#include "areas/DashboardTask.h"
#include "data/GTDProjectRowDataProtocol.h"

#include <QList>

// One open project of an area's dashboard with its tasks.
struct DashboardProject {
    QString id;
    QString title;          // without its progress cookie
    QString areaId;
    QString file;
    qint64 line = 1;
    qint64 taskCount = 0;   // all states
    qint64 doneCount = 0;
    bool isFocus = false;
    bool isEvergreen = false;
    std::optional<QString> outcome;
    std::optional<QString> description;
    qint64 completedThisWeek = 0;
    QList<DashboardTask> tasks;      // the tasks not DONE, in halvornd's order
    QList<DashboardTask> doneTasks;  // the DONE ones, for the rows' "Done" filter
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;

    // The efforts of the open tasks (neither DONE nor CANCELLED) in minutes;
    // efforts that do not read add nothing.
    qint64 totalEffortMinutes() const;
    // What a shared project row reads: its own fields, no area name, its
    // done tasks as the completed count, and no NEXT count.
    GTDProjectRowDataProtocol rowData() const;
    // The title with every progress cookie ("[2/5]" and the blanks before
    // it) taken out.
    static QString withoutCookie(const QString &title);
    // A deadline or scheduled text of a project row: a date-time with a zone,
    // "yyyy-MM-dd HH:mm" or "yyyy-MM-dd"; nothing otherwise.
    static std::optional<QDateTime> parseProjectDate(const QJsonValue &value);

    bool operator==(const DashboardProject &) const = default;
};
