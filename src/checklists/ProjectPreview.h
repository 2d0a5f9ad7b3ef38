#pragma once

#include "checklists/ChecklistBranch.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What turning a checklist into a project would create and skip with the
// current choices, and the branches that could be added.
struct ProjectPreview {
    struct PreviewTask {
        QString id;
        QString title;
        qint64 level = 2;
        bool hasOutcomes = false;

        static PreviewTask fromJson(const QJsonObject &object);
        bool operator==(const PreviewTask &) const = default;
    };

    QList<PreviewTask> wouldCreate;
    QStringList wouldSkip;
    QList<ChecklistBranch> availableBranches;

    static ProjectPreview fromJson(const QJsonObject &object);
};

size_t qHash(const ProjectPreview::PreviewTask &value, size_t seed = 0);
