#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One task row of halvornd's replies (the objects of "gtd"/"tasks", of
// "gtd"/"task" and of the lists that carry tasks), read once. Every member
// any task record reads is here, as it came: a member that is missing or
// holds a value of another type is absent, so each record gives its own
// default. Dates stay texts, since the records read them by different
// rules. A member halvornd adds is read here once; each record then takes
// what it shows.
struct TaskRow {
    std::optional<QString> taskId;        // "task_id"
    std::optional<QString> id;            // "id"
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> links;
    std::optional<QString> state;
    std::optional<QString> file;
    std::optional<qint64> line;           // a whole number only
    std::optional<QString> project;
    std::optional<QString> projectId;     // "project_id"
    std::optional<QString> projectName;   // "project_name"
    std::optional<QString> area;
    std::optional<QString> areaId;        // "area_id"
    std::optional<QString> areaName;      // "area_name"
    std::optional<QString> waitingFor;    // "waiting_for"
    std::optional<QString> outcome;
    std::optional<QString> body;
    QStringList tags;                     // the strings of "tags"
    std::optional<QJsonObject> properties;
    std::optional<QString> scheduled;
    std::optional<QString> deadline;
    std::optional<QString> createdAt;     // "created_at"
    std::optional<QString> updatedAt;     // "updated_at"
    std::optional<QString> closed;        // the CLOSED stamp
    std::optional<QString> completedAt;   // "completed_at"
    std::optional<QString> archivedAt;    // "archived_at"
    std::optional<bool> scheduledHasTime; // "scheduled_has_time"
    std::optional<bool> deadlineHasTime;  // "deadline_has_time"
    std::optional<bool> isDone;           // "is_done"
    std::optional<QString> focus;         // "focus"
    std::optional<bool> isFocus;          // "is_focus"
    std::optional<bool> recurring;

    static TaskRow fromJson(const QJsonObject &row);

    // "task_id", else a new record id (the record then has no halvornd id).
    QString taskIdOrNew() const;
    // "project_id" when it is a non-empty text, else the PROJECT property,
    // else the empty text.
    QString projectReference() const;
    // The effort property: "Effort", else "EFFORT".
    std::optional<QString> effort() const;
    // A text of the property drawer; none without a drawer.
    std::optional<QString> property(const QString &key) const;
    // Whether a property is set: its text is "t" in any case.
    bool propertyFlag(const QString &key) const;
    // The drawer, empty when the row has none.
    QJsonObject propertyDrawer() const { return properties.value_or(QJsonObject()); }
};
