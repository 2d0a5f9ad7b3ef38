#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

// One task row of halvornd, read once: from its replies (the objects of
// "gtd"/"tasks", of "gtd"/"task" and of the lists that carry tasks) or from
// a row of its index table `tasks`. Every member any task record reads is
// here, as it came: a member that is missing or holds a value of another
// type is absent, so each record gives its own default. Dates stay texts,
// since the records read them by different rules.
//
// The members are listed once, in members() below, each with its key in the
// replies and its column in the index (either may be none): the readers
// fill them from that list, fieldCount() is its length, and a member left
// out of the list fails to compile. Each record built from a row asserts
// the count of the members of its source it was written against
// (replyMemberCount() or columnCount()), so a member added here fails to
// compile until every record of that source has been looked at (and its
// table test says whether it carries the new member).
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
    std::optional<bool> recurring;        // the index: a whole number, 0 = not
    // Of the index only.
    std::optional<qint64> level;
    std::optional<QString> parentTaskId;      // "parent_task_id"
    std::optional<QString> closedAt;          // "closed_at"
    std::optional<QString> reviewedAt;        // "reviewed_at"
    std::optional<QString> addedToProjectAt;  // "added_to_project_at"
    std::optional<QString> indexedAt;         // "indexed_at"
    std::optional<QString> frequency;
    std::optional<QString> propertiesText;    // the drawer as the index keeps it: JSON text

    // A member of the row: its key in halvornd's replies, its column in the
    // index table `tasks` (none where the source has no such member), and
    // where it is kept.
    template<typename T>
    struct Member {
        using Value = T;
        const char *key;
        const char *column;
        T TaskRow::*field;
    };
    // Every member, in order: a tuple of Member<T>.
    static constexpr auto members();
    static constexpr std::size_t fieldCount();
    // How many members have a key, and how many a column.
    static constexpr std::size_t replyMemberCount();
    static constexpr std::size_t columnCount();
    // The key and the column of a member of the row; none when the source
    // has none.
    template<typename T>
    static constexpr const char *keyOf(T TaskRow::*field);
    template<typename T>
    static constexpr const char *columnOf(T TaskRow::*field);
    // The keys of members(), in order, leaving out those without one.
    static QStringList keys();
    // The columns of members(), in order, leaving out those without one.
    static QStringList columns();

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
        Member<std::optional<QString>>{"task_id", "task_id", &R::taskId},
        Member<std::optional<QString>>{"id", "id", &R::id},
        Member<std::optional<QString>>{"title", "title", &R::title},
        Member<std::optional<QString>>{"description", nullptr, &R::description},
        Member<std::optional<QString>>{"links", nullptr, &R::links},
        Member<std::optional<QString>>{"state", "state", &R::state},
        Member<std::optional<QString>>{"file", "file", &R::file},
        Member<std::optional<qint64>>{"line", "line", &R::line},
        Member<std::optional<QString>>{"project", "project", &R::project},
        Member<std::optional<QString>>{"project_id", "project_id", &R::projectId},
        Member<std::optional<QString>>{"project_name", nullptr, &R::projectName},
        Member<std::optional<QString>>{"area", "area", &R::area},
        Member<std::optional<QString>>{"area_id", "area_id", &R::areaId},
        Member<std::optional<QString>>{"area_name", nullptr, &R::areaName},
        Member<std::optional<QString>>{"waiting_for", nullptr, &R::waitingFor},
        Member<std::optional<QString>>{"outcome", nullptr, &R::outcome},
        Member<std::optional<QString>>{"body", "body", &R::body},
        Member<QStringList>{"tags", nullptr, &R::tags},
        Member<std::optional<QJsonObject>>{"properties", nullptr, &R::properties},
        Member<std::optional<QString>>{"scheduled", "scheduled", &R::scheduled},
        Member<std::optional<QString>>{"deadline", "deadline", &R::deadline},
        Member<std::optional<QString>>{"created_at", "created_at", &R::createdAt},
        Member<std::optional<QString>>{"updated_at", "updated_at", &R::updatedAt},
        Member<std::optional<QString>>{"closed", nullptr, &R::closed},
        Member<std::optional<QString>>{"completed_at", nullptr, &R::completedAt},
        Member<std::optional<QString>>{"archived_at", "archived_at", &R::archivedAt},
        Member<std::optional<QString>>{"focus", nullptr, &R::focus},
        Member<std::optional<bool>>{"scheduled_has_time", nullptr, &R::scheduledHasTime},
        Member<std::optional<bool>>{"deadline_has_time", nullptr, &R::deadlineHasTime},
        Member<std::optional<bool>>{"is_done", nullptr, &R::isDone},
        Member<std::optional<bool>>{"is_focus", nullptr, &R::isFocus},
        Member<std::optional<bool>>{"recurring", "recurring", &R::recurring},
        Member<std::optional<qint64>>{nullptr, "level", &R::level},
        Member<std::optional<QString>>{nullptr, "parent_task_id", &R::parentTaskId},
        Member<std::optional<QString>>{nullptr, "closed_at", &R::closedAt},
        Member<std::optional<QString>>{nullptr, "reviewed_at", &R::reviewedAt},
        Member<std::optional<QString>>{nullptr, "added_to_project_at", &R::addedToProjectAt},
        Member<std::optional<QString>>{nullptr, "indexed_at", &R::indexedAt},
        Member<std::optional<QString>>{nullptr, "frequency", &R::frequency},
        Member<std::optional<QString>>{nullptr, "properties", &R::propertiesText},
    };
}

constexpr std::size_t TaskRow::fieldCount()
{
    return std::tuple_size_v<decltype(members())>;
}

constexpr std::size_t TaskRow::replyMemberCount()
{
    return std::apply([](auto... member) { return (std::size_t(member.key != nullptr) + ...); }, members());
}

constexpr std::size_t TaskRow::columnCount()
{
    return std::apply([](auto... member) { return (std::size_t(member.column != nullptr) + ...); }, members());
}

template<typename T>
constexpr const char *TaskRow::keyOf(T TaskRow::*field)
{
    const char *found = nullptr;
    const auto look = [&](auto member) {
        if constexpr (std::is_same_v<decltype(member.field), T TaskRow::*>) {
            if (member.field == field)
                found = member.key;
        }
    };
    std::apply([&](auto... member) { (look(member), ...); }, members());
    return found;
}

template<typename T>
constexpr const char *TaskRow::columnOf(T TaskRow::*field)
{
    const char *found = nullptr;
    const auto look = [&](auto member) {
        if constexpr (std::is_same_v<decltype(member.field), T TaskRow::*>) {
            if (member.field == field)
                found = member.column;
        }
    };
    std::apply([&](auto... member) { (look(member), ...); }, members());
    return found;
}
