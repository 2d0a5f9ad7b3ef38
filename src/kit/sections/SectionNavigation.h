#pragma once

#include "data/sections/SectionType.h"

#include <QHash>
#include <QList>
#include <QSet>

class GTDStore;
class SelectionState;

// The sections panel's keyboard moves over what the store shows at this
// moment. A section is navigable when it is expanded and holds tasks; the
// moves between sections go through the navigable ones in the store's order
// and never wrap around. Moves inside the selected section do not ask whether
// it is still navigable.
class SectionNavigation
{
public:
    struct Sections
    {
        QList<SectionType> order;
        QSet<SectionType> expanded;
        QHash<SectionType, int> counts;

        int count(SectionType section) const { return counts.value(section); }
        static Sections of(const GTDStore &store);
    };

    static QList<SectionType> navigable(const Sections &sections);

    static void navigateDown(SelectionState &selection, const Sections &sections);
    static void navigateUp(SelectionState &selection, const Sections &sections);
    static void navigateNextSection(SelectionState &selection, const Sections &sections);
    static void navigatePrevSection(SelectionState &selection, const Sections &sections);
    static void jumpToTop(SelectionState &selection, const Sections &sections);
    static void jumpToBottom(SelectionState &selection, const Sections &sections);
    // The selected position when it lies inside its section's list.
    static bool hasActiveTask(const SelectionState &selection, const Sections &sections);
};
