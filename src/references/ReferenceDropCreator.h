#pragma once

#include "data/HalvornOutcome.h"
#include "references/DropOutcome.h"
#include "references/ReferenceDraft.h"

// Sends a dropped reference to halvornd (gtd create_reference) and words the
// result for the drop zone. Blocking: call it off the main thread.
class ReferenceDropCreator
{
public:
    // The screen: an empty title is sent as "Untitled"; the URI and the tags
    // only when there are any; never any links.
    static HalvornOutcome create(const ReferenceDraft &draft);
    // The drop test window sends the title as it is.
    static HalvornOutcome createUnchanged(const ReferenceDraft &draft);

    // The zone's line after a create: "✓ Added: " and the first 30
    // characters of the dropped title (2 s), "Error: " and the reason (3 s),
    // or, when halvornd did not answer, that it may still be added (5 s).
    static DropOutcome screenResult(const ReferenceDraft &draft, const HalvornOutcome &outcome);
    // Nothing to send: both the title and the URI are empty (2 s).
    static bool isEmpty(const ReferenceDraft &draft);
    static DropOutcome emptyDraft();
};
