#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct TaskRow;

namespace SQLite {
class Statement;
}

// One row of halvornd's table `tasks`, read by column name through the
// columns TaskRow lists. Columns beyond these are ignored.
struct DBTask
{
    QString taskId;
    std::optional<QString> id;
    QString state;
    QString title;
    std::optional<QString> body;
    QString file;
    qint64 line = 0;
    qint64 level = 0;
    std::optional<QString> project;
    std::optional<QString> area;
    std::optional<QString> projectId;
    std::optional<QString> areaId;
    std::optional<QString> parentTaskId;
    std::optional<QString> scheduled;
    std::optional<QString> deadline;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> closedAt;
    std::optional<QString> reviewedAt;
    std::optional<QString> archivedAt;
    std::optional<QString> addedToProjectAt;
    std::optional<QString> indexedAt;
    qint64 recurring = 0;
    std::optional<QString> frequency;
    std::optional<QString> properties;
    QStringList tags;   // not a column: filled from task_tags

    // The statement's current row. Throws SQLite::Exception when a column is
    // missing or a required one is NULL, which fails the whole statement.
    static DBTask fromRow(const SQLite::Statement &row);
    // A row read from the index; throws SQLite::Exception when a required
    // member is absent.
    static DBTask fromRow(const TaskRow &row);
    // The 25 column keys; `tags` is left out.
    QJsonObject toJson() const;
};
