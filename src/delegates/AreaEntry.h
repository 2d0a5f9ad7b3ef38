#pragma once

#include <QString>

// One configured area as the delegates screen offers it: as primary area in
// the sheets, and as the heading and order of project groups.
struct AreaEntry {
    QString id;
    QString name;
    QString icon;          // shown before the name
    qint64 sortOrder = 999;

    bool operator==(const AreaEntry &other) const = default;
};
