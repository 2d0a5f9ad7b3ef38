#pragma once

#include "review/FocusProjectData.h"

#include <QList>
#include <QString>

// The focus projects of one area ("uncategorized" for those without one).
struct FocusAreaItem {
    QString id;
    QString name;
    QString icon;
    QList<FocusProjectData> projects;
};
