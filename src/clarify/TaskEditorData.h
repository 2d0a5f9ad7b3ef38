#pragma once

#include "clarify/UniversalAreaOption.h"
#include "clarify/UniversalProjectOption.h"
#include "clarify/UniversalTaskItem.h"
#include "data/CalendarInfo.h"

#include <QList>
#include <QStringList>

#include <optional>

// Everything the task editor loads before it shows its form: the task, the
// areas, projects, calendars and tags to choose from, and the task's effort.
// load() asks halvornd and halvorn-bridge one request after another and
// waits for each (call it off the main thread); a request that fails leaves
// its list empty.
struct TaskEditorData {
    std::optional<UniversalTaskItem> task;
    QList<UniversalAreaOption> areas;
    QList<UniversalProjectOption> projects;
    QList<CalendarInfo> calendars;
    QStringList tags;
    std::optional<QString> effort;

    static TaskEditorData load(const QString &taskId);

    // The pieces of load(), each from one reply's data.
    static std::optional<QJsonObject> findTaskRow(const QJsonValue &tasksData, const QString &taskId);
    static std::optional<QString> effortOf(const QJsonObject &properties);
    static QList<UniversalAreaOption> areasFrom(const QJsonValue &configData);
    static QList<UniversalProjectOption> projectsFrom(const QJsonValue &projectsData);
    static QList<CalendarInfo> calendarsFrom(const std::optional<QJsonObject> &bridgeReply);
    static QStringList tagsFrom(const QJsonValue &tagsData);
};
