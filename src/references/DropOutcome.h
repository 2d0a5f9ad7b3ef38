#pragma once

#include "references/ReferenceDraft.h"

#include <QString>

#include <optional>

// The decision a drop zone takes about one drop: a reference to create, or a
// line of text to show instead. A message either stays until the next drop
// (resetAfterMs 0) or gives way to the idle message after resetAfterMs.
struct DropOutcome {
    std::optional<ReferenceDraft> draft;
    QString message;
    int resetAfterMs = 0;

    static DropOutcome create(ReferenceDraft draft)
    {
        DropOutcome outcome;
        outcome.draft = std::move(draft);
        return outcome;
    }
    static DropOutcome show(const QString &message, int resetAfterMs = 0)
    {
        DropOutcome outcome;
        outcome.message = message;
        outcome.resetAfterMs = resetAfterMs;
        return outcome;
    }
};
