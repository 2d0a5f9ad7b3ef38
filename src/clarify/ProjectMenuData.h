#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A project as its context menu sees it, built by the row that attaches the
// menu. The menu reads the id, the focus flag and the file position; the
// rest travels with the record for the caller.
struct ProjectMenuData {
    QString id; // halvornd's task id of the project
    QString title;
    QString areaId;
    std::optional<QString> file;
    std::optional<qint64> line;
    bool isFocus = false;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
};
