#pragma once

#include <QString>

// A project halvornd offers for turning into a checklist.
struct ConvertibleProject {
    QString projectId;
    QString title;
    qint64 taskCount = 0;

    bool operator==(const ConvertibleProject &) const = default;
};
