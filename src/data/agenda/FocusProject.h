#pragma once

#include "data/TaskItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A project marked FOCUS with its next actions. Nothing without a "title"
// text.
struct FocusProject {
    QString id;
    QString title;
    QString area;
    QList<TaskItem> nextActions;
    qint64 nextCount = 0;
    QString file;
    qint64 line = 1;

    static std::optional<FocusProject> fromJson(const QJsonObject &row);
};
