#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What a shared task row reads from any task record. Each task record gives
// its answers through rowData(); the rows read this value, not the record.
struct GTDTaskRowDataProtocol {
    QString id;
    QString title;
    QString state;
    bool isFocus = false;
    std::optional<QDateTime> deadline;
    QString file;
    qint64 line = 0;
    QString areaId;
    QString projectId;
    std::optional<QString> projectName;
    std::optional<QString> areaName;
    bool isRecurring = false;
};
