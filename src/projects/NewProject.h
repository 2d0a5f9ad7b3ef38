#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A project to create, as the create sheet hands it on.
struct NewProject {
    QString title;
    QString description; // becomes the project's outcome
    QString areaId;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
};
