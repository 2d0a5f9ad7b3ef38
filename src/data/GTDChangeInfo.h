#pragma once

#include "data/GTDChangeType.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The record of one change, carried by gtdDataDidChange under the user-info
// key "info".
struct GTDChangeInfo {
    GTDChangeType type = GTDChangeType::bulkChange;
    std::optional<QString> taskId;
    std::optional<QString> projectId;
    std::optional<QString> areaId;

    bool operator==(const GTDChangeInfo &) const = default;
};

Q_DECLARE_METATYPE(GTDChangeInfo)

// The notification every GTD write announces itself with.
inline const QString gtdDataDidChange = QStringLiteral("gtdDataDidChange");
