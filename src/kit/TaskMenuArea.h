#pragma once

#include <QHash>
#include <QString>

// An area the task context menu offers under "Move to Area"; the icon is an
// emoji shown as text. Equal, and hashed alike, by id.
struct TaskMenuArea {
    QString id;
    QString name;
    QString icon;

    bool operator==(const TaskMenuArea &other) const { return id == other.id; }
};

inline size_t qHash(const TaskMenuArea &area, size_t seed = 0)
{
    return qHash(area.id, seed);
}
