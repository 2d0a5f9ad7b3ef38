/*
 * Turns a ReferenceDraft into a create request and the outcome into the line the drop zone shows.
 * create and createUnchanged differ only in the title they pass to sendDraft; screenResult then
 * words what came back.
 */
#include "references/ReferenceDropCreator.h"

#include "base/L.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"

namespace {
HalvornOutcome sendDraft(const ReferenceDraft &draft, const QString &title)
{
    // The same drop made again after a time-out repeats the request, which
    // halvornd answers with the first outcome: never a second reference.
    const QString dropped = GTDReferenceModel::typeText(draft.type) + QLatin1Char('\x1f') + title + QLatin1Char('\x1f')
                            + draft.uri + QLatin1Char('\x1f') + draft.tags.join(QLatin1Char('\x1f'));
    // The separator keeps the joined fields apart: without it, title "ab" with URI "c" would give
    // the same key as title "a" with URI "bc".
    const HalvornActionScope action(QStringLiteral("dropReference"), {dropped});
    HalvornOutcome outcome = HalvornClient::createReference(
        GTDReferenceModel::typeText(draft.type), title,
        draft.uri.isEmpty() ? std::nullopt : std::optional<QString>(draft.uri), std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, draft.tags.isEmpty() ? std::nullopt : std::optional<QStringList>(draft.tags),
        std::nullopt);
    // Asked after the request and while the scope is still alive.
    outcome.unanswered = action.unanswered();
    return outcome;
}
} // namespace

HalvornOutcome ReferenceDropCreator::create(const ReferenceDraft &draft)
{
    return sendDraft(draft, draft.title.isEmpty() ? QStringLiteral("Untitled") : draft.title);
}

HalvornOutcome ReferenceDropCreator::createUnchanged(const ReferenceDraft &draft)
{
    return sendDraft(draft, draft.title);
}

DropOutcome ReferenceDropCreator::screenResult(const ReferenceDraft &draft, const HalvornOutcome &outcome)
{
    if (outcome.success) {
        // A title of 34 characters is shown as its first 30 and three dots; one of exactly 30
        // stays whole.
        QString shown = draft.title.left(30);
        if (draft.title.size() > 30)
            shown += QStringLiteral("...");
        return DropOutcome::show(L::References::dropAdded(shown), 2000);
    }
    if (outcome.unanswered) // not refused: halvornd may still add it
        return DropOutcome::show(L::ContextMenu::writeUnansweredMessage(), 5000);
    // A missing and an empty error text both get the general wording.
    const QString reason = outcome.error && !outcome.error->isEmpty() ? *outcome.error : L::References::dropErrorUnknown();
    return DropOutcome::show(L::References::error(reason), 3000);
}

bool ReferenceDropCreator::isEmpty(const ReferenceDraft &draft)
{
    // Tags do not count: a draft with tags alone is still empty.
    return draft.title.isEmpty() && draft.uri.isEmpty();
}

DropOutcome ReferenceDropCreator::emptyDraft()
{
    return DropOutcome::show(L::References::dropNoData(), 2000);
}
