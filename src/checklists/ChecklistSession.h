#pragma once

#include "checklists/SessionItem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One run of a checklist, finished or not, with its lines and progress.
struct ChecklistSession {
    QString id;
    QString sessionId;
    QString checklistId;
    QString checklistSlug;
    QDateTime startedAt;
    std::optional<QDateTime> completedAt;
    double progress = 0.0;
    qint64 completedCount = 0;
    qint64 totalCount = 0;
    QList<SessionItem> items;
    QString file;
    bool archived = false;

    static ChecklistSession fromJson(const QJsonObject &object);
};
