#pragma once

#include "data/GTDReferenceModel.h"

#include <QString>
#include <QStringList>

// What a dropped item becomes: the type, title, URI (empty when none) and
// tags of the reference to create.
struct ReferenceDraft {
    GTDReferenceType type = GTDReferenceType::file;
    QString title;
    QString uri;
    QStringList tags;

    bool operator==(const ReferenceDraft &) const = default;
};
