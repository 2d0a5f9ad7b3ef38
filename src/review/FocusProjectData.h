#pragma once

#include "review/FocusTaskData.h"

#include <QList>
#include <QString>

// One focus project with its open tasks and its progress.
struct FocusProjectData {
    QString id;
    QString title; // without its [n/m] progress cookies
    QString areaId;
    QString file;
    qint64 line = 1;
    qint64 taskCount = 0;
    qint64 doneCount = 0;
    QList<FocusTaskData> tasks; // every state but DONE, in reply order
};
