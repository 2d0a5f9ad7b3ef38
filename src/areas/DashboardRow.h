#pragma once

#include "data/TaskRow.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What an area's dashboard reads of one row of halvornd's task, project or
// archive list, read once: from a whole row object (fromJson) or from the
// compact form of the area's rows (DashboardRowsReader). Texts that a row
// may lack or carry as another type are optional, so that the dashboard
// tells "missing" from "empty" as it does on the objects.
struct DashboardRow {
    std::optional<QString> taskId;
    QString title;
    std::optional<QString> state;
    QString file;
    qint64 line = 1;
    // "area_id" when it is a text, else "area" when it is a text.
    std::optional<QString> area;
    QString areaId;               // "area_id" when it is a text, else empty
    // "project_id" when it is a text, else the PROJECT property, else empty.
    QString projectRef;
    std::optional<QString> scheduled;
    std::optional<QString> deadline;
    std::optional<QString> completedAt;
    std::optional<QString> archivedAt;
    // Of the property drawer: FOCUS and EVERGREEN set ("t" in any case),
    // OUTCOME, DESCRIPTION and the effort ("Effort", else "EFFORT").
    bool focus = false;
    bool evergreen = false;
    std::optional<QString> outcome;
    std::optional<QString> description;
    std::optional<QString> effort;

    static DashboardRow fromJson(const QJsonObject &row);
    static DashboardRow fromRow(const TaskRow &row);
    bool isState(QStringView name) const { return state && *state == name; }

    bool operator==(const DashboardRow &) const = default;
};
