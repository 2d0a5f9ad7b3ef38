#pragma once

#include "kit/KeybindingAction.h"

#include <optional>
#include <utility>

// The inbox list's selection and what its list actions do, without widgets.
// The selection is a position in the list, not a task: reloading the list
// leaves it where it is, and a position past the end selects nothing.
class InboxSelection
{
public:
    // What the list does after an action.
    struct Effect
    {
        enum class Kind { none, clarify, refresh, remove };
        Kind kind = Kind::none;
        // clarify: the selected row; remove: the rows first..last.
        int first = -1;
        int last = -1;
        bool operator==(const Effect &) const = default;
    };

    std::optional<int> selectedIndex() const { return m_selected; }
    void setSelectedIndex(std::optional<int> index) { m_selected = index; }

    // The selected row when it lies inside a list of `count` rows.
    std::optional<int> selectedRow(int count) const;

    // Moves by a signed step, clamped to the list; with nothing selected a
    // step down starts before the first row and a step up after the last.
    // Nothing happens on an empty list.
    void moveSelection(qint64 step, int count);

    // Applies one list action to a list of `count` rows.
    Effect handle(const KeybindingAction &action, int count);

    // The rows a counted delete covers: from the selection, `deleteCount`
    // rows, cut at the end of the list; none without a selection, for a
    // count below 1, or when the selection lies past the end.
    std::optional<std::pair<int, int>> deleteRange(qint64 deleteCount, int count) const;

private:
    std::optional<int> m_selected;
};
