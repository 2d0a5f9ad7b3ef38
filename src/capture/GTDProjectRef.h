#pragma once

#include <QJsonObject>
#include <QString>

// One project the capture forms offer, built from one row of halvornd's
// project list ("gtd"/"projects"). Building never fails.
struct GTDProjectRef
{
    QString id;
    QString title;
    QString areaId;

    // id from "task_id"; the title without its progress cookies; the area
    // from "area_id", else from "area" when "area_id" is missing or not text.
    static GTDProjectRef fromJson(const QJsonObject &row);
    // Every "[n/m]" cookie removed together with the blanks before it;
    // percent cookies stay.
    static QString withoutProgressCookies(const QString &title);
};
