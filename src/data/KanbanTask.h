#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What a board card shows of a task, whatever record it comes from: the task
// screens' TaskItem and the project detail's tasks both give one. The board
// identifies a card by `id` and talks to halvornd with `taskId`.
struct KanbanTask {
    QString id;
    QString taskId;
    QString title;
    QString state;
    QString project;
    QString projectId;
    QString area;
    QString areaId;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
    bool isFocus = false;
    // Who the task waits on; shown on the card when not empty.
    QString waitingFor;
    QString file;
    qint64 line = 0;
};
