#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One task of a project as the scheduling popover reads it from a
// "gtd"/"tasks" row.
struct ProjectTaskInfo {
    QString id;
    QString title;
    QString state;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;

    // None unless "task_id", "title" and "state" are texts.
    static std::optional<ProjectTaskInfo> fromRow(const QJsonObject &row);
    // The row's project: "project_id" when it is a text (even an empty one),
    // else the "PROJECT" property, else empty.
    static QString projectOfRow(const QJsonObject &row);
    // A date text of a row: "yyyy-MM-dd HH:mm", "yyyy-MM-dd" (both local),
    // halvornd's UTC instant ("2026-03-04T23:00:00Z", any offset), or an org
    // timestamp; none for anything else.
    static std::optional<QDateTime> parseTaskDate(const QString &text);
};
