/*
 * Turns list actions into a new selected position or an effect for the caller to carry out. Moves
 * change m_selected and return an empty effect; select, refresh and delete leave it alone and say
 * what to do. The row count comes in with each call and is not stored, so a position is checked
 * against the list's length at that moment.
 */
#include "clarify/InboxSelection.h"

#include <algorithm>

std::optional<int> InboxSelection::selectedRow(int count) const
{
    if (m_selected && *m_selected >= 0 && *m_selected < count)
        return m_selected;
    return std::nullopt;
}

void InboxSelection::moveSelection(qint64 step, int count)
{
    if (count <= 0)
        return;
    const qint64 start = m_selected ? *m_selected : (step >= 1 ? -1 : count);
    // Counts come from typed prefixes; keep the sum far from overflowing.
    const qint64 bounded = std::clamp<qint64>(step, -qint64(count) - 1, qint64(count) + 1);
    // With 5 rows, row 1 and step 1000, bounded is 6, the sum 7, and the result row 4.
    m_selected = int(std::clamp<qint64>(start + bounded, 0, count - 1));
}

std::optional<std::pair<int, int>> InboxSelection::deleteRange(qint64 deleteCount, int count) const
{
    if (!m_selected || deleteCount < 1)
        return std::nullopt;
    const qint64 first = *m_selected;
    // deleteCount is cut to count before the addition, so a huge one cannot overflow. From row 3
    // of 5, a count of 4 gives 6, cut to 4: rows 3 to 4.
    const qint64 last = std::min<qint64>(first + std::min<qint64>(deleteCount, count) - 1, qint64(count) - 1);
    if (first < 0 || last < first)
        return std::nullopt;
    return std::make_pair(int(first), int(last));
}

InboxSelection::Effect InboxSelection::handle(const KeybindingAction &action, int count)
{
    using K = KeybindingAction::Kind;
    switch (action.kind) {
    case K::moveUp:
        moveSelection(-action.count, count);
        return {};
    case K::moveDown:
        moveSelection(action.count, count);
        return {};
    case K::moveToTop:
        m_selected = count > 0 ? std::optional<int>(0) : std::nullopt;
        return {};
    case K::moveToBottom:
        m_selected = count > 0 ? std::optional<int>(count - 1) : std::nullopt;
        return {};
    case K::select:
        if (const auto row = selectedRow(count))
            return {Effect::Kind::clarify, *row, *row};
        return {};
    case K::refresh:
        return {Effect::Kind::refresh, -1, -1};
    case K::delete_:
        if (const auto range = deleteRange(action.count, count))
            return {Effect::Kind::remove, range->first, range->second};
        return {};
    default:
        return {};
    }
}
