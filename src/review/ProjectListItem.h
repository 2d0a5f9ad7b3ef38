#pragma once

#include "data/ProjectHealth.h"

#include <QString>

#include <optional>

// A project as a list row shows it: its counts by state, its file and line,
// horizon and health. Two items are the same item when their ids are.
struct ProjectListItem {
    QString id;
    QString title;
    QString area;
    QString state;
    qint64 nextCount = 0;
    qint64 todoCount = 0;
    qint64 waitingCount = 0;
    qint64 doneCount = 0;
    QString file;
    qint64 line = 0;
    std::optional<qint64> horizon;
    std::optional<ProjectHealth> health;

    bool operator==(const ProjectListItem &other) const { return id == other.id; }
};

size_t qHash(const ProjectListItem &item, size_t seed = 0);
