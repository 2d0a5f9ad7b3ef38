#pragma once

#include <QJsonObject>
#include <QString>

// A project the task editor offers, from one row of "gtd"/"projects": its
// id, its title without the progress cookie ("[2/5]") and its area.
struct UniversalProjectOption {
    QString id;
    QString title;
    QString areaId;

    static UniversalProjectOption fromJson(const QJsonObject &row);
    bool operator==(const UniversalProjectOption &other) const = default;
};
