#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <tuple>

// One task row of halvornd's replies (the objects of "gtd"/"tasks", of
// "gtd"/"task" and of the lists that carry tasks), read once. Every member
// any task record reads is here, as it came: a member that is missing or
// holds a value of another type is absent, so each record gives its own
// default. Dates stay texts, since the records read them by different
// rules.
//
// The members are listed once, in members() below, with their keys: the
// reader fills them from that list, fieldCount() is its length, and a
// member left out of the list fails to compile. Each
// record built from a row asserts the count it was written against, so a
// member added here fails to compile until every record has been looked at
// (and its table test says whether it carries the new member).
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
    std::optional<QString> focus;         // "focus"
    std::optional<bool> scheduledHasTime; // "scheduled_has_time"
    std::optional<bool> deadlineHasTime;  // "deadline_has_time"
    std::optional<bool> isDone;           // "is_done"
    std::optional<bool> isFocus;          // "is_focus"
    std::optional<bool> recurring;

    // A member of the row: its key in halvornd's reply and where it is kept.
    template<typename T>
    struct Member {
        using Value = T;
        const char *key;
        T TaskRow::*field;
    };
    // Every member, in order: a tuple of Member<T>.
    static constexpr auto members();
    static constexpr std::size_t fieldCount();
    // The keys of members(), in order.
    static QStringList keys();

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

constexpr auto TaskRow::members()
{
    using R = TaskRow;
    return std::tuple{
        Member<std::optional<QString>>{"task_id", &R::taskId},
        Member<std::optional<QString>>{"id", &R::id},
        Member<std::optional<QString>>{"title", &R::title},
        Member<std::optional<QString>>{"description", &R::description},
        Member<std::optional<QString>>{"links", &R::links},
        Member<std::optional<QString>>{"state", &R::state},
        Member<std::optional<QString>>{"file", &R::file},
        Member<std::optional<qint64>>{"line", &R::line},
        Member<std::optional<QString>>{"project", &R::project},
        Member<std::optional<QString>>{"project_id", &R::projectId},
        Member<std::optional<QString>>{"project_name", &R::projectName},
        Member<std::optional<QString>>{"area", &R::area},
        Member<std::optional<QString>>{"area_id", &R::areaId},
        Member<std::optional<QString>>{"area_name", &R::areaName},
        Member<std::optional<QString>>{"waiting_for", &R::waitingFor},
        Member<std::optional<QString>>{"outcome", &R::outcome},
        Member<std::optional<QString>>{"body", &R::body},
        Member<QStringList>{"tags", &R::tags},
        Member<std::optional<QJsonObject>>{"properties", &R::properties},
        Member<std::optional<QString>>{"scheduled", &R::scheduled},
        Member<std::optional<QString>>{"deadline", &R::deadline},
        Member<std::optional<QString>>{"created_at", &R::createdAt},
        Member<std::optional<QString>>{"updated_at", &R::updatedAt},
        Member<std::optional<QString>>{"closed", &R::closed},
        Member<std::optional<QString>>{"completed_at", &R::completedAt},
        Member<std::optional<QString>>{"archived_at", &R::archivedAt},
        Member<std::optional<QString>>{"focus", &R::focus},
        Member<std::optional<bool>>{"scheduled_has_time", &R::scheduledHasTime},
        Member<std::optional<bool>>{"deadline_has_time", &R::deadlineHasTime},
        Member<std::optional<bool>>{"is_done", &R::isDone},
        Member<std::optional<bool>>{"is_focus", &R::isFocus},
        Member<std::optional<bool>>{"recurring", &R::recurring},
    };
}

constexpr std::size_t TaskRow::fieldCount()
{
    return std::tuple_size_v<decltype(members())>;
}
