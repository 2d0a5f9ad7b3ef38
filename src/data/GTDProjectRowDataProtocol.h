#pragma once

#include <QString>

#include <optional>

// What a shared project row reads from any project record, given by each
// project record's rowData().
struct GTDProjectRowDataProtocol {
    QString id;
    QString title;
    QString areaId;
    std::optional<QString> areaName;
    QString file;
    qint64 line = 0;
    bool isFocus = false;
    qint64 taskCount = 0;
    qint64 completedCount = 0;
    qint64 nextCount = 0;
};
