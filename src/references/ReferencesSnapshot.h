#pragma once

#include "data/GTDAreaModel.h"
#include "data/GTDProjectModel.h"
#include "data/GTDReferenceModel.h"

#include <QList>

// One load of the References screen: every reference halvornd lists, in
// reply order, the configured areas and the open projects.
struct ReferencesSnapshot {
    QList<GTDReferenceModel> references;
    QList<GTDAreaModel> areas;
    QList<GTDProjectModel> projects;
    // halvornd gave no list of references: the empty list above says
    // nothing about the references the user has.
    bool referencesFailed = false;

    // Blocking: asks halvornd (gtd references, config areas, gtd projects).
    // A failed or malformed reply gives an empty list; a failed one marks
    // referencesFailed.
    static ReferencesSnapshot load();
    static QList<GTDReferenceModel> referencesFromReply(const QJsonValue &data);
};
