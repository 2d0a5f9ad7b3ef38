#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A project summary as the agenda and the home page show it, built from one
// project row of halvornd. Nothing without a "title" text.
struct ProjectInfo {
    QString id;
    QString title;
    QString area;
    QString file;
    qint64 line = 1;
    QString areaId;

    static std::optional<ProjectInfo> fromJson(const QJsonObject &row);
};
