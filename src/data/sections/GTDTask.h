#pragma once

#include "data/sections/TaskState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct DBTask;

// One entry of a section of the GTD sections panel. `id` is new every time a
// record is built, so the same org entry read twice gives two records that
// differ; `taskId` (empty for entries read from the org files) is halvornd's
// stable identity.
struct GTDTask
{
    QUuid id = QUuid::createUuid();
    QString taskId;
    QString title;
    TaskState state = TaskState::todo;
    QString filePath;
    int lineNumber = 0;   // 1-based line of the heading
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> scheduled;
    QStringList tags;
    std::optional<QString> project;
    std::optional<QString> projectId;
    std::optional<QString> areaId;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> reviewedAt;

    // A task of halvornd's index: its row of the table `tasks` with its
    // tags, under a new id.
    static GTDTask fromRow(const DBTask &row);

    // All fifteen fields, id included.
    bool operator==(const GTDTask &other) const;
    bool operator!=(const GTDTask &other) const { return !(*this == other); }
};

// Combines the fields in declaration order.
size_t qHash(const GTDTask &task, size_t seed = 0) noexcept;
